// The tuned path order against the plain transcription of the ordering rules
// on seeded random drawings: free short strokes (a tenth closed), the same
// after joining (runs of several paths), copies of a few strokes (coinciding
// ends everywhere) and strokes around the rotary machine's wrapping axis.
// Every record must match: order, link and closed flag. The local moves
// after the tournament are off here; their own tests are in PathOrderTest.

#include <gtest/gtest.h>

#include "PathOrderReference.h"
#include "gcodecore/paths/ConnectNearbyEnds.h"
#include "gcodecore/paths/PathOrder.h"

#include <cmath>
#include <random>
#include <string>

using namespace rvsvgcore;

namespace {

enum class Layout { Free, Joined, Copies, Rotary };

struct Drawing
{
    Layout layout;
    int strokes;
    uint32_t seed;
    bool everySetting;  // else mode 1 with reversal only: the reference is slow
};

std::vector<WorkingPath> drawing(const Drawing &d)
{
    std::mt19937 random(d.seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float width = d.layout == Layout::Rotary ? 360.0f : 400.0f;
    std::vector<WorkingPath> paths(static_cast<std::size_t>(d.strokes));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        WorkingPath &p = paths[i];
        p.pointList = i;
        if (d.layout == Layout::Copies) {
            const float model = std::floor(unit(random) * 5.0f);
            p.start = {10.0f * model, 5.0f};
            p.end = {10.0f * model + 3.0f, 5.0f + model};
        } else {
            p.start = {unit(random) * width, unit(random) * 300.0f};
            const float length = 1.0f + 9.0f * unit(random);
            const float angle = 6.2831853f * unit(random);
            p.end = {p.start[0] + length * std::cos(angle), p.start[1] + length * std::sin(angle)};
        }
        p.startFlag = unit(random) < 0.5f;
        p.closed = unit(random) < 0.1f;
        if (p.closed)
            p.end = p.start;
    }
    if (d.layout == Layout::Joined)
        connectNearbyEnds(paths, {0.3f, true});
    return paths;
}

std::string describe(const WorkingPath &p)
{
    return std::to_string(p.pointList) + " link " + std::to_string(p.link) + (p.closed ? " closed" : "")
        + (p.startFlag ? " flagged" : "");
}

TEST(PathOrderAgreement, TunedOrderMatchesThePlainRulesOnRandomDrawings)
{
    const std::vector<Drawing> drawings {
        {Layout::Free, 1000, 1, true},
        {Layout::Free, 10000, 2, true},
        {Layout::Free, 100000, 3, false},
        {Layout::Joined, 1000, 4, true},
        {Layout::Joined, 20000, 5, true},
        {Layout::Copies, 2000, 6, true},
        {Layout::Rotary, 1000, 7, true},
        {Layout::Rotary, 10000, 8, true},
    };
    for (const Drawing &d : drawings) {
        const std::vector<WorkingPath> input = drawing(d);
        for (const int32_t mode : {1, 2, 3}) {
            for (const bool allowReverse : {false, true}) {
                if (!d.everySetting && (mode != 1 || !allowReverse))
                    continue;
                SCOPED_TRACE("layout " + std::to_string(int(d.layout)) + ", " + std::to_string(d.strokes)
                    + " strokes, mode " + std::to_string(mode) + (allowReverse ? ", reversing" : ""));
                PathOrderOptions options;
                options.mode = mode;
                options.allowReverse = allowReverse;
                options.improve = false;  // the rules cover the tournament only
                if (d.layout == Layout::Rotary) {
                    options.wrap = 1;
                    options.wrapPeriod = 360.0f;
                }
                std::vector<WorkingPath> expected = input;
                reference::referenceOptimizePathOrder(expected, options);
                std::vector<WorkingPath> actual = input;
                optimizePathOrder(actual, options);
                ASSERT_EQ(actual.size(), expected.size());
                for (std::size_t i = 0; i < actual.size(); ++i)
                    ASSERT_EQ(describe(actual[i]), describe(expected[i])) << "at " << i;
            }
        }
    }
}

}  // namespace
