/*
 * Checks two questions about an integer path and a set of rings, both with a distance of 3 units:
 * whether the path follows the ring edges, and whether it stays inside the filled area. The tables
 * pair small offsets of 2, which are accepted, with offsets of 4, which are not.
 */
#include <gtest/gtest.h>

#include "gcodecore/paths/EdgeProximity.h"

using namespace rvsvgcore;
using rv::base::clipper::Path64;
using rv::base::clipper::Paths64;

namespace {

// Rings do not repeat their first point; the edge from (0, 100) back to (0, 0) is implied.
const Paths64 kSquare {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}};
// The square with a hole; even-odd leaves the hole open, non-zero too (same winding).
const Paths64 kRing {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}};

}  // namespace

TEST(EdgeProximity, PathsAlongTheEdgesOfRings)
{
    struct Case
    {
        const char *name;
        Path64 path;
        bool closed;
        bool along;
    };
    // Corners are measured in a straight line: (102, -2) is about 2.83 from (100, 0) and passes,
    // while (103, -3) is about 4.24 away and fails. The closed flag adds the segment from the last
    // point to the first, here a diagonal through (50, 50), far from the edges. An empty path
    // counts as along.
    const Case cases[] = {
        {"on an edge", {{10, 0}, {90, 0}}, false, true},
        {"two units off an edge", {{10, -2}, {90, -2}}, false, true},
        {"four units off an edge", {{10, -4}, {90, -4}}, false, false},
        {"round a corner, just outside", {{90, -2}, {102, -2}, {102, 10}}, false, true},
        {"beyond a corner farther than the distance", {{90, -3}, {103, -3}, {103, 10}}, false, false},
        {"across the square", {{0, 50}, {100, 50}}, false, false},
        {"the outline itself, closed", kSquare.front(), true, true},
        {"the outline, closed by a diagonal", {{0, 0}, {100, 0}, {100, 100}}, true, false},
        {"a point on an edge", {{50, 1}}, false, true},
        {"nothing", {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liesAlongEdges(c.path, c.closed, kSquare, 3), c.along);
    }
}

TEST(EdgeProximity, PathsWithinRings)
{
    struct Case
    {
        const char *name;
        Paths64 rings;
        bool evenOdd;
        Path64 path;
        bool within;
    };
    const Case cases[] = {
        {"inside", kSquare, false, {{10, 10}, {90, 90}}, true},
        {"inside and just out over an edge", kSquare, false, {{-2, 50}, {50, 50}}, true},
        {"out farther than the distance", kSquare, false, {{-4, 50}, {50, 50}}, false},
        {"along the outline outside", kSquare, false, {{-2, -2}, {102, -2}, {102, 102}}, true},
        {"across the hole", kRing, true, {{10, 50}, {90, 50}}, false},
        {"beside the hole", kRing, true, {{10, 10}, {90, 10}}, true},
        {"along the hole's edge inside it", kRing, true, {{32, 32}, {68, 32}}, true},
        // Both rings wound the same way: non-zero fills the hole.
        {"across the hole, non-zero", kRing, false, {{10, 50}, {90, 50}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liesWithinRings(c.path, c.rings, c.evenOdd, 3), c.within);
    }
}
