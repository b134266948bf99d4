/*
 * Pins the version string, so raising the version means editing this.
 */
#include <gtest/gtest.h>

#include "version.h"

TEST(TextEngineLibrary, ReportsTheProjectVersion)
{
    EXPECT_EQ(text_engine::libraryVersion(), "4.1.91");
}
