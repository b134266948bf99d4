/*
 * Thins a run of points by splitting it recursively at the point that strays farthest from the
 * chord, until what lies between two kept points is within the tolerance. Runs that close on
 * themselves have no usable chord and are split by distance from their start instead. A run that
 * hugs its chord is still split where it doubles back along it, so retraced strokes survive. Kept
 * points are appended to the output in drawing order.
 */
#include "gcodecore/paths/PolylineSimplify.h"

#include <algorithm>
#include <cmath>

namespace rvsvgcore {

namespace {

constexpr double kSamePoint = 0.001;

double distanceBetween(const CommandPoint &a, const CommandPoint &b)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool isNear(const CommandPoint &a, const CommandPoint &b)
{
    return distanceBetween(a, b) < kSamePoint;
}

// Distance from p to the segment a-b, the projection clamped to the segment.
float distanceToSegment(const CommandPoint &p, const CommandPoint &a, const CommandPoint &b)
{
    const double abx = static_cast<double>(b.x) - a.x;
    const double aby = static_cast<double>(b.y) - a.y;
    const double apx = static_cast<double>(p.x) - a.x;
    const double apy = static_cast<double>(p.y) - a.y;
    const double lengthSquared = abx * abx + aby * aby;
    double t = lengthSquared > 0.0 ? (apx * abx + apy * aby) / lengthSquared : 0.0;
    // Beyond either end the distance is taken to that end: for a segment from 0 to 10 on the x
    // axis, a point at 13 has t = 1.3, clamped to 1, and lies 3 away, not 0.
    t = std::clamp(t, 0.0, 1.0);
    const double dx = apx - t * abx;
    const double dy = apy - t * aby;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Where a run that keeps within the tolerance of its chord still turns back
// on itself by more than the tolerance: the peak before the deepest retreat.
const CommandPoint *backtrackSplit(
    const CommandPoint *first, const CommandPoint *last, double chordLength, float tolerance)
{
    const CommandPoint &f = *first;
    const CommandPoint &e = *(last - 1);
    const double ux = (static_cast<double>(e.x) - f.x) / chordLength;
    const double uy = (static_cast<double>(e.y) - f.y) / chordLength;
    double furthest = 0.0;
    const CommandPoint *peak = first;
    double deepestBack = tolerance;
    const CommandPoint *split = nullptr;
    for (const CommandPoint *p = first + 1; p < last - 1; ++p) {
        const double along = (static_cast<double>(p->x) - f.x) * ux + (static_cast<double>(p->y) - f.y) * uy;
        if (along > furthest) {
            furthest = along;
            peak = p;
            continue;
        }
        // With stops at 0, 6, 2 and 10 along the chord and a tolerance of 1, the retreat from 6 to
        // 2 is 4, so the split falls on the point at 6.
        const double back = furthest - along;
        if (back > deepestBack) {
            deepestBack = back;
            split = peak;
        }
    }
    // A retreat behind the start has the first point as its peak; splitting there would leave the
    // caller's loop with an unchanged run.
    return split == first ? nullptr : split;
}

}  // namespace

// `last` is one past the final point and the run must hold at least one, since both ends are read
// at once. The points must not live in `out`, whose growth could move them.
void simplifyPolyline(
    const CommandPoint *first, const CommandPoint *last, std::vector<CommandPoint> &out, float tolerance)
{
    // Recurses on the part before each split and loops on the part after it.
    while (true) {
        const auto count = last - first;
        const CommandPoint &f = *first;
        const CommandPoint &e = *(last - 1);
        const auto appendFirst = [&] {
            // Neighbouring parts share their split point; this check keeps it from being written
            // twice.
            if (out.empty() || !isNear(out.back(), f))
                out.push_back(f);
        };
        const auto appendLast = [&] {
            if (!isNear(f, e))
                out.push_back(e);
        };
        if (count < 3) {
            appendFirst();
            appendLast();
            return;
        }

        const double chordLength = distanceBetween(f, e);
        const CommandPoint *split = nullptr;
        if (chordLength < kSamePoint) {
            // A closed run: split at the point farthest from its start.
            const CommandPoint *farthest = first + 1;
            double farthestDistance = distanceBetween(f, *farthest);
            for (const CommandPoint *p = first + 2; p < last; ++p) {
                const double distance = distanceBetween(f, *p);
                if (distance > farthestDistance) {
                    farthestDistance = distance;
                    farthest = p;
                }
            }
            if (farthestDistance == 0.0)
                return;
            // A loop smaller than the tolerance is kept as a stroke out and back, rather than
            // shrinking to a single point.
            if (tolerance > farthestDistance) {
                appendFirst();
                out.push_back(*farthest);
                out.push_back(f);
                return;
            }
            if (farthest == last - 1) {
                // Only the end strays from the start, by less than 0.001: splitting
                // there would hand the same run on for ever.
                appendFirst();
                appendLast();
                return;
            }
            split = farthest;
        } else {
            const CommandPoint *farthest = nullptr;
            float farthestDistance = -1.0f;
            for (const CommandPoint *p = first + 1; p < last - 1; ++p) {
                const float distance = distanceToSegment(*p, f, e);
                if (distance > farthestDistance) {
                    farthestDistance = distance;
                    farthest = p;
                }
            }
            if (farthest && farthestDistance > tolerance) {
                split = farthest;
            } else {
                // A retreat needs an inner peak and a later inner point, so four points at least.
                if (count >= 4)
                    split = backtrackSplit(first, last, chordLength, tolerance);
                if (!split) {
                    appendFirst();
                    appendLast();
                    return;
                }
            }
        }
        // The split is always an inner point, so both parts are shorter than the run and the work
        // ends.
        simplifyPolyline(first, split + 1, out, tolerance);
        first = split;
    }
}

}  // namespace rvsvgcore
