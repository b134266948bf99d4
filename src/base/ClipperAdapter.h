#pragma once

// The one door to polygon clipping, for Tracewright and the G-code core alike.
// The names follow Clipper2's 64-bit interface so callers read the same
// whichever clipper sits behind it; today it is Clipper 1, which never shows
// in this header.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// Tracewright, a shared library that hides what it doesn't export, builds this
// in and exports it: the adapter's classes and functions stay visible, so that
// an exception thrown in one library is caught by type in another.
#define RV_BASE_CLIPPER_API __attribute__((visibility("default")))

namespace rv::base::clipper {

struct Point64
{
    int64_t x = 0;
    int64_t y = 0;

    friend bool operator==(const Point64 &, const Point64 &) = default;
};

using Path64 = std::vector<Point64>;
using Paths64 = std::vector<Path64>;

// Numbered as Clipper2 numbers them; stored values rely on it.
enum class FillRule : int32_t {
    EvenOdd = 0,
    NonZero = 1,
};

// Numbered as Clipper2 numbers them.
enum class ClipType {
    Intersection = 1,
    Difference = 3,
};

// Corner joins of an offset (Clipper2's numbering; Bevel has no stand-in).
enum class JoinType {
    Square = 0,
    Round = 2,
    Miter = 3,
};

// How an offset treats a path's ends: as a closed polygon, or as an open
// polyline with round caps (Clipper2's numbering).
enum class EndType {
    Polygon = 0,
    Round = 4,
};

// Thrown when the clipper can't work on its input, such as a coordinate
// outside its range or an offset distance that is not a finite number.
class RV_BASE_CLIPPER_API Clipper2Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Collects subjects and clips, then runs one boolean operation over them.
// Clip paths are always closed; subjects may be open (polylines) or closed.
class RV_BASE_CLIPPER_API Clipper64
{
public:
    void AddSubject(const Paths64 &paths);
    void AddOpenSubject(const Paths64 &paths);
    void AddClip(const Paths64 &paths);
    void Clear();

    // False when the clipper fails (coordinates out of its range, internal
    // error); both solutions are then empty. Collinear points are kept.
    bool Execute(ClipType clipType, FillRule fillRule, Paths64 &closedSolution, Paths64 &openSolution) const;
    // The same for closed subjects only.
    bool Execute(ClipType clipType, FillRule fillRule, Paths64 &closedSolution) const;

private:
    Paths64 m_subjects;
    Paths64 m_openSubjects;
    Paths64 m_clips;
};

// Grows or shrinks paths by a distance in integer units. One offsetter can be
// reused: Clear() forgets the added paths but keeps the settings. Not for use
// from two threads at once.
class RV_BASE_CLIPPER_API ClipperOffset
{
public:
    // An arc tolerance of 0 or less lets the offsetter choose one from the
    // distance, as Clipper2 does. Collinear points are not preserved and the
    // solution is not reversed.
    explicit ClipperOffset(double miterLimit = 2.0, double arcTolerance = 0.0);
    ~ClipperOffset();
    ClipperOffset(const ClipperOffset &) = delete;
    ClipperOffset &operator=(const ClipperOffset &) = delete;

    void AddPath(const Path64 &path, JoinType joinType, EndType endType);
    void AddPaths(const Paths64 &paths, JoinType joinType, EndType endType);
    // Positive delta grows and negative shrinks closed polygons whatever their
    // winding. Throws Clipper2Exception when the clipper can't work.
    void Execute(double delta, Paths64 &solution);
    void Clear();

    double MiterLimit() const { return m_miterLimit; }
    double ArcTolerance() const { return m_arcTolerance; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    double m_miterLimit;
    double m_arcTolerance;
};

// Signed area (positive for counter-clockwise order with y up), halved as
// the shoelace formula gives it.
RV_BASE_CLIPPER_API double Area(const Path64 &path);
// Sum of the signed areas: holes, wound the other way, subtract.
RV_BASE_CLIPPER_API double Area(const Paths64 &paths);

// Simplifies an open path: drops interior vertices that lie closer than
// epsilon to the line through their kept neighbours, repeatedly, until none is
// left. Both ends stay; paths of fewer than four points come back unchanged.
// (Clipper 1 has no such call: its SimplifyPolygon is a union.)
RV_BASE_CLIPPER_API Path64 SimplifyPath(const Path64 &path, double epsilon);

}  // namespace rv::base::clipper
