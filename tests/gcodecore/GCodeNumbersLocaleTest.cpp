#include <gtest/gtest.h>

#include "gcodecore/GCodeNumbers.h"
#include "rvtest/CommaLocale.h"

using namespace rvsvgcore;

// The writers under them are checked under a comma locale in tests/base.
TEST_F(CommaLocale, GCodeFormatsKeepThePoint)
{
    EXPECT_EQ(formatCoordinate(5, 12.345678), "12.34568");
    EXPECT_EQ(formatCoordinate(5, 1e20), "100000000000000000000");
    EXPECT_EQ(formatFeed(1500.5), "1500.5");
    EXPECT_EQ(formatShort(25.4f), "25.4");
}
