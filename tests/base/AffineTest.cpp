/*
 * Checks the matrix type that maps (x, y) to (a·x + c·y + e, b·x + d·y + f): the order of
 * products, inversion under two rules, comparison within a tolerance, and the split into a uniform
 * scale and quarter turns. Tables hold many of the edge cases, with SCOPED_TRACE telling which one
 * fails. Affine's own == is tolerant, so the test that cares about rounding compares bits.
 */
#include "base/Affine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>

using rv::base::Affine;
using rv::base::AffineTolerance;
using rv::base::InverseRule;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The text engine's rule: a determinant below 1e-10 is singular, anything
// else is inverted as it comes.
constexpr InverseRule kNearSingular {
    .singularBelow = 1e-10, .finiteOnly = false, .cofactorTranslation = true};

// memcmp rather than a tolerance: the last bit counts here, and 0.0 differs from -0.0.
bool sameBits(double x, double y)
{
    return std::memcmp(&x, &y, sizeof x) == 0;
}

void expectPoint(const Affine &m, double x, double y, double wantX, double wantY)
{
    const auto [gotX, gotY] = m.apply(x, y);
    EXPECT_NEAR(gotX, wantX, 1e-9);
    EXPECT_NEAR(gotY, wantY, 1e-9);
}

TEST(Affine, ProductAppliesTheRightMatrixFirst)
{
    const Affine translate {1, 0, 0, 1, 10, 0};
    const Affine scale {2, 0, 0, 2, 0, 0};
    // (1, 1) is scaled to (2, 2) and then moved to (12, 2); the other way round it is moved to
    // (11, 1) and then scaled to (22, 2).
    EXPECT_EQ((translate * scale).apply(1, 1), std::pair(12.0, 2.0));
    EXPECT_EQ((scale * translate).apply(1, 1), std::pair(22.0, 2.0));
    expectPoint(Affine::scale(2, 3) * Affine::translate(1, 1), 0, 0, 2, 3);
    expectPoint(Affine::rotate(90), 1, 0, 0, 1);
    expectPoint(Affine::rotate(90, 10, 0), 10, 5, 5, 0);
    expectPoint(Affine::skewX(45), 0, 1, 1, 1);
    expectPoint(Affine::skewY(45), 1, 0, 1, 1);
}

TEST(Affine, InverseUnderEachRule)
{
    struct Case
    {
        const char *name;
        Affine m;
        InverseRule rule;
        bool invertible;
    };
    // The same matrix under both rules shows where they part. The 1e-6 scale has a determinant of
    // 1e-12: not zero, so the default rule inverts it, but below the other rule's 1e-10. In the
    // overflowing case, 1e300 / 1e-10 exceeds the largest double, about 1.8e308.
    const Case cases[] = {
        {"scale and move", {2, 0, 0, 2, 10, 20}, {}, true},
        {"rank one", {1, 2, 2, 4, 0, 0}, {}, false},
        {"rank one, near-singular rule", {1, 2, 2, 4, 0, 0}, kNearSingular, false},
        {"infinite entry", {1, 0, 0, 1, kInf, 0}, {}, false},
        // The determinant underflows to zero.
        {"determinant underflows", {1e-200, 0, 0, 1e-200, 0, 0}, {}, false},
        // The inverse translation overflows.
        {"inverse overflows", {1e-10, 0, 0, 1e-10, 1e300, 0}, {}, false},
        {"tiny determinant", {1e-6, 0, 0, 1e-6, 0, 0}, {}, true},
        {"tiny determinant, near-singular rule", {1e-6, 0, 0, 1e-6, 0, 0}, kNearSingular, false},
        {"infinite entry, near-singular rule", {1, 0, 0, 1, kInf, 0}, kNearSingular, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rv::base::inverse(c.m, c.rule).has_value(), c.invertible);
    }

    EXPECT_EQ(rv::base::inverse({2, 0, 0, 2, 10, 20}), (Affine {0.5, 0, 0, 0.5, -5, -10}));
    EXPECT_EQ(rv::base::inverse(Affine::scale(2, 2), kNearSingular), Affine::scale(0.5, 0.5));
    const Affine m {2, 1, 1, 1, 3, 4};
    for (const InverseRule &rule : {InverseRule {}, kNearSingular})
        EXPECT_EQ(m * *rv::base::inverse(m, rule), Affine {});
    // With finiteOnly off, a value comes back even though its translation isn't finite, so
    // has_value() alone doesn't promise usable numbers.
    EXPECT_FALSE(rv::base::inverse({1, 0, 0, 1, kInf, 0}, kNearSingular)->isFinite());
}

// The two ways of reaching the inverse's translation round differently, and
// each caller's written coordinates rely on its own.
TEST(Affine, InverseTranslationKeepsItsRounding)
{
    const Affine m {0.1, 0.2, 0.3, 0.7, 1.1, 2.3};
    const double det = m.a * m.d - m.b * m.c;
    // By default the translation goes through the already divided matrix entries; with
    // cofactorTranslation the products are formed first and divided once.
    const Affine through = *rv::base::inverse(m);
    const Affine cofactors = *rv::base::inverse(m, {.cofactorTranslation = true});
    EXPECT_TRUE(sameBits(through.e, -(m.e * (m.d / det) + m.f * (-m.c / det))));
    EXPECT_TRUE(sameBits(through.f, -(m.e * (-m.b / det) + m.f * (m.a / det))));
    EXPECT_TRUE(sameBits(cofactors.e, (m.c * m.f - m.d * m.e) / det));
    EXPECT_TRUE(sameBits(cofactors.f, (m.b * m.e - m.a * m.f) / det));
    // At least one of the two must differ, or these inputs couldn't tell the formulas apart.
    EXPECT_FALSE(sameBits(through.e, cofactors.e) && sameBits(through.f, cofactors.f));
}

TEST(Affine, IdentityAndNearness)
{
    EXPECT_TRUE(Affine {}.isIdentity());
    EXPECT_TRUE((Affine {1 + 1e-11, 0, 0, 1, 0, 0}).isIdentity());
    EXPECT_FALSE((Affine {1 + 1e-9, 0, 0, 1, 0, 0}).isIdentity());
    EXPECT_NE((Affine {1 + 1e-9, 0, 0, 1, 0, 0}), Affine {});
    EXPECT_EQ((Affine {1 + 1e-11, 0, 0, 1, 0, 0}), Affine {});

    // The first bound is for a to d, the second for the translation e and f.
    const AffineTolerance tight {1e-12, 1e-12};
    EXPECT_TRUE((Affine {1 + 1e-13, 1e-13, -1e-13, 1, 1e-13, -1e-13}).isIdentity(tight));
    EXPECT_FALSE((Affine {1, 0, 0, 1, 5, 0}).isIdentity(tight));
    EXPECT_FALSE((Affine {1, 0, 0, 1, kNaN, 0}).isIdentity(tight));
    EXPECT_FALSE((Affine {1, 0, 0, 1, kNaN, 0}).isIdentity());

    const Affine m {1, 0, 0, 1, 10, 20};
    EXPECT_TRUE(m.isNear({1 + 1e-10, 0, 0, 1, 10.0005, 20}, {1e-9, 0.001}));
    EXPECT_FALSE(m.isNear({1 + 1e-8, 0, 0, 1, 10, 20}, {1e-9, 0.001}));
    EXPECT_FALSE(m.isNear({1, 0, 0, 1, 10.002, 20}, {1e-9, 0.001}));
    EXPECT_FALSE(m.isNear({1, 0, 0, 1, kNaN, 20}, {1, 1}));

    // A difference of exactly the bound is near unless the bound is strict.
    const Affine atBound {1, 0.5, 0, 1, 0, 0};
    EXPECT_TRUE(atBound.isIdentity({0.5, 0}));
    EXPECT_FALSE(atBound.isIdentity({0.5, 0, true}));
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
    // The translation plays no part unless it isn't finite. One quarter turn puts the scale in b
    // and its negative in c, as in the second case. Mirrors, unequal scales, odd angles and a zero
    // scale are refused, while noise of 1e-10 is accepted.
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
        {{1, 0, 0, 1, kInf, 0}, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.m.a << ' ' << c.m.b << ' ' << c.m.c << ' ' << c.m.d);
        // Marks that no success can produce; on failure both outputs must still hold them.
        double scale = -1;
        int turns = -1;
        ASSERT_EQ(rv::base::decomposeQuarterTurnScale(c.m, &scale, &turns), c.ok);
        if (c.ok) {
            EXPECT_NEAR(scale, c.scale, 1e-12);
            EXPECT_EQ(turns, c.turns);
        } else {
            EXPECT_EQ(scale, -1);
            EXPECT_EQ(turns, -1);
        }
    }
    // Both output pointers may be left out when only the answer matters.
    EXPECT_TRUE(rv::base::decomposeQuarterTurnScale({0, 3, -3, 0, 0, 0}));
}

}  // namespace
