// The grid-indexed join against the plain transcription of the joining rules
// over a sorted strip, on seeded random drawings built to crowd: ends snapped
// to a coarse lattice (exact coincidences and near ties everywhere), copies of
// a few strokes (stacks of identical ends, zero-length strokes among them),
// free random strokes, and copies of one stroke nested as symbol uses nest
// them, a micrometre or a hundredth apart, away from round coordinates so
// that their chords differ in the last bits. Every record must match, order,
// link and closed flag.

#include <gtest/gtest.h>

#include "ConnectNearbyEndsReference.h"
#include "gcodecore/paths/ConnectNearbyEnds.h"

#include <cmath>
#include <random>
#include <string>

using namespace rvsvgcore;

namespace {

enum class Layout { Lattice, Copies, Free, Nested };

struct Drawing
{
    Layout layout;
    int strokes;
    float extent;  // of the square the strokes start in, millimetres; nested: the step between copies
    uint32_t seed;
    bool everySetting;  // else only the generator's tolerance, and reversing only past 20k strokes
};

std::vector<WorkingPath> drawing(const Drawing &d)
{
    std::mt19937 random(d.seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto lattice = [&](float step) { return std::floor(unit(random) * d.extent / step) * step; };
    std::vector<WorkingPath> paths(static_cast<std::size_t>(d.strokes));
    std::vector<WorkingPath> models(7);
    for (WorkingPath &m : models) {
        m.start = {lattice(0.1f), lattice(0.1f)};
        m.end = unit(random) < 0.3f ? m.start : std::array<float, 2> {lattice(0.1f), lattice(0.1f)};
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        WorkingPath &p = paths[i];
        switch (d.layout) {
        case Layout::Lattice:
            p.start = {lattice(0.1f), lattice(0.1f)};
            p.end = {p.start[0] + std::floor(unit(random) * 5.0f) * 0.1f,
                p.start[1] + std::floor(unit(random) * 5.0f) * 0.1f};
            break;
        case Layout::Copies:
            p = models[static_cast<std::size_t>(unit(random) * 6.999f)];
            // Some copies a hair apart, so nearly-tied distances meet exact ones.
            if (unit(random) < 0.2f)
                p.end[0] += 0.001f * std::floor(unit(random) * 4.0f);
            break;
        case Layout::Free:
            p.start = {unit(random) * d.extent, unit(random) * d.extent};
            p.end = {p.start[0] + (unit(random) - 0.5f) * 2.0f, p.start[1] + (unit(random) - 0.5f) * 2.0f};
            break;
        case Layout::Nested: {
            // Ten copies to a level, across in x, the last level in y.
            float dx = 0.0f, dy = 0.0f;
            for (std::size_t rest = i, level = 1; level < paths.size(); rest /= 10, level *= 10)
                (level * 10 >= paths.size() ? dy : dx) += d.extent * static_cast<float>(rest % 10);
            p.start = {123.456f + dx, 50.0f + dy};
            p.end = {143.456f + dx, 50.0f + dy};
            break;
        }
        }
        p.pointList = i;
        p.link = 0;
        p.closed = unit(random) < 0.05f;
        if (p.closed)
            p.end = p.start;
    }
    return paths;
}

std::string describe(const WorkingPath &p)
{
    return std::to_string(p.pointList) + " link " + std::to_string(p.link) + (p.closed ? " closed" : "");
}

TEST(ConnectNearbyEndsAgreement, IndexedJoinMatchesThePlainRulesOnCrowdedDrawings)
{
    const std::vector<Drawing> drawings {
        {Layout::Lattice, 1000, 3.0f, 1, true}, {Layout::Lattice, 5000, 12.0f, 2, false},
        {Layout::Lattice, 20000, 40.0f, 3, false}, {Layout::Copies, 1000, 2.0f, 4, true},
        {Layout::Copies, 2500, 2.0f, 5, false}, {Layout::Free, 1000, 10.0f, 6, true},
        {Layout::Free, 20000, 60.0f, 7, false}, {Layout::Free, 100000, 400.0f, 8, false},
        {Layout::Free, 3000, 5000.0f, 9, true},  // sparse: the index hashes its cells
        {Layout::Nested, 1000, 0.001f, 10, true},  // every end within a tie of every other
        {Layout::Nested, 1000, 0.01f, 11, true},  // ties reach some of the copies only
    };
    for (const Drawing &d : drawings) {
        const std::vector<WorkingPath> input = drawing(d);
        for (const float tolerance : {0.3f, 0.15f, 0.5f}) {
            for (const bool allowReverse : {false, true}) {
                if (!d.everySetting && (tolerance != 0.3f || (d.strokes > 20000 && !allowReverse)))
                    continue;  // the reference is slow where ends crowd
                SCOPED_TRACE("layout " + std::to_string(int(d.layout)) + ", " + std::to_string(d.strokes)
                    + " strokes, tolerance " + std::to_string(tolerance)
                    + (allowReverse ? ", reversing" : ""));
                std::vector<WorkingPath> expected = input;
                reference::referenceConnectNearbyEnds(expected, {tolerance, allowReverse});
                std::vector<WorkingPath> actual = input;
                connectNearbyEnds(actual, {tolerance, allowReverse});
                ASSERT_EQ(actual.size(), expected.size());
                for (std::size_t i = 0; i < actual.size(); ++i)
                    ASSERT_EQ(describe(actual[i]), describe(expected[i])) << "at " << i;
            }
        }
    }
}

// Starts ever farther from the end of path 0, each within a tie of the one
// before and on a longer path, and the last start, farthest, takes it: runs
// that stop short of the distance a scan first looks to, end within a tie of
// it, and climb past it, to 1.5 tolerances squared and beyond.
TEST(ConnectNearbyEndsAgreement, ARunOfTiesClimbsPastTheUsualSearchRadius)
{
    const float tolerance = 0.3f;
    for (const std::size_t run : {5u, 12u, 20u, 60u}) {
        std::vector<WorkingPath> input(run + 1);
        input[0].start = {-20.0f, 0.0f};
        input[0].end = {0.0f, 0.0f};
        for (std::size_t i = 1; i < input.size(); ++i) {
            const float r = tolerance * std::sqrt(0.995f + 0.009f * static_cast<float>(i - 1));
            input[i].start = {r, 0.0f};
            input[i].end = {r, 10.0f + static_cast<float>(i)};
        }
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i].pointList = i;
        for (const bool allowReverse : {false, true}) {
            SCOPED_TRACE(
                std::to_string(run) + " ties, " + (allowReverse ? "reversing" : "keeping directions"));
            std::vector<WorkingPath> expected = input;
            reference::referenceConnectNearbyEnds(expected, {tolerance, allowReverse});
            std::vector<WorkingPath> actual = input;
            connectNearbyEnds(actual, {tolerance, allowReverse});
            EXPECT_EQ(actual[1].pointList, run);
            EXPECT_EQ(actual[1].link, 2);
            for (std::size_t i = 0; i < actual.size(); ++i)
                ASSERT_EQ(describe(actual[i]), describe(expected[i])) << "at " << i;
        }
    }
}

}  // namespace
