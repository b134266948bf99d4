#pragma once

// The point of the G-code core and the map from document millimetres (y down)
// to machine millimetres (y up).

#include <array>

namespace rvsvgcore {

struct CommandPoint
{
    float x = 0.0f;
    float y = 0.0f;
    // Carried along by every copy; points computed by the core have it false.
    bool marker = false;
};

struct MachinePlacement
{
    struct Offset
    {
        float x = 0.0f;
        float y = 0.0f;
    };
    // (a, b) = (-cos θ, sin θ) of the placement's quarter turn θ.
    struct Rotation
    {
        float a = -1.0f;
        float b = 0.0f;
    };

    float scale = 1.0f;  // machine millimetres per document millimetre
    Offset offset;  // added last
    CommandPoint origin;  // document point about which the artwork is scaled and turned
    CommandPoint shift;  // where origin lands before offset is added
    Rotation rotation;
};

// x' = m0·x + m1·y + m4, y' = m2·x + m3·y + m5.
struct MachineTransform
{
    std::array<double, 6> m {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

    // Computes in double and stores the result as float; the result is a new point (marker false).
    CommandPoint apply(float x, float y) const;
};

MachineTransform makeMachineTransform(const MachinePlacement &placement);

// A drawable box, fields in the order the tool pass configuration keeps them.
struct DrawBounds
{
    float xMin = 0.0f;
    float xMax = 0.0f;
    float yMax = 0.0f;
    float yMin = 0.0f;
};

// Where the straight move from `from` to `to` first leaves the box (marker
// false), or `to` itself with its marker when it does not.
CommandPoint clipMoveToBox(const CommandPoint &from, const CommandPoint &to, const DrawBounds &box);

}  // namespace rvsvgcore
