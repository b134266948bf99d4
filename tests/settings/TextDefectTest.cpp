// The master defect amount and its spreading over the six amounts.
#include "settings/TextDefect.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Works on sixths: 121 / 6 = 20.17 gives 20, 123 / 6 = 20.5 gives 21, 3 / 6 = 0.5 gives 1 and 2 /
// 6 = 0.33 gives 0.
TEST(TextDefect, AmountIsTheMeanRoundedHalfUp)
{
    struct Case
    {
        rv::settings::TextDefectValues values;
        int amount;
    };
    for (const Case &c : {Case {{20, 20, 20, 20, 20, 20}, 20}, Case {{20, 20, 20, 20, 20, 21}, 20},
             Case {{20, 20, 20, 21, 21, 21}, 21}, Case {{0, 0, 0, 0, 0, 3}, 1}, Case {{0, 0, 0, 0, 0, 2}, 0},
             Case {{0, 0, 0, 0, 0, 100}, 17}}) {
        EXPECT_EQ(rv::settings::textDefectAmount(c.values), c.amount);
    }
}

struct ApplyCase
{
    rv::settings::TextDefectValues base;
    int amount;
    rv::settings::TextDefectValues expected;
};

// Stands ahead of the ApplyCase printer, which calls it for the base values.
void PrintTo(const rv::settings::TextDefectValues &v, std::ostream *os)
{
    *os << '(' << v.leading << ", " << v.baseline << ", " << v.indent << ", " << v.kerning << ", "
        << v.letterSize << ", " << v.scrunch << ')';
}

void PrintTo(const ApplyCase &c, std::ostream *os)
{
    PrintTo(c.base, os);
    *os << " amount " << c.amount;
}

class ApplyTextDefectAmount : public ::testing::TestWithParam<ApplyCase>
{
};

// While the amount lies in 0 to 100, the expected six add up to six times that amount. For {0, 0,
// 0, 0, 0, 100} and 51 the mean is 17, so all shift by 34 and the last is held at 100. The sum has
// to reach 306, which leaves 206 for the other five: 41 apiece, and the one unit left over goes to
// the leading amount, making it 42. Amounts outside the range act as 0 or 100.
TEST_P(ApplyTextDefectAmount, ShiftsAllSixThenFillsTheRemainderInOrder)
{
    const ApplyCase &c = GetParam();
    EXPECT_EQ(rv::settings::applyTextDefectAmount(c.base, c.amount), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ApplyTextDefectAmount, ::testing::Values(
    ApplyCase{{20, 20, 20, 20, 20, 20}, 50, {50, 50, 50, 50, 50, 50}},
    ApplyCase{{0, 0, 0, 0, 0, 100}, 50, {40, 40, 40, 40, 40, 100}},
    ApplyCase{{0, 0, 0, 0, 0, 100}, 51, {42, 41, 41, 41, 41, 100}},
    ApplyCase{{10, 20, 30, 40, 50, 60}, 33, {8, 18, 28, 38, 48, 58}},
    ApplyCase{{100, 0, 0, 0, 0, 0}, 10, {60, 0, 0, 0, 0, 0}},
    ApplyCase{{5, 0, 0, 0, 0, 0}, 1, {6, 0, 0, 0, 0, 0}},
    // The leading amount sits below 0 after the shift and gets no extra unit.
    ApplyCase{{0, 50, 50, 50, 50, 50}, 21, {0, 26, 25, 25, 25, 25}},
    ApplyCase{{10, 20, 30, 40, 50, 60}, 0, {0, 0, 0, 0, 0, 0}},
    ApplyCase{{10, 20, 30, 40, 50, 60}, 100, {100, 100, 100, 100, 100, 100}},
    ApplyCase{{10, 20, 30, 40, 50, 60}, 150, {100, 100, 100, 100, 100, 100}},
    ApplyCase{{10, 20, 30, 40, 50, 60}, -5, {0, 0, 0, 0, 0, 0}}));
// clang-format on

}  // namespace
