// The rectangle functions of template editing, as tables of cases on an A4
// page.
#include "templateeditor/BoxGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace rv::tmpl;
using namespace rv::templateeditor;

const SizeMm kA4 {210.0, 297.0};

Page a4WithMargins(double left, double top, double right, double bottom)
{
    return {210.0, 297.0, left, top, right, bottom};
}

// Compares side by side with a tiny tolerance, since sums such as 210 - 104 - 104.1 are not exact
// in binary floating point.
void expectRect(const RectMm &actual, const RectMm &expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.w, expected.w, 1e-9);
    EXPECT_NEAR(actual.h, expected.h, 1e-9);
}

struct RectCase
{
    const char *name;
    // A callable, so that one table can hold calls to functions with different parameters; it runs
    // inside the loop, after the case's name has been put on the trace.
    std::function<RectMm()> run;
    RectMm expected;
};

TEST(BoxGeometryTest, RectFunctions)
{
    const RectCase cases[] = {
        {"clampRectToPage clips at the left and widens to 2 mm",
            [] {
                // The rect spans x -5 to -4, wholly left of the page, and still comes back 2 mm
                // wide at the edge.
                return clampRectToPage(kA4, {-5, 10, 1, 50});
            },
            {0, 10, 2, 50}},
        {"clampRectToPage clips at the right",
            [] {
                return clampRectToPage(kA4, {200, 10, 50, 50});
            },
            {200, 10, 10, 50}},
        {"clampRectToPage of a rect right of the page is a 2 mm strip",
            [] {
                // The strip starts at 210 - 2 = 208, so the minimum width is kept inside the page.
                return clampRectToPage(kA4, {300, 10, 20, 50});
            },
            {208, 10, 2, 50}},
        {"clampRectToPage flips negative sizes",
            [] {
                // The corner opposite (50, 60) is (30, 30), which becomes the origin once the
                // sizes are positive.
                return clampRectToPage(kA4, {50, 60, -20, -30});
            },
            {30, 30, 20, 30}},
        {"clampPositionToPage keeps the size",
            [] {
                return clampPositionToPage(kA4, {205, -3, 10, 20});
            },
            {200, 0, 10, 20}},
        {"clampPositionToPage puts an item wider than the page at 0",
            [] {
                // The right edge would ask for x = 210 - 300 = -90; the left edge wins, so the
                // item overhangs on the right only.
                return clampPositionToPage(kA4, {5, 5, 300, 20});
            },
            {0, 5, 300, 20}},
        {"resizeWithAnchor cuts the width to the room",
            [] {
                // From x = 10 there are 200 mm to the page edge, and an aspect of 2 makes the
                // height 100. The requested height of 10 does not count.
                return resizeWithAnchor(0, kA4, 2.0, {10, 10, 40, 20}, {0, 0, 300, 10});
            },
            {10, 10, 200, 100}},
        {"resizeWithAnchor keeps the bottom right corner",
            [] {
                // Corner 3 holds (140, 120) in place: a width of 60 gives a height of 30, so the
                // origin moves to (80, 90).
                return resizeWithAnchor(3, kA4, 2.0, {100, 100, 40, 20}, {0, 0, 60, 10});
            },
            {80, 90, 60, 30}},
        {"resizeWithAnchor raises a tiny size to 2 mm",
            [] {
                // The shorter side is raised to 2 mm and the other follows the aspect, 2 * 4 = 8.
                return resizeWithAnchor(0, kA4, 4.0, {10, 10, 40, 10}, {0, 0, 1, 0.1});
            },
            {10, 10, 8, 2}},
        {"resizeWithAnchor without an aspect clamps the requested rect",
            [] {
                // An aspect of 0 means free resizing: the result equals that of clampRectToPage
                // for the same request, and the old rect has no influence.
                return resizeWithAnchor(1, kA4, 0.0, {10, 10, 40, 20}, {-5, 10, 1, 50});
            },
            {0, 10, 2, 50}},
        {"scaleToFitPage shrinks and places",
            [] {
                // The factor is 210 / 420 = 0.5 for both sides; at full page width only x = 0 is
                // left.
                return scaleToFitPage(kA4, {100, 0, 420, 100});
            },
            {0, 0, 210, 50}},
        {"scaleToFitPage never enlarges",
            [] {
                return scaleToFitPage(kA4, {205, 5, 10, 10});
            },
            {200, 5, 10, 10}},
        {"quarterTurnAboutCenter",
            [] {
                // The center (25, 25) stays while the sides swap, so the origin becomes (25 - 5,
                // 25 - 15).
                return quarterTurnAboutCenter({10, 20, 30, 10});
            },
            {20, 10, 10, 30}},
        {"defaultRectAt moves the box onto the page",
            [] { return defaultRectAt(a4WithMargins(10, 10, 10, 10), 150, -4, 12); }, {96, 0, 114, 15.875}},
        {"marginBounds of margins leaving 1.9 mm across",
            [] { return marginBounds(a4WithMargins(104, 10, 104.1, 10)); }, {104, 10, 1.9, 277}},
        {"rectsBounds",
            [] {
                // The union runs from x -3 to 15 and from y 20 to 42.
                return rectsBounds({{10, 20, 5, 5}, {-3, 40, 10, 2}});
            },
            {-3, 20, 18, 22}},
        {"rectsBounds of nothing", [] { return rectsBounds({}); }, {0, 0, 0, 0}},
        {"clampAxisToPage moves only x",
            [] {
                return clampAxisToPage(false, kA4, {205, -3, 10, 20});
            },
            {200, -3, 10, 20}},
        {"clampAxisToPage moves only y",
            [] {
                return clampAxisToPage(true, kA4, {205, 290, 10, 20});
            },
            {205, 277, 10, 20}},
        {"clampAxisKeepingOverhang lets an item stay as far out as it was",
            [] {
                // The first rect is where the item was, the last where it is wanted. It already
                // stuck out 8 mm, so it may stay there but not go on to -12.
                return clampAxisKeepingOverhang({-8, 0, 20, 5}, false, kA4, {-12, 0, 20, 5});
            },
            {-8, 0, 20, 5}},
        {"clampAxisKeepingOverhang stops at the page otherwise",
            [] {
                return clampAxisKeepingOverhang({50, 0, 20, 5}, false, kA4, {230, 0, 20, 5});
            },
            {190, 0, 20, 5}},
    };
    for (const RectCase &c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(c.run(), c.expected);
    }
}

TEST(BoxGeometryTest, StepsStayOnThePage)
{
    struct StepCase
    {
        RectMm bounds;
        double dx;
        double dy;
        StepMm expected;
    };
    // A step is cut at the page edge: from x = 3 only -3 of -5 is left, and from a bottom of 290
    // only 7 of 20. An item already outside may not go further out, but may come back in by the
    // full step.
    const StepCase steps[] = {
        {{3, 10, 20, 20}, -5, 0, {-3, 0}},
        {{-4, 10, 20, 20}, -5, 0, {0, 0}},
        {{-4, 10, 20, 20}, 6, 0, {6, 0}},
        {{0, 10, 250, 20}, 5, 0, {0, 0}},
        {{10, 280, 20, 10}, 0, 20, {0, 7}},
    };
    for (const StepCase &c : steps) {
        SCOPED_TRACE(std::to_string(c.bounds.x) + " " + std::to_string(c.dx));
        EXPECT_EQ(clampStepToPage(c.bounds, kA4, c.dx, c.dy), c.expected);
    }
}

TEST(BoxGeometryTest, DefaultBoxAndMarginBox)
{
    const SizeMm size = defaultTextBoxSize(a4WithMargins(10, 10, 10, 10), 12);
    EXPECT_NEAR(size.width, 114.0, 1e-9);
    EXPECT_NEAR(size.height, 15.875, 1e-9);
    // The margins use up the whole width, and the box still gets the 2 mm minimum.
    EXPECT_EQ(defaultTextBoxSize(a4WithMargins(105, 10, 105, 10), 12).width, 2.0);

    // The 1.9 mm left between the margins are below the 2 mm minimum, so there is no margin rect,
    // whereas marginBounds above still returns the narrow one.
    EXPECT_FALSE(marginRect(a4WithMargins(104, 10, 104.1, 10)).has_value());
    const std::optional<RectMm> inner = marginRect(a4WithMargins(10, 20, 30, 40));
    ASSERT_TRUE(inner.has_value());
    expectRect(*inner, {10, 20, 170, 237});
}

// The page of a letter-size text document: its text area is the margin box.
Page letterTextPage()
{
    // This leaves a text area of 177.8 by 245.4 mm, the same rect that the cases below mark as
    // occupied, so nothing inside the margins is free.
    return {215.9, 279.4, 20.05, 6.0, 18.05, 28.0};
}

TEST(BoxGeometryTest, NewBoxOverlapsNothingThere)
{
    struct Case
    {
        const char *name;
        Page page;
        // The order matters when nothing is free: the new box is then offset from the last rect.
        std::vector<RectMm> occupied;
        RectMm expected;
        // Stands last with a default so that only the case that needs another size has to give
        // one.
        double fontSizePt = 12;
    };
    const Page a4 = a4WithMargins(10, 10, 10, 10);
    // A new box keeps 2 mm from what is above it: text ending at 260 puts it at 262. The 10 mm gap
    // between 30 and 40 is too low for a box of 15.875. At 24 pt the box is cut to the 279.4 -
    // 253.4 = 26 mm that are left. With no room at all it goes 5 mm right and down from the last
    // item, unless the page edge stops it.
    const Case cases[] = {
        {"empty page: the margin box", a4, {}, {10, 10, 190, 277}},
        {"an item outside the margins leaves the margin box", a4, {{0, 290, 50, 7}}, {10, 10, 190, 277}},
        {"beside an item that leaves room", a4, {{130, 10, 70, 277}}, {10, 10, 114, 15.875}},
        {"below the text that fills the margins", a4, {{10, 10, 190, 250}}, {10, 262, 114, 15.875}},
        {"margins full: the free page below, lined up with the text", letterTextPage(),
            {{20.05, 6, 177.8, 245.4}}, {20.05, 253.4, 106.68, 15.875}},
        {"a roomy place below beats a short gap above", a4, {{10, 10, 190, 20}, {10, 40, 190, 200}},
            {10, 242, 114, 15.875}},
        {"only a strip is free: the box is cut to it, not laid over the text", letterTextPage(),
            {{20.05, 6, 177.8, 245.4}}, {20.05, 253.4, 106.68, 26}, 24},
        {"nothing free: offset from the last item", a4, {{0, 0, 210, 297}, {50, 100, 114, 15.875}},
            {55, 105, 114, 15.875}},
        {"the offset box stays on the page", a4, {{0, 0, 210, 297}, {96, 281.125, 114, 15.875}},
            {96, 281.125, 114, 15.875}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(newBoxRect(c.page, c.occupied, c.fontSizePt), c.expected);
    }
}

}  // namespace
