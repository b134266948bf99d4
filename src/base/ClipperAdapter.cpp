/*
 * Runs polygon clipping and offsetting on Clipper 1 behind an interface shaped like Clipper2's.
 * Paths are copied into the library's types, processed and copied back, so callers handle only the
 * adapter's own structs. Clipper64 stores its input and builds a new clipper for each Execute(),
 * while ClipperOffset feeds one long-lived offsetter as paths are added. Library exceptions stop
 * here: Clipper64 turns them into false, ClipperOffset into Clipper2Exception. Area() and
 * SimplifyPath() work on the points directly, without the library.
 */
#include "base/ClipperAdapter.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <exception>

namespace rv::base::clipper {

namespace {

ClipperLib::Paths toClipperPaths(const Paths64 &paths)
{
    ClipperLib::Paths converted;
    converted.reserve(paths.size());
    for (const Path64 &path : paths) {
        ClipperLib::Path &out = converted.emplace_back();
        out.reserve(path.size());
        for (const Point64 &point : path)
            out.emplace_back(point.x, point.y);
    }
    return converted;
}

Paths64 fromClipperPaths(const ClipperLib::Paths &paths)
{
    Paths64 converted;
    converted.reserve(paths.size());
    for (const ClipperLib::Path &path : paths) {
        Path64 &out = converted.emplace_back();
        out.reserve(path.size());
        for (const ClipperLib::IntPoint &point : path)
            out.push_back({point.X, point.Y});
    }
    return converted;
}

ClipperLib::PolyFillType toClipperFillType(FillRule fillRule)
{
    return fillRule == FillRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::ClipType toClipperClipType(ClipType clipType)
{
    switch (clipType) {
    case ClipType::Intersection:
        return ClipperLib::ctIntersection;
    case ClipType::Difference:
        return ClipperLib::ctDifference;
    }
    return ClipperLib::ctDifference;
}

// Clipper 1 numbers its joins differently (square 0, round 1, miter 2).
ClipperLib::JoinType toClipperJoinType(JoinType joinType)
{
    switch (joinType) {
    case JoinType::Square:
        return ClipperLib::jtSquare;
    case JoinType::Miter:
        return ClipperLib::jtMiter;
    case JoinType::Round:
        return ClipperLib::jtRound;
    }
    return ClipperLib::jtRound;
}

ClipperLib::EndType toClipperEndType(EndType endType)
{
    return endType == EndType::Round ? ClipperLib::etOpenRound : ClipperLib::etClosedPolygon;
}

// Clipper2 picks an arc tolerance from the distance when none is given;
// Clipper 1 would take a fixed quarter unit, which on a fine grid makes
// arcs of tens of thousands of vertices.
double effectiveArcTolerance(double arcTolerance, double delta)
{
    if (arcTolerance > 0.0)
        return arcTolerance;
    // The tolerance grows slowly with the distance: a delta of 98 gives log10(100) * 0.25 = 0.5,
    // and one of 9998 gives 1.
    return std::log10(2.0 + std::fabs(delta)) * 0.25;
}

double distanceToLine(const Point64 &point, const Point64 &a, const Point64 &b)
{
    // Coordinates become doubles before the subtraction, since the difference of two large 64-bit
    // integers could overflow.
    const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
    const double dy = static_cast<double>(b.y) - static_cast<double>(a.y);
    const double px = static_cast<double>(point.x) - static_cast<double>(a.x);
    const double py = static_cast<double>(point.y) - static_cast<double>(a.y);
    const double length = std::hypot(dx, dy);
    // When a and b coincide there is no line, so the distance to that point is used and the
    // division by zero avoided.
    if (length == 0.0)
        return std::hypot(px, py);
    // The cross product over the length is the perpendicular distance: (3, 4) from the line
    // through (0, 0) and (10, 0) gives |3 * 0 - 4 * 10| / 10 = 4.
    return std::fabs(px * dy - py * dx) / length;
}

void append(Paths64 &target, const Paths64 &paths)
{
    target.insert(target.end(), paths.begin(), paths.end());
}

}  // namespace

void Clipper64::AddSubject(const Paths64 &paths)
{
    append(m_subjects, paths);
}

void Clipper64::AddOpenSubject(const Paths64 &paths)
{
    append(m_openSubjects, paths);
}

void Clipper64::AddClip(const Paths64 &paths)
{
    append(m_clips, paths);
}

void Clipper64::Clear()
{
    m_subjects.clear();
    m_openSubjects.clear();
    m_clips.clear();
}

bool Clipper64::Execute(
    ClipType clipType, FillRule fillRule, Paths64 &closedSolution, Paths64 &openSolution) const
{
    // Both results are emptied first, so each early return leaves them empty rather than holding
    // an earlier solution.
    closedSolution.clear();
    openSolution.clear();
    // Clipper2 keeps collinear points unless asked not to; Clipper 1 must be told.
    ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
    ClipperLib::PolyTree tree;
    // Adding paths belongs inside the try as well, because Clipper 1 checks the coordinate range
    // there and throws.
    try {
        // Paths Clipper 1 can't use (too few points) are skipped, as Clipper2 skips them.
        bool anyAdded = clipper.AddPaths(toClipperPaths(m_subjects), ClipperLib::ptSubject, true);
        // The |= makes every AddPaths() call run; a short-circuiting || would skip the later paths
        // once one set was accepted.
        anyAdded |= clipper.AddPaths(toClipperPaths(m_openSubjects), ClipperLib::ptSubject, false);
        anyAdded |= clipper.AddPaths(toClipperPaths(m_clips), ClipperLib::ptClip, true);
        // Clipper 1 calls nothing to clip a failure; Clipper2 returns empty solutions.
        if (!anyAdded)
            return true;
        const ClipperLib::PolyFillType fillType = toClipperFillType(fillRule);
        // Open subjects come back only through a tree.
        if (!clipper.Execute(toClipperClipType(clipType), tree, fillType, fillType))
            return false;
    } catch (const ClipperLib::clipperException &) {
        return false;
    }
    // Flattening the tree drops its nesting; afterwards a hole differs from an outer outline only
    // by its winding, which is why Area() can subtract it.
    ClipperLib::Paths closed;
    ClipperLib::Paths open;
    ClipperLib::ClosedPathsFromPolyTree(tree, closed);
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    closedSolution = fromClipperPaths(closed);
    openSolution = fromClipperPaths(open);
    return true;
}

bool Clipper64::Execute(ClipType clipType, FillRule fillRule, Paths64 &closedSolution) const
{
    Paths64 openSolution;
    return Execute(clipType, fillRule, closedSolution, openSolution);
}

struct ClipperOffset::Impl
{
    ClipperLib::ClipperOffset offsetter;
};

ClipperOffset::ClipperOffset(double miterLimit, double arcTolerance)
    : m_impl(std::make_unique<Impl>())
    , m_miterLimit(miterLimit)
    , m_arcTolerance(arcTolerance)
{
    // Only the miter limit can be set here; the arc tolerance may depend on the distance, which is
    // not known until Execute().
    m_impl->offsetter.MiterLimit = miterLimit;
}

// Defined here, where Impl is complete, because unique_ptr has to see the whole type to delete it.
ClipperOffset::~ClipperOffset() = default;

void ClipperOffset::AddPath(const Path64 &path, JoinType joinType, EndType endType)
{
    AddPaths(Paths64 {path}, joinType, endType);
}

void ClipperOffset::AddPaths(const Paths64 &paths, JoinType joinType, EndType endType)
{
    m_impl->offsetter.AddPaths(toClipperPaths(paths), toClipperJoinType(joinType), toClipperEndType(endType));
}

void ClipperOffset::Execute(double delta, Paths64 &solution)
{
    // Cleared before anything can throw, so a failed call leaves an empty solution.
    solution.clear();
    if (!std::isfinite(delta))
        throw Clipper2Exception("Offset distance is not a finite number");
    // Worked out anew on each call, so one offsetter can run several distances and get a fitting
    // tolerance for each.
    m_impl->offsetter.ArcTolerance = effectiveArcTolerance(m_arcTolerance, delta);
    ClipperLib::Paths result;
    try {
        m_impl->offsetter.Execute(result, delta);
    } catch (const ClipperLib::clipperException &error) {
        // Rethrown as the adapter's own type, which callers can catch without knowing Clipper 1.
        throw Clipper2Exception(error.what());
    }
    solution = fromClipperPaths(result);
}

void ClipperOffset::Clear()
{
    m_impl->offsetter.Clear();
}

double Area(const Path64 &path)
{
    if (path.size() < 3)
        return 0.0;
    double twiceArea = 0.0;
    // Starting previous at the last vertex includes the closing edge. The square (0, 0), (2, 0),
    // (2, 2), (0, 2) sums to 0 + 0 + 4 + 4 = 8, an area of 4.
    for (std::size_t i = 0, previous = path.size() - 1; i < path.size(); previous = i++) {
        twiceArea += static_cast<double>(path[previous].x) * static_cast<double>(path[i].y)
            - static_cast<double>(path[i].x) * static_cast<double>(path[previous].y);
    }
    return twiceArea * 0.5;
}

double Area(const Paths64 &paths)
{
    double total = 0.0;
    for (const Path64 &path : paths)
        total += Area(path);
    return total;
}

Path64 SimplifyPath(const Path64 &path, double epsilon)
{
    if (path.size() < 4)
        return path;
    Path64 current = path;
    bool removedAny = true;
    // Dropping a vertex changes the line its neighbours are measured against, so passes repeat
    // until one drops nothing. Each repeat follows a removal, so the loop ends.
    while (removedAny && current.size() > 2) {
        removedAny = false;
        Path64 kept;
        kept.reserve(current.size());
        kept.push_back(current.front());
        for (std::size_t i = 1; i + 1 < current.size(); ++i) {
            // The line runs from the last vertex kept to the next one in this pass, even if that
            // one is dropped later. With epsilon 2, (5, 1) between (0, 0) and (10, 0) lies 1 away
            // and goes. An epsilon of 0 drops nothing, not even collinear points.
            if (distanceToLine(current[i], kept.back(), current[i + 1]) < epsilon) {
                removedAny = true;
                continue;
            }
            kept.push_back(current[i]);
        }
        kept.push_back(current.back());
        current.swap(kept);
    }
    return current;
}

}  // namespace rv::base::clipper
