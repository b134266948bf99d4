/*
 * Checks that the profiler sums the times recorded under each step name and prints them as a
 * fixed-width table, largest sum first. Times come in through direct records, through records that
 * carry an iteration count, and through scoped timers that record when they go out of scope. The
 * full table is compared as text, so any change of width or rounding shows up here.
 */
#include <gtest/gtest.h>

#include "rvtest/CommaLocale.h"
#include "threading/AlgorithmProfiler.h"
#include "threading/ScopedTimer.h"

#include <string>
#include <thread>
#include <vector>

using namespace tracewright::threading;

namespace {

std::string spaces(std::size_t count)
{
    return std::string(count, ' ');
}

// The report of a 10 ms, b 30 ms, a 25 ms, worked out column by column
// (40, 12, 10 and 12 wide).
std::string expectedReport()
{
    // The rules are 76 wide, two more than the columns together. The shares come from the total of
    // 65 ms: 35 / 65 is 53.8% and 30 / 65 is 46.2%.
    const std::string equals(76, '=');
    const std::string dashes(76, '-');
    return "\n[Blur] Profiling Report:\n" + equals + "\n" + "Step" + spaces(36) + spaces(3) + "Time (ms)"
        + spaces(4) + "%Total" + spaces(2) + "Iterations\n" + dashes + "\n" + "a" + spaces(39) + spaces(8)
        + "35.0" + spaces(5) + "53.8%" + spaces(11) + "2\n" + "b" + spaces(39) + spaces(8) + "30.0"
        + spaces(5) + "46.2%" + spaces(11) + "1\n" + dashes + "\n" + "TOTAL" + spaces(35) + spaces(8) + "65.0"
        + spaces(6) + "100%\n" + equals + "\n";
}

}  // namespace

TEST(AlgorithmProfiler, ReportSortsStepsBySummedTime)
{
    AlgorithmProfiler profiler;
    profiler.record("a", 10);
    profiler.record("b", 30);
    // The sum decides the order: 10 + 25 = 35 puts a ahead of b, although b has the longest single
    // record.
    profiler.record_iteration("a", 500, 25);  // counts as one record, whatever its iterations
    EXPECT_EQ(profiler.generate_report("Blur"), expectedReport());
    EXPECT_EQ(profiler.get_totals(), (std::map<std::string, double> {{"a", 35.0}, {"b", 30.0}}));
    EXPECT_DOUBLE_EQ(profiler.total_duration_ms(), 65.0);
}

TEST_F(CommaLocale, ProfilerReportKeepsTheDecimalPoint)
{
    AlgorithmProfiler profiler;
    profiler.record("a", 10);
    profiler.record("b", 30);
    profiler.record("a", 25);
    EXPECT_EQ(profiler.generate_report("Blur"), expectedReport());
}

TEST(AlgorithmProfiler, EmptyAndZeroReports)
{
    AlgorithmProfiler profiler;
    // Without records the report is an empty string, not a table with no rows.
    EXPECT_EQ(profiler.generate_report("Nothing"), "");

    // The only step takes 0 ms, so its share would be 0 / 0 if the total were not checked first.
    profiler.record("an exceptionally long step name that is wider than forty", 0.0);
    const std::string report = profiler.generate_report("Zero");
    // A long name is written whole; a zero total gives zero shares.
    EXPECT_NE(report.find("an exceptionally long step name that is wider than forty         0.0      0.0%"),
        std::string::npos)
        << report;

    profiler.clear();
    EXPECT_EQ(profiler.generate_report("Cleared"), "");
    EXPECT_DOUBLE_EQ(profiler.total_duration_ms(), 0.0);
}

TEST(AlgorithmProfiler, ScopedTimersRecordFromManyThreads)
{
    AlgorithmProfiler profiler;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads each record the same step 50 times, so a lost update would show as fewer
        // than 200 iterations.
        threads.emplace_back([&profiler] {
            for (int i = 0; i < 50; ++i)
                ScopedTimer timer("step", &profiler);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    {
        // A timer without a profiler must do nothing; the single entry in the totals below
        // confirms it.
        ScopedTimer unrecorded("ignored", nullptr);
    }
    const std::string report = profiler.generate_report("Timers");
    EXPECT_NE(report.find("%" + spaces(9) + "200\n"), std::string::npos) << report;
    EXPECT_EQ(profiler.get_totals().size(), 1u);
    EXPECT_GE(profiler.total_duration_ms(), 0.0);
}
