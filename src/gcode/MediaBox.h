#pragma once

#include <limits>

namespace rv::gcode {

// The area the artwork may occupy on the machine; Y grows upward. Unbounded
// until the run computes it.
struct MediaBox
{
    float left = std::numeric_limits<float>::lowest();
    float right = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float bottom = std::numeric_limits<float>::lowest();

    bool operator==(const MediaBox &) const = default;
};

}  // namespace rv::gcode
