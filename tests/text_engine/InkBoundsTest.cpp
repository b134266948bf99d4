#include "text_engine/InkBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace text_engine;

namespace {

InkBounds box(double minX, double minY, double maxX, double maxY)
{
    return {minX, minY, maxX, maxY, true};
}

void expectBox(const InkBounds &got, const InkBounds &want)
{
    ASSERT_EQ(got.valid, want.valid);
    if (!want.valid)
        return;
    EXPECT_NEAR(got.minX, want.minX, 1e-9);
    EXPECT_NEAR(got.minY, want.minY, 1e-9);
    EXPECT_NEAR(got.maxX, want.maxX, 1e-9);
    EXPECT_NEAR(got.maxY, want.maxY, 1e-9);
}

}  // namespace

TEST(PathBounds, MeasuresCurvesAndCommands)
{
    const struct
    {
        const char *path;
        InkBounds exact;
        InkBounds hull;
    } cases[] = {
        {"M0 0 C 0 10 10 10 10 0", box(0, 0, 10, 7.5), box(0, 0, 10, 10)},
        {"M0 0 Q 10 20 20 0", box(0, 0, 20, 10), box(0, 0, 20, 20)},
        {"M0 0 q 10 20 20 0 t 20 0", box(0, -10, 40, 10), box(0, -20, 40, 20)},
        // T after a line has no control point to reflect: a straight segment.
        {"M0 0 L 10 0 T 20 0", box(0, 0, 20, 0), box(0, 0, 20, 0)},
        {"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", box(0, -7.5, 20, 7.5), box(0, -10, 20, 10)},
        // S after a quadratic does not reflect it.
        {"M0 0 Q 5 10 10 0 S 20 0 20 0", box(0, 0, 20, 5), box(0, 0, 20, 10)},
        {"M 1 2 3 4", box(1, 2, 3, 4), box(1, 2, 3, 4)},
        {"m 1 1 2 2", box(1, 1, 3, 3), box(1, 1, 3, 3)},
        {"M5,5 h 10 v-10 H 0 V 20 z", box(0, -5, 15, 20), box(0, -5, 15, 20)},
        {"M0 0 L 5 5 A 1 1 0 0 1 100 100 L 200 200", box(0, 0, 5, 5), box(0, 0, 5, 5)},
        {"M0 0 L 5 5 Z 50 50", box(0, 0, 5, 5), box(0, 0, 5, 5)},
        {"M0 0 L 5 5 L 7", box(0, 0, 5, 5), box(0, 0, 5, 5)},
        {"M0 0 L 5 5 L 1e999 0", box(0, 0, 5, 5), box(0, 0, 5, 5)},
        {"M0 0 L 5 5 B 9 9", box(0, 0, 5, 5), box(0, 0, 5, 5)},
        {"10 10 L 20 20", InkBounds {}, InkBounds {}},
        {"", InkBounds {}, InkBounds {}},
    };
    for (const auto &[path, exact, hull] : cases) {
        SCOPED_TRACE(path);
        InkBounds got;
        pathBounds(path, Matrix(), got);
        expectBox(got, exact);
        InkBounds gotHull;
        pathHullBounds(path, Matrix(), gotHull);
        expectBox(gotHull, hull);
    }
}

TEST(PathBounds, MapsPointsAndAddsToTheGivenBox)
{
    InkBounds bounds = box(-1, -1, 0, 0);
    pathBounds("M0 0 Q 10 20 20 0", Matrix::rotate(90), bounds);
    expectBox(bounds, box(-10, -1, 0, 20));

    InkBounds withNaN = box(0, 0, 1, 1);
    withNaN.add(std::nan(""), 5);
    expectBox(withNaN, box(0, 0, 1, 5));
}

TEST(UnionInkBounds, MeasuresOnlyStripsThatCanWidenTheUnion)
{
    const std::vector<InkBounds> exact
        = {box(0, 0, 10, 10), box(2, 2, 8, 8), box(-5, 3, 1, 4), box(4, 4, 5, 30), box(1, 1, 2, 2)};
    std::vector<InkBounds> candidates = exact;
    candidates[4] = InkBounds {};  // unknown: always measured
    std::vector<std::size_t> measured;
    const auto measure = [&](std::size_t i) {
        measured.push_back(i);
        return exact[i];
    };
    expectBox(unionInkBounds(candidates, measure), box(-5, 0, 10, 30));
    EXPECT_EQ(measured, (std::vector<std::size_t> {4, 2, 0, 3}));

    measured.clear();
    expectBox(unionInkBounds({InkBounds {}, InkBounds {}}, measure), box(0, 0, 10, 10));
    EXPECT_EQ(measured, (std::vector<std::size_t> {0, 1}));

    expectBox(unionInkBounds({}, {}), InkBounds {});
    EXPECT_THROW(unionInkBounds({InkBounds {}}, {}), std::bad_function_call);
}

TEST(FitBounds, ShrinksAndShiftsIntoTheTarget)
{
    const struct
    {
        const char *name;
        InkBounds bounds;
        bool widthOnly;
        double inset;
        Matrix expected;
    } cases[] = {
        {"too wide", box(0, 0, 200, 10), false, 0, Matrix::scale(0.5, 0.5)},
        {"inside", box(50, 50, 60, 60), false, 0, Matrix()},
        {"left of target", box(-10, 0, 10, 10), false, 0, Matrix::translate(10, 0)},
        {"below target", box(0, 90, 10, 120), false, 0, Matrix::translate(0, -20)},
        {"below target, width only", box(0, 90, 10, 120), true, 0, Matrix()},
        {"tall, width only", box(0, 0, 50, 400), true, 0, Matrix()},
        {"inset", box(0, 0, 90, 10), false, 10,
            Matrix::translate(10, 10) * Matrix::scale(80.0 / 90, 80.0 / 90)},
        {"invalid", InkBounds {}, false, 0, Matrix()},
    };
    for (const auto &[name, bounds, widthOnly, inset, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fitBoundsTransform(bounds, 0, 0, 100, 100, widthOnly, inset), expected);
    }
}
