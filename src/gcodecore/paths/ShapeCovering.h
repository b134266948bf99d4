#pragma once

// Hidden-line removal of shape extraction: drawable layers of shapes in
// integer units, and the subtraction of every fill from what was drawn before it.

#include "base/ClipperAdapter.h"
#include "gcodecore/CancelPoll.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace rvsvgcore {

using rv::base::clipper::Path64;
using rv::base::clipper::Paths64;
using rv::base::clipper::Point64;

// Inclusive integer box; an empty box has min INT64_MAX and max INT64_MIN.
struct IntBox
{
    int64_t minX = std::numeric_limits<int64_t>::max();
    int64_t minY = std::numeric_limits<int64_t>::max();
    int64_t maxX = std::numeric_limits<int64_t>::min();
    int64_t maxY = std::numeric_limits<int64_t>::min();

    bool isEmpty() const { return minX > maxX; }
    // Touching edges overlap; an empty box overlaps nothing.
    bool overlaps(const IntBox &other) const;
    void add(const Point64 &point);
    void add(const IntBox &other);

    static IntBox of(const Path64 &path);
    static IntBox of(const Paths64 &paths);
};

// Clipper2's numbering, which the items carry.
enum : int32_t {
    kEvenOdd = 0,
    kNonZero = 1,
};

// One drawable layer of one shape: its fill (a cover) or its stroke (drawn).
struct ClipItem
{
    Paths64 paths;
    bool isFill = false;
    bool isStroke = false;
    int32_t fillRule = kNonZero;
    int32_t shapeIndex = 0;
    int32_t group = 0;
    IntBox box;
    // The rectangle mask covers the plane around the drawable rectangle: it
    // takes part like any cover but gives the cover grid no extent.
    bool isMask = false;

    void recomputeBox() { box = IntBox::of(paths); }
};

// Whether the cover's paths are mostly apart, so that it is cheaper to
// subtract them a few at a time, each only where it meets the target.
bool coverIsSeparable(const ClipItem &cover);

// What the target keeps of a cover drawn over it is what lies outside the
// cover, less the pieces that run all their length within `coincidence`
// units of the cover's edge: a copy drawn over a shape, or one a hair's
// breadth off, hides the whole shape, its outline included.
void subtractCover(ClipItem &target, const ClipItem &cover, int64_t coincidence);

// Subtracts the cover in clusters of paths whose boxes overlap one another
// (a ring and its hole stay together), each cluster with the cover's fill
// rule, and drops what runs along a cluster's edge as subtractCover does.
void subtractCovering(ClipItem &target, const ClipItem &cover, int64_t coincidence);

// Difference of the target's paths, taken as polylines, and the cover.
void clipOpenPaths(ClipItem &target, const ClipItem &cover);
// Difference of the target's paths, taken as closed outlines, and the cover.
void clipClosedPaths(ClipItem &target, const ClipItem &cover);

// Removes from every item whatever a later fill item covers (subtractCover).
// Items stay in drawing order; below 500 items they are changed in place
// (emptied ones stay), from 500 on a grid finds the candidates, covers cut
// only strokes and only the strokes with paths left are kept: what is drawn
// is the same; there a stroke that a later cover hides whole as drawn is
// dropped before any cover cuts it. A cover repeated exactly by a later one
// is subtracted only once, as the later one. False when cancelled; the
// items are then half cut.
bool removeHiddenParts(std::vector<ClipItem> &items, int64_t coincidence, const CancelFlag *cancel = nullptr);

// The two routes of removeHiddenParts, open to tests.
bool removeHiddenPairwise(
    std::vector<ClipItem> &items, int64_t coincidence, const CancelFlag *cancel = nullptr);
bool removeHiddenWithGrid(
    std::vector<ClipItem> &items, int64_t coincidence, const CancelFlag *cancel = nullptr);

constexpr std::size_t kGridItemCount = 500;

}  // namespace rvsvgcore
