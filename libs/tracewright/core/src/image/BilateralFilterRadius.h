#pragma once

#include "tracewright/image/ImageAdjustments.h"

namespace tracewright::image {

// The window's half-size: the given radius, or when 0 or less ⌈2 × sigma_spatial⌉
// from the sigma as given (before its 0.5 floor), at least 1.
int bilateral_filter_radius(const BilateralFilterParams &params);

}  // namespace tracewright::image
