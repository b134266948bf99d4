#pragma once

// The area a palette macro sweeps relative to its start point, so that a
// location visit can tell whether the macro would leave the machine's travel.

#include <string_view>

namespace rvsvgcore {

// Millimetres relative to the macro's start point.
struct MacroExtent
{
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
};

// Reads the relative moves (G0/G1) and arcs (G2/G3, I and J) of the macro
// text; all zeros when no move carries an X or Y word.
MacroExtent macroExtent(std::string_view text);

// The number after the first `letter` in the line, read as far as it goes
// ("1-2" gives 1); false and value unchanged when there is no number.
bool gcodeWordValue(std::string_view line, char letter, float &value);

}  // namespace rvsvgcore
