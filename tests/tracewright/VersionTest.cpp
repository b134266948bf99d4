/*
 * Pins the reported version, so a version bump must change it here too.
 */
#include <gtest/gtest.h>

#include "tracewright/version.h"

TEST(TracewrightLibrary, ReportsTheProjectVersion)
{
    EXPECT_EQ(tracewright::library_version(), "4.1.91");
}
