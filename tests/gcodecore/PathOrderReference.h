#pragma once

#include "gcodecore/paths/PathOrder.h"

#include <vector>

namespace rvsvgcore::reference {

// The ordering rules written out plainly: a bucket grid of entries scanned
// one by one, rings walked cell by cell, fresh copies for every candidate.
void referenceOptimizePathOrder(std::vector<WorkingPath> &paths, const PathOrderOptions &options);

}  // namespace rvsvgcore::reference
