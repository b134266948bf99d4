#pragma once

#include <cstdint>

namespace tracewright {

// The distance used to match colours. Stored and passed as a plain integer;
// values outside the list are possible and compute no distance.
enum class ColorSpace : int32_t {
    RGB = 0,  // squared RGB distance
    LAB = 1,  // CIE76
    CIEDE2000 = 2,
    OKLAB = 3,  // Euclidean Oklab distance times 100
};

}  // namespace tracewright
