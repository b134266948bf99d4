/*
 * Checks the affine helpers on small matrices whose results can be worked out by hand. A matrix is
 * written {a, b, c, d, e, f}, the last two being the offset, and apply() moves a point through it,
 * so that product order shows in where the point lands. Near misses, NaN and infinity stand beside
 * good input, because refusing is part of what the helpers promise.
 */
#include "template/Affine.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

using namespace rv::tmpl;

namespace {

std::pair<double, double> apply(const Affine &m, double x, double y)
{
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

}  // namespace

TEST(Affine, ProductAppliesTheRightMatrixFirst)
{
    const Affine translate {1, 0, 0, 1, 10, 0};
    const Affine scale {2, 0, 0, 2, 0, 0};
    // Scale first: (1, 1) becomes (2, 2), then moves to (12, 2). The other order moves to (11, 1)
    // and doubles to (22, 2).
    EXPECT_EQ(apply(multiplyAffine(translate, scale), 1, 1), std::pair(12.0, 2.0));
    EXPECT_EQ(apply(multiplyAffine(scale, translate), 1, 1), std::pair(22.0, 2.0));
}

TEST(Affine, InverseAndSingularMatrices)
{
    const auto inverse = invertAffine({2, 0, 0, 2, 10, 20});
    ASSERT_TRUE(inverse);
    // The offset is scaled back too: -10 * 0.5 = -5 and -20 * 0.5 = -10.
    EXPECT_EQ(*inverse, (Affine {0.5, 0, 0, 0.5, -5, -10}));

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(invertAffine({1, 2, 2, 4, 0, 0}));
    EXPECT_FALSE(invertAffine({1, 0, 0, 1, inf, 0}));
    // The determinant underflows to zero.
    EXPECT_FALSE(invertAffine({1e-200, 0, 0, 1e-200, 0, 0}));
    // The inverse translation overflows.
    EXPECT_FALSE(invertAffine({1e-10, 0, 0, 1e-10, 1e300, 0}));
}

TEST(Affine, IdentityAndNearness)
{
    EXPECT_TRUE(isIdentity({}));
    EXPECT_TRUE(isIdentity({1 + 1e-13, 1e-13, -1e-13, 1, 1e-13, -1e-13}));
    EXPECT_FALSE(isIdentity({1, 0, 0, 1, 5, 0}));
    // NaN compares false with everything, so a check for too large a difference would let it
    // through.
    EXPECT_FALSE(isIdentity({1, 0, 0, 1, std::numeric_limits<double>::quiet_NaN(), 0}));

    const Affine m {1, 0, 0, 1, 10, 20};
    // The first tolerance is for a to d, the second for the offset.
    EXPECT_TRUE(affineNear(m, {1 + 1e-10, 0, 0, 1, 10.0005, 20}, 1e-9, 0.001));
    EXPECT_FALSE(affineNear(m, {1 + 1e-8, 0, 0, 1, 10, 20}, 1e-9, 0.001));
    EXPECT_FALSE(affineNear(m, {1, 0, 0, 1, 10.002, 20}, 1e-9, 0.001));
    EXPECT_FALSE(affineNear(m, {1, 0, 0, 1, std::numeric_limits<double>::quiet_NaN(), 20}, 1, 1));
}

TEST(Affine, QuarterTurnScaleDecomposition)
{
    struct Case
    {
        Affine m;
        bool ok;
        double scale;
        int turns;
    };
    // One turn takes the x axis to +y: {0, 3, -3, 0, 0, 0} sends (1, 0) to (0, 3).
    const Case cases[] = {
        {{2, 0, 0, 2, 5, 7}, true, 2, 0},
        {{0, 3, -3, 0, 0, 0}, true, 3, 1},
        {{-1, 0, 0, -1, 0, 0}, true, 1, 2},
        {{0, -1, 1, 0, 0, 0}, true, 1, 3},
        {{1, 1e-10, -1e-10, 1, 0, 0}, true, 1, 0},
        {{1, 0, 0, -1, 0, 0}, false, 0, 0},
        {{2, 0, 0, 3, 0, 0}, false, 0, 0},
        {{0.7071, 0.7071, -0.7071, 0.7071, 0, 0}, false, 0, 0},
        {{0, 0, 0, 0, 0, 0}, false, 0, 0},
        {{1, 0, 0, 1, std::numeric_limits<double>::infinity(), 0}, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.m.a << ' ' << c.m.b << ' ' << c.m.c << ' ' << c.m.d);
        // No valid result is -1, so a refusal that wrote to the outputs would show.
        double scale = -1;
        int turns = -1;
        ASSERT_EQ(decomposeQuarterTurnScale(c.m, &scale, &turns), c.ok);
        if (c.ok) {
            EXPECT_NEAR(scale, c.scale, 1e-12);
            EXPECT_EQ(turns, c.turns);
        } else {
            EXPECT_EQ(scale, -1);
            EXPECT_EQ(turns, -1);
        }
    }
    EXPECT_TRUE(decomposeQuarterTurnScale({0, 3, -3, 0, 0, 0}));
}
