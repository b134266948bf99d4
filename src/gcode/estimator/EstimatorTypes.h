#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace rv::gcode {

// What one interpreted line did.
enum MoveKind : std::int32_t {
    Rapid = 0,
    LinearFeed = 1,
    ClockwiseArc = 2,
    CounterClockwiseArc = 3,
    Dwell = 4,
};

// X, Y and Z of a position, a direction or a set of accelerations.
struct Vec3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    bool operator==(const Vec3 &) const = default;
};

// One entry of the move list. Positions are machine coordinates.
struct EstimatorMove
{
    MoveKind kind = Rapid;
    Vec3 start;
    Vec3 end;  // equal to start for a dwell
    double feed = 0.0;  // units per minute; 0 for rapids and dwells
    double length = 0.0;  // 3-D path length, helix length for arcs
    double radius = 0.0;  // arcs only
    double dwell = 0.0;  // seconds, dwells only
    Vec3 accelOverride;  // announced in "Accel" comments; 0 means none
};

// The interpreter's modal state between lines.
struct EstimatorState
{
    static constexpr int kWorkOffsets = 6;  // G54 to G59

    Vec3 position;
    double a = 0.0;
    double b = 0.0;
    double feed = 0.0;
    std::int32_t motionMode = -1;  // 0 to 3 once a motion code was seen
    bool absolute = true;
    std::int32_t workOffsetIndex = 0;
    std::array<Vec3, kWorkOffsets> workOffsets {};
    Vec3 accelOverride;
    std::int32_t linearMoves = 0;
    std::int32_t arcMoves = 0;
    std::int32_t rapidMoves = 0;
    std::int32_t dwells = 0;
    std::int32_t programStops = 0;
    double pathLength = 0.0;
    // XY distance with the rotary axes counted, Z left out.
    double planarDistance = 0.0;
};

enum DominantAxis : std::int32_t { AxisX = 0, AxisY = 1, AxisZ = 2 };

// The planner's working result for n moves. Junction i lies at the start of
// move i; junction n at the end of the last move.
struct MotionPlan
{
    std::vector<double> moveSpeed;  // units per second
    std::vector<double> moveAccel;  // units per second squared
    std::vector<DominantAxis> dominantAxis;
    std::vector<double> junctionSpeed;  // n + 1 entries
    std::vector<double> junctionCos;  // n + 1 entries
};

struct TimeEstimate
{
    double totalTime = 0.0;  // seconds
    double feedTime = 0.0;
    double rapidTime = 0.0;
    double cornerTime = 0.0;
    double axisChangeTime = 0.0;
    double shortStrokeTime = 0.0;
    double dwellTime = 0.0;
    double planarDistance = 0.0;
    std::vector<double> sectionTimes;  // one per section, in program order
};

}  // namespace rv::gcode
