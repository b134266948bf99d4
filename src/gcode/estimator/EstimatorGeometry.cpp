/*
 * Computes arc lengths, the directions in which moves start and end, and move durations, each from
 * its arguments alone. The interpreter stores an arc's length and radius in the move but not its
 * centre, so the direction functions rebuild the centre from the end points and radius. Angles and
 * chords are taken in the XY plane; Z enters an arc's length only as the rise of a helix.
 */
#include "gcode/estimator/GCodeTimeEstimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rv::gcode {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double planarChord(const Vec3 &start, const Vec3 &end)
{
    return std::hypot(end.x - start.x, end.y - start.y);
}

Vec3 lineDirection(const EstimatorMove &move)
{
    const Vec3 d {move.end.x - move.start.x, move.end.y - move.start.y, move.end.z - move.start.z};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A dwell starts and ends at the same point, so it gets the zero vector here instead of a
    // division by zero.
    if (length < 1e-12)
        return {};
    return {d.x / length, d.y / length, d.z / length};
}

// The centre rebuilt from the chord and the radius, on the side of the shorter arc.
Vec3 arcCentre(const EstimatorMove &move)
{
    const double dx = move.end.x - move.start.x;
    const double dy = move.end.y - move.start.y;
    const double e = std::hypot(dx, dy);
    const Vec3 mid {(move.start.x + move.end.x) / 2.0, (move.start.y + move.end.y) / 2.0, 0.0};
    if (e < 1e-12 || move.radius < e / 2.0 - 1e-6)
        return mid;
    // The check above lets a radius fall up to 1e-6 short of half the chord; the cap keeps the
    // root at zero then.
    const double halfChord = std::min(move.radius, e / 2.0);
    const double h = std::sqrt(std::max(0.0, move.radius * move.radius - halfChord * halfChord));
    // Travelling from start to end, the centre lies to the right of the chord when clockwise and
    // to the left otherwise.
    const double side = move.kind == ClockwiseArc ? h : -h;
    return {mid.x + side * dy / e, mid.y - side * dx / e, 0.0};
}

// Tangent of an arc at a point, given the vector from the centre to it.
Vec3 arcTangent(MoveKind kind, double rx, double ry)
{
    const double r = std::hypot(rx, ry);
    if (r < 1e-12)
        return {};
    if (kind == ClockwiseArc)
        return {ry / r, -rx / r, 0.0};
    return {-ry / r, rx / r, 0.0};
}

Vec3 direction(const EstimatorMove &move, const Vec3 &point)
{
    if (move.kind != ClockwiseArc && move.kind != CounterClockwiseArc)
        return lineDirection(move);
    const Vec3 centre = arcCentre(move);
    return arcTangent(move.kind, point.x - centre.x, point.y - centre.y);
}

}  // namespace

double GCodeTimeEstimator::arcLengthFromRadius(const Vec3 &start, const Vec3 &end, double r)
{
    const double c = planarChord(start, end);
    if (c < 1e-9)
        return 0.0;
    double radius = std::fabs(r);
    // A radius too short to span the chord becomes a half circle: chord 10 with R3 gives radius 5
    // and length 15.71.
    if (2.0 * radius < c)
        radius = c / 2.0;
    double sweep = 2.0 * std::asin(std::min(1.0, c / (2.0 * radius)));
    // A negative R selects the longer arc: over a quarter-circle chord, R10 sweeps 90 degrees and
    // R-10 sweeps 270.
    if (r < 0.0)
        sweep = kTwoPi - sweep;
    return std::hypot(sweep * radius, end.z - start.z);
}

double GCodeTimeEstimator::arcLengthFromCenter(
    const Vec3 &start, const Vec3 &end, double i, double j, bool clockwise)
{
    const double radius = std::hypot(i, j);
    if (radius < 1e-9)
        return 0.0;
    const double cx = start.x + i;
    const double cy = start.y + j;
    // End points that coincide in XY mean a full turn.
    double sweep = kTwoPi;
    if (planarChord(start, end) >= 1e-9) {
        // The difference of two atan2 results can have the wrong sign for the direction, and one
        // turn corrects it: counterclockwise from 170 to -170 degrees gives -340, then 20.
        sweep = std::atan2(end.y - cy, end.x - cx) - std::atan2(start.y - cy, start.x - cx);
        if (clockwise && sweep >= 0.0)
            sweep -= kTwoPi;
        else if (!clockwise && sweep <= 0.0)
            sweep += kTwoPi;
    }
    return std::hypot(std::fabs(sweep) * radius, end.z - start.z);
}

Vec3 GCodeTimeEstimator::exitDirection(const EstimatorMove &move)
{
    return direction(move, move.end);
}

Vec3 GCodeTimeEstimator::entryDirection(const EstimatorMove &move)
{
    return direction(move, move.start);
}

// Seconds for a trapezoidal speed profile; the speed must be above zero. From rest to rest over
// 100 at speed 50 and acceleration 500, each ramp covers 2.5 in 0.1 s, 2.1 s in all.
double GCodeTimeEstimator::moveTime(
    double length, double speed, double accel, double entrySpeed, double exitSpeed)
{
    if (length <= 0.0)
        return 0.0;
    if (accel <= 0.0)
        return length / speed;
    const double w0 = std::min(speed, entrySpeed);
    const double w1 = std::min(speed, exitSpeed);
    const double d0 = (speed * speed - w0 * w0) / (2.0 * accel);
    const double d1 = (speed * speed - w1 * w1) / (2.0 * accel);
    if (length >= d0 + d1)
        return (speed - w0) / accel + (length - d0 - d1) / speed + (speed - w1) / accel;
    // Too short to reach full speed: the ramps meet at this peak. Length 2 in the same example
    // peaks at 31.6 and takes 0.126 s.
    const double peak = std::sqrt(std::max(0.0, (w0 * w0 + w1 * w1 + 2.0 * accel * length) / 2.0));
    // If the length cannot bridge the two end speeds, the peak lies below the higher one, and that
    // ramp counts as zero, not as negative time.
    return std::max(0.0, (peak - w0) / accel) + std::max(0.0, (peak - w1) / accel);
}

}  // namespace rv::gcode
