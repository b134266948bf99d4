/*
 * Pins the exact text libraryVersion() returns; a version bump must update it.
 */
#include <gtest/gtest.h>

#include "gcodecore/Version.h"

TEST(GCodeCoreLibrary, ReportsTheProjectVersion)
{
    EXPECT_EQ(rvsvgcore::libraryVersion(), "4.1.91");
}
