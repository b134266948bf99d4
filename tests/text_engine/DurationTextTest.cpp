#include "rvtest/CommaLocale.h"

#include "text_engine/DurationText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace text_engine;

namespace {

void expectDurationTexts()
{
    struct Case
    {
        int milliseconds;
        double amount;
        const char *text;
    };
    const Case cases[] = {
        {0, 5.0, "5.000 Seconds"},
        {0, 9.9996, "10.000 Seconds"},
        {0, 10.0, "10 Seconds"},
        {0, 59.4, "59 Seconds"},
        {0, 59.5, "1:00 (Minutes, seconds)"},
        {0, 754.0, "12:34 (Minutes, seconds)"},
        {0, 3599.5, "1:00:00 (Hours, minutes, seconds)"},
        {0, 45296.0, "12:34:56 (Hours, minutes, seconds)"},
        {1, 5.0, "0.005 Seconds"},
        {1, 61000.0, "1:01 (Minutes, seconds)"},
        {0, -2.5, "-2.500 Seconds"},
        // The seconds form is cut to 31 characters.
        {0, -1e30, "-100000000000000001988462483865"},
        // Longer than an int counts: the hours go on counting.
        {0, 3e9, "833333:20:00 (Hours, minutes, seconds)"},
        // A broken estimate is written as it is, not as a clock.
        {0, std::numeric_limits<double>::infinity(), "inf Seconds"},
        {0, std::numeric_limits<double>::quiet_NaN(), "nan Seconds"},
        {0, 1e20, "100000000000000000000.000 Secon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatDuration(c.milliseconds, c.amount), c.text);
    }
}

}  // namespace

TEST(DurationText, WritesSecondsMinutesAndHours)
{
    expectDurationTexts();
}

TEST_F(CommaLocale, DurationTextKeepsThePoint)
{
    expectDurationTexts();
}
