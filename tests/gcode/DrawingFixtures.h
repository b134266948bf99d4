#pragma once

#include "gcode/GenerationSettings.h"

#include <string>

namespace rv::test {

// A 100 × 50 mm document whose body is `elements`.
inline std::string drawingSvg(const std::string &elements)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)"
        + elements + "</svg>";
}

// Paper of 300 × 200 mm without margins on a 400 × 300 mm travel, so that
// a 100 × 50 mm drawing placed at its own centre lands where it was drawn.
inline void placeOnPaper(gcode::GenerationSettings &s)
{
    s.paperWidth = 300.0f;
    s.paperHeight = 200.0f;
    s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = 0.0f;
    s.paperXmax = 400.0f;
    s.paperYmax = 300.0f;
    s.updateDrawableSize();
}

}  // namespace rv::test
