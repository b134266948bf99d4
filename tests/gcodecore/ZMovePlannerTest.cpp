/*
 * Checks how planZMoveSegments() cuts a pen move in Z into segments, each with an end height and a
 * feed, and when fastZFeed() swaps the Z feed for the XY feed. Each PlanCase adjusts a fresh copy
 * of one common pen, and the parameterised test compares the resulting plan with the case's list,
 * segment by segment. The remaining tests build their own ToolParams, one of them to pin the
 * defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gcodecore/gcode/ZMovePlanner.h"

using namespace rvsvgcore;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Canvas Z 3, engage Z 2, travel Z 8, approach 0.5, slow past contact 0.3,
// touchdown 2400; soft lift off.
ToolParams softTouchdownPen()
{
    ToolParams p;
    p.zEngage = 2.0f;
    p.zTravel = 8.0f;
    p.zFeed = 6000.0;
    p.xyFeed = 3000.0;
    p.touchdownSpeed = 2400.0;
    p.canvasZ = 3.0f;
    p.approachAbovePaper = 0.5f;
    p.slowPastContact = 0.3f;
    return p;
}

// The automatic top zone as a tool hands it over: 0.5 mm at the touchdown speed.
ToolParams withSoftLift(ToolParams p)
{
    // This switch also slows the lift through the paper zone, from 2.7 to 3.5. The two lines below
    // only shape the zone under the travel height, which starts at 8 - 0.5 = 7.5.
    p.enableTwoStageLift = true;
    p.liftApproachHeight = 0.5f;
    p.liftTouchdownSpeed = 2400.0;
    return p;
}

struct PlanCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    std::function<void(ToolParams &)> adjust;
    // A value other than PenDown plans an upward move: the case with 7 expects the same plan as
    // PenUp.
    int direction;
    // The fast feed, then a limit for the first segment of a downward move; a limit of 0 means
    // none.
    ZMoveFeeds feeds;
    // Each z is where a segment ends. The start isn't listed: it is zTravel going down and zEngage
    // going up.
    std::vector<ZMoveSegment> expected;
};

class ZMovePlan : public ::testing::TestWithParam<PlanCase>
{
};

}  // namespace

TEST_P(ZMovePlan, GivesTheSegmentsOfTheMove)
{
    const PlanCase &c = GetParam();
    ToolParams p = softTouchdownPen();
    c.adjust(p);
    const std::vector<ZMoveSegment> plan = planZMoveSegments(p, c.direction, c.feeds);
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(plan.size(), c.expected.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        // The heights come from float sums such as 3 - 0.3, so they may differ in the last bits;
        // the feeds are compared exactly.
        EXPECT_FLOAT_EQ(plan[i].z, c.expected[i].z);
        EXPECT_EQ(plan[i].feed, c.expected[i].feed);
    }
    // The move always ends exactly at its end.
    EXPECT_EQ(plan.back().z, c.direction == PenDown ? p.zEngage : p.zTravel);
}

const auto keep = [](ToolParams &) {};

// With the common pen the slow zone runs from 3 + 0.5 = 3.5 down to 3 - 0.3 = 2.7. With canvas Z
// 2.30005 it would end at 2.00005, too close to engage Z 2 for a segment of its own, so the slow
// segment runs on to 2.
INSTANTIATE_TEST_SUITE_P(Cases, ZMovePlan,
    ::testing::Values(PlanCase {"Down", keep, PenDown, {6000, 0}, {{3.5f, 6000}, {2.7f, 2400}, {2.0f, 6000}}},
        PlanCase {
            "DownFirstSegmentLimit", keep, PenDown, {6000, 1000}, {{3.5f, 1000}, {2.7f, 2400}, {2.0f, 6000}}},
        PlanCase {"DownLimitAboveFastFeed", keep, PenDown, {6000, 9000},
            {{3.5f, 6000}, {2.7f, 2400}, {2.0f, 6000}}},
        PlanCase {"UpSoftLiftAutomaticTopZone", [](ToolParams &p) { p = withSoftLift(p); }, 7, {6000, 0},
            {{2.7f, 6000}, {3.5f, 2400}, {7.5f, 6000}, {8.0f, 2400}}},
        PlanCase {"UpIgnoresTheFirstSegmentLimit", [](ToolParams &p) { p = withSoftLift(p); }, PenUp,
            {6000, 1000}, {{2.7f, 6000}, {3.5f, 2400}, {7.5f, 6000}, {8.0f, 2400}}},
        PlanCase {"UpSoftLiftWithoutTopZone",
            [](ToolParams &p) {
                p = withSoftLift(p);
                p.liftApproachHeight = 0.0f;
                p.liftTouchdownSpeed = 0.0;
            },
            PenUp, {6000, 0}, {{2.7f, 6000}, {3.5f, 2400}, {8.0f, 6000}}},
        PlanCase {"UpNaNLiftHeightMeansNoTopZone",
            [](ToolParams &p) {
                p = withSoftLift(p);
                p.liftApproachHeight = kNaN;
            },
            PenUp, {6000, 0}, {{2.7f, 6000}, {3.5f, 2400}, {8.0f, 6000}}},
        PlanCase {"UpWithoutSoftLift", keep, PenUp, {6000, 0}, {{8.0f, 6000}}},
        PlanCase {"NoApproachZone", [](ToolParams &p) { p.approachAbovePaper = 0.0f; }, PenDown, {6000, 0},
            {{2.0f, 6000}}},
        PlanCase {"TouchdownAtFastFeedMerges", [](ToolParams &p) { p.touchdownSpeed = 6000.0; }, PenDown,
            {6000, 0}, {{2.0f, 6000}}},
        PlanCase {"TouchdownAboveFastFeedMerges", [](ToolParams &p) { p.touchdownSpeed = 9000.0; }, PenDown,
            {6000, 0}, {{2.0f, 6000}}},
        PlanCase {"PastContactClampedAtEngage", [](ToolParams &p) { p.slowPastContact = 1.5f; }, PenDown,
            {6000, 0}, {{3.5f, 6000}, {2.0f, 2400}}},
        PlanCase {"NaNPastContactCountsAsZero", [](ToolParams &p) { p.slowPastContact = kNaN; }, PenDown,
            {6000, 0}, {{3.5f, 6000}, {3.0f, 2400}, {2.0f, 6000}}},
        PlanCase {"UnknownCanvasHasNoPaperZone", [](ToolParams &p) { p.canvasZ = kNaN; }, PenDown, {6000, 0},
            {{2.0f, 6000}}},
        PlanCase {"TravelEqualsEngage", [](ToolParams &p) { p.zTravel = 2.0f; }, PenDown, {6000, 1000},
            {{2.0f, 1000}}},
        PlanCase {"ZoneOutsideTheMoveIsSkipped", [](ToolParams &p) { p.canvasZ = 20.0f; }, PenDown, {6000, 0},
            {{2.0f, 6000}}},
        // The zone's top coincides with the start: the first segment is
        // already the slow one, and the limit caps it.
        PlanCase {"ZoneStartingAtTheStart", [](ToolParams &p) { p.canvasZ = 7.5f; }, PenDown, {6000, 1000},
            {{7.2f, 1000}, {2.0f, 6000}}},
        PlanCase {"BoundWithinATenThousandthOfTheEnd", [](ToolParams &p) { p.canvasZ = 2.30005f; }, PenDown,
            {6000, 0}, {{2.80005f, 6000}, {2.0f, 2400}}}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return info.param.name; });

// The XY feed is taken only if lead-in/out is on, the angle is below 89 degrees and the XY feed is
// the lower one.
TEST(FastZFeed, TakesTheXyFeedOnlyForRampsThatMoveSlowerThanZ)
{
    struct Case
    {
        bool leadInOut;
        float leadAngle;
        double xyFeed;
        double expected;
    };
    const Case cases[] = {
        {false, 45.0f, 3000.0, 6000.0},
        {true, 45.0f, 3000.0, 3000.0},
        {true, 88.9f, 3000.0, 3000.0},
        {true, 89.0f, 3000.0, 6000.0},
        {true, 45.0f, 6000.0, 6000.0},
        {true, 45.0f, 7000.0, 6000.0},
    };
    for (const Case &c : cases) {
        ToolParams p;
        p.zFeed = 6000.0;
        p.enableLeadInOut = c.leadInOut;
        p.leadAngle = c.leadAngle;
        p.xyFeed = c.xyFeed;
        // The cases have no names; the distance of c from the array's start gives the index of the
        // failing one.
        EXPECT_EQ(fastZFeed(p), c.expected) << "case " << &c - cases;
    }
}

TEST(ToolParams, StartsAtZeroWithUnknownCanvas)
{
    const ToolParams p;
    EXPECT_EQ(p.zEngage, 0.0f);
    EXPECT_EQ(p.liftTouchdownSpeed, 0.0);
    EXPECT_FALSE(p.enableTwoStageLift);
    // NaN equals nothing, itself included, so it needs isnan(). With this default a plan has no
    // paper zone until a canvas height is set.
    EXPECT_TRUE(std::isnan(p.canvasZ));
}
