#pragma once

// Tracewright's polygon clipping is the ground floor's Clipper adapter, which
// the library links and exports; callers keep its names as tracewright::clipper.

#include "base/ClipperAdapter.h"

namespace tracewright {

namespace clipper = rv::base::clipper;

}  // namespace tracewright
