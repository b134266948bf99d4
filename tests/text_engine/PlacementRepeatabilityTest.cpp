/*
 * Compares whole placement records for equality, both between calls in this process and with a
 * separate program started through the shell. Seed 7 must repeat exactly, while another ordinal or
 * seed 1 must give a different text.
 */
#include "PlacementRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// The records as another process writes them.
std::string recordsFromProcess(int seed, int ordinal)
{
    // The quotes keep a path with blanks as one shell argument; a path that itself holds a single
    // quote would break the command.
    const std::string command = std::string("'") + PLACEMENT_RECORDS + "' '" + TEXT_ENGINE_SVG_FONTS_DIR
        + "' " + std::to_string(seed) + " " + std::to_string(ordinal);
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    std::string out;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, read);
    // This is a wait status, not the bare exit code: an exit code of 2 appears as 512.
    const int status = ::pclose(pipe);
    return status == 0 ? out : "exit status " + std::to_string(status);
}

}  // namespace

TEST(PlacementRepeatabilityTest, AFixedSeedGivesTheSameGlyphsInEveryRunAndProcess)
{
    const std::string first = placementRecords(TEXT_ENGINE_SVG_FONTS_DIR, 7, 0);
    // Needed before the comparisons: the message for a missing font is the same in each run and
    // would compare equal.
    ASSERT_NE(first.find("glyph 'D'"), std::string::npos) << first;
    // The variations and the distortion did act, and the curly quotes were replaced.
    EXPECT_NE(first.find(" d=M"), std::string::npos);
    EXPECT_NE(first.find("smart_quote_used=1"), std::string::npos);
    EXPECT_EQ(placementRecords(TEXT_ENGINE_SVG_FONTS_DIR, 7, 0), first);
    EXPECT_EQ(recordsFromProcess(7, 0), first);
    EXPECT_EQ(recordsFromProcess(7, 0), first);
    // Another block ordinal draws other lines.
    EXPECT_NE(placementRecords(TEXT_ENGINE_SVG_FONTS_DIR, 7, 1), first);
}

TEST(PlacementRepeatabilityTest, SeedOneDiffersFromRunToRun)
{
    const std::string first = placementRecords(TEXT_ENGINE_SVG_FONTS_DIR, 1, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    EXPECT_NE(placementRecords(TEXT_ENGINE_SVG_FONTS_DIR, 1, 0), first);
}
