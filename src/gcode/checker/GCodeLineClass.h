#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rv::gcode {

enum class GCodeLineKind {
    Motion,
    AbsoluteMode,
    RelativeMode,
    MachineMotion,
    SelectWorkOffset,
    SetWorkOffset,
    Other,
};

struct GCodeAxisWord
{
    std::string_view text;
    float value = 0.0f;
};

// The output filter's quick look at a line: its first word and the X, Y, Z, F and I, J, K words.
struct GCodeLineClass
{
    GCodeLineKind kind = GCodeLineKind::Other;
    int gNumber = -1;
    std::array<std::optional<GCodeAxisWord>, 3> axes;  // X, Y, Z
    std::optional<std::string_view> feedText;
    bool hasArcOffset = false;
    // The filter forgets the last written axis texts: the line may move the machine
    // in a way the filter does not follow.
    bool resetsFilter = false;
    int workOffsetNumber = 0;  // the P of a SetWorkOffset line
    std::array<std::optional<float>, 3> workOffsetAxes;
};

}  // namespace rv::gcode
