#include "gcodecore/paths/MachineTransform.h"

#include <cmath>

namespace rvsvgcore {

namespace {

// Moves that run within this of parallel to a side are not cut on that axis.
constexpr float kParallelLimit = 0.0001f;

// Lowers t to where the move crosses `side`, or to 0 when the move starts
// beyond the side and heads further out.
void clipAgainstSide(float side, float from, float delta, bool headingOut, float &t)
{
    const float crossing = (side - from) / delta;
    if (crossing > 0.0f && crossing < t)
        t = crossing;
    else if (headingOut && crossing <= 0.0f)
        t = 0.0f;
}

}  // namespace

CommandPoint MachineTransform::apply(float x, float y) const
{
    const double dx = x;
    const double dy = y;
    return {static_cast<float>(m[0] * dx + m[1] * dy + m[4]),
        static_cast<float>(m[2] * dx + m[3] * dy + m[5]), false};
}

MachineTransform makeMachineTransform(const MachinePlacement &placement)
{
    const double s = placement.scale;
    const double a = placement.rotation.a;
    const double b = placement.rotation.b;
    const double ox = placement.origin.x;
    const double oy = placement.origin.y;
    MachineTransform transform;
    transform.m
        = {-s * a, -s * b, -s * b, s * a, s * (a * ox + b * oy) + placement.shift.x + placement.offset.x,
            s * (b * ox - a * oy) + placement.shift.y + placement.offset.y};
    return transform;
}

CommandPoint clipMoveToBox(const CommandPoint &from, const CommandPoint &to, const DrawBounds &box)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    float t = 1.0f;
    if (std::fabs(dx) > kParallelLimit) {
        if (to.x < box.xMin)
            clipAgainstSide(box.xMin, from.x, dx, dx < 0.0f, t);
        if (to.x > box.xMax)
            clipAgainstSide(box.xMax, from.x, dx, dx > 0.0f, t);
    }
    if (std::fabs(dy) > kParallelLimit) {
        if (to.y < box.yMin)
            clipAgainstSide(box.yMin, from.y, dy, dy < 0.0f, t);
        if (to.y > box.yMax)
            clipAgainstSide(box.yMax, from.y, dy, dy > 0.0f, t);
    }
    if (t < 1.0f)
        return {from.x + t * dx, from.y + t * dy, false};
    return to;
}

}  // namespace rvsvgcore
