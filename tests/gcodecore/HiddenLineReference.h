#pragma once

#include "gcodecore/paths/ShapeCovering.h"

#include <vector>

namespace rvsvgcore::reference {

// The grid walk written out plainly: a hash grid of cells, every cut item
// retired and its cut copy appended and inserted again, every cover
// subtracted (subtractCover) from everything earlier it meets (covers included). What is left
// keeps drawing order; emptied items are dropped.
void referenceRemoveHiddenWithGrid(std::vector<ClipItem> &items, int64_t coincidence);

}  // namespace rvsvgcore::reference
