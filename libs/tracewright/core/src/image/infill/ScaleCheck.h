#pragma once

#include <stdexcept>
#include <string>

#include "base/NumberText.h"
#include "console/Console.h"

namespace tracewright::image::detail {

// Below this many millimetres per pixel the pixel lengths of the infill grow
// beyond safe sizes.
constexpr double kMinimumScale = 0.0001;

// Writes the error line with the component's tag and throws for a scale below the minimum.
inline void require_usable_scale(double scale, const std::string &tag)
{
    if (scale >= kMinimumScale)
        return;
    console::write_err(tag + "ERROR: Scale factor too small (" + rv::base::formatGeneral(6, scale)
        + " mm/px). Minimum: " + rv::base::formatGeneral(6, kMinimumScale) + " mm/px");
    throw std::invalid_argument("Scale factor too small for safe calculation");
}

}  // namespace tracewright::image::detail
