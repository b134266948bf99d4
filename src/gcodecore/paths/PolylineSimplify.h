#pragma once

#include "gcodecore/paths/MachineTransform.h"

#include <vector>

namespace rvsvgcore {

// Thins the run [first, last) to the points that keep it within `tolerance`
// and appends them to `out`. Points within 0.001 of the previous output are
// not repeated; a run that doubles back along itself by more than the
// tolerance keeps its turning points.
void simplifyPolyline(
    const CommandPoint *first, const CommandPoint *last, std::vector<CommandPoint> &out, float tolerance);

}  // namespace rvsvgcore
