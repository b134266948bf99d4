#pragma once

// The library's one door to polygon clipping. The names follow Clipper2's
// 64-bit interface so callers read the same whichever clipper sits behind it;
// today it is Clipper 1, which never shows in this header.

#include <cstdint>
#include <vector>

#include "tracewright/export.h"

namespace tracewright::clipper {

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

enum class ClipType {
    Difference,
};

// Collects subjects and clips, then runs one boolean operation over them.
// Clip paths are always closed; subjects may be open (polylines) or closed.
class TRACEWRIGHT_API Clipper64
{
public:
    void AddSubject(const Paths64 &paths);
    void AddOpenSubject(const Paths64 &paths);
    void AddClip(const Paths64 &paths);
    void Clear();

    // False when the clipper fails (coordinates out of its range, internal
    // error); both solutions are then empty. Collinear points are kept.
    bool Execute(ClipType clipType, FillRule fillRule, Paths64 &closedSolution, Paths64 &openSolution) const;

private:
    Paths64 m_subjects;
    Paths64 m_openSubjects;
    Paths64 m_clips;
};

}  // namespace tracewright::clipper
