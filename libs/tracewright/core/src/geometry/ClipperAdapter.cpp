/*
 * Offers a Clipper2-style interface on top of the Clipper 1 library. The add methods only collect
 * paths in three lists; Execute converts them, runs the clip and splits the result into closed and
 * open paths. Execute leaves the lists alone, so the same input can be run again with another fill
 * rule, and Clear is needed before unrelated input.
 */
#include "tracewright/geometry/ClipperAdapter.h"

#include <polyclipping/clipper.hpp>

#include <exception>

namespace tracewright::clipper {

namespace {

// Coordinates are copied as integers without scaling, so callers must already have put them on the
// clipper's grid.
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

// Any rule other than EvenOdd is run as non-zero.
ClipperLib::PolyFillType toClipperFillType(FillRule fillRule)
{
    return fillRule == FillRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

// Difference is the only operation handled; the last return gives the same answer for any other
// value.
ClipperLib::ClipType toClipperClipType(ClipType clipType)
{
    switch (clipType) {
    case ClipType::Difference:
        return ClipperLib::ctDifference;
    }
    return ClipperLib::ctDifference;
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
    // Cleared up front so that every early return, failed or not, leaves both outputs empty.
    closedSolution.clear();
    openSolution.clear();
    // Clipper2 keeps collinear points unless asked not to; Clipper 1 must be told.
    ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
    ClipperLib::PolyTree tree;
    try {
        // Paths Clipper 1 can't use (too few points) are skipped, as Clipper2 skips them.
        bool anyAdded = clipper.AddPaths(toClipperPaths(m_subjects), ClipperLib::ptSubject, true);
        // The compound assignment does not short-circuit, so each list is added even when an
        // earlier one was accepted. The final argument marks these paths as open, which Clipper 1
        // permits for subjects only.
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
        // Clipper 1 throws for coordinates outside its range, already while paths are being added,
        // which is why those calls sit inside the try as well.
        return false;
    }
    ClipperLib::Paths closed;
    ClipperLib::Paths open;
    // Flattens the tree: outer contours and holes land in one list, and their nesting is lost.
    ClipperLib::ClosedPathsFromPolyTree(tree, closed);
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    closedSolution = fromClipperPaths(closed);
    openSolution = fromClipperPaths(open);
    return true;
}

}  // namespace tracewright::clipper
