/*
 * Declares an in-place joiner for working paths in its own reference namespace.
 */
#pragma once

#include "gcodecore/paths/ConnectNearbyEnds.h"

#include <vector>

namespace rvsvgcore::reference {

void referenceConnectNearbyEnds(std::vector<WorkingPath> &paths, const ConnectEndsParams &params);

}  // namespace rvsvgcore::reference
