/*
 * Turns extracted paths into plain polylines and checks that two sets of them hold the same
 * traces.
 */
#pragma once

// Comparing extracted polylines by geometry: the clipper may hand pieces back
// in any order and direction.

#include <gtest/gtest.h>

#include "gcodecore/paths/ShapeExtraction.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace extraction {

struct Pt
{
    float x, y;
};
using Polyline = std::vector<Pt>;

// The list stores x and y by turns. An unpaired value at the end is dropped, and an empty list
// gives an empty line.
inline Polyline polylineOf(const rvsvgcore::PointList &list)
{
    Polyline line;
    for (std::size_t i = 0; i + 1 < list.points.size(); i += 2)
        line.push_back({list.points[i], list.points[i + 1]});
    return line;
}

inline std::vector<Polyline> polylinesOf(const std::vector<rvsvgcore::ExtractedPath> &paths)
{
    std::vector<Polyline> lines;
    for (const rvsvgcore::ExtractedPath &path : paths)
        lines.push_back(polylineOf(path.pointList));
    return lines;
}

// The tolerance holds for each axis by itself, so points may lie up to about 1.41 times the
// tolerance apart on a diagonal.
inline bool samePoint(const Pt &a, const Pt &b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

inline bool samePolyline(const Polyline &a, const Polyline &b, float tolerance)
{
    // The sizes must be compared first, because std::equal reads as many points from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](const Pt &p, const Pt &q) {
        return samePoint(p, q, tolerance);
    });
}

// Either direction.
inline bool sameTrace(const Polyline &a, const Polyline &b, float tolerance)
{
    // Only the direction is free: a ring that starts at another vertex does not match.
    const Polyline reversed(b.rbegin(), b.rend());
    return samePolyline(a, b, tolerance) || samePolyline(a, reversed, tolerance);
}

inline std::string describe(const std::vector<Polyline> &lines)
{
    std::string text;
    for (const Polyline &line : lines) {
        text += "[";
        for (const Pt &p : line)
            text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        text += " ]\n";
    }
    return text;
}

// Each expected polyline matches exactly one actual one, in any order or direction.
inline void expectSameTraces(
    const std::vector<Polyline> &actual, const std::vector<Polyline> &expected, float tolerance = 0.0015f)
{
    SCOPED_TRACE("actual:\n" + describe(actual));
    // With equal counts and one match used up per expected line, no extra line can go unnoticed. A
    // failure here leaves this helper, but the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    std::vector<bool> used(actual.size(), false);
    for (const Polyline &want : expected) {
        bool found = false;
        for (std::size_t i = 0; i < actual.size() && !found; ++i) {
            // A line that has been matched is taken out: for actual A, A and expected A, B, the
            // second A cannot stand in for B.
            if (!used[i] && sameTrace(actual[i], want, tolerance))
                used[i] = found = true;
        }
        EXPECT_TRUE(found) << "missing:\n" << describe({want});
    }
}

}  // namespace extraction
