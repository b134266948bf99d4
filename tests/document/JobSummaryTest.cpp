// The job summary of one page record and its duration text.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "document/JobSummaries.h"
#include "document/PageSnapshot.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

using rv::document::JobSummaries;
using rv::document::PageSnapshot;

namespace {

// The 3.25 and 9.9996 rows show that the choice of format looks at the unrounded value: 9.9996 is
// below ten, so it keeps three decimals and prints as 10.000, while 10.4 loses them. Minutes work
// the other way round: 59.5 is rounded to 60 first and becomes 1:00, and 3599.5 becomes 3600 and
// so 1:00:00. For 3725.2, 3725 is one hour, two minutes and five seconds.
TEST(JobSummaryTest, CompactDurationDropsTheLegend)
{
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {{3.25, "3.250 Seconds"}, {9.9996, "10.000 Seconds"}, {10.4, "10 Seconds"},
        {59.4, "59 Seconds"}, {59.5, "1:00"}, {3599.4, "59:59"}, {3599.5, "1:00:00"}, {3725.2, "1:02:05"},
        {0.0, "0.000 Seconds"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(JobSummaries::compactDuration(c.seconds), c.text);
    }
}

TEST(JobSummaryTest, ASummaryHoldsExactlyTheRecordsResults)
{
    PageSnapshot record;
    record.inputFile = "/art/source.svg";
    record.toolCount = 3;
    record.drawDistanceMM = 1234.5;
    record.penUpDistanceMM = 87.25;
    record.warnings = {"first\n", "second\n"};
    record.warningCount = 2;
    record.estimatedSeconds = 3725.2;
    record.mergeRowNumber = 4;
    record.flowStartWord = 120;

    // The output path names no existing file, so one call shows both uses of it: outputFile
    // repeats the path as given, while fileName falls back to the source.
    const QVariantMap summary = JobSummaries::build(record, "/nowhere/out.gcode");
    // A QVariantMap returns its keys in ascending order, so this list must stay alphabetical.
    // Comparing the whole list makes an added key fail the test as well as a lost one.
    EXPECT_EQ(summary.keys(),
        (QStringList {"drawDistanceMM", "estimatedSeconds", "estimatedTime", "fileName", "flowStartWord",
            "mergeRowNumber", "outputFile", "penUpDistanceMM", "toolCount", "warningCount", "warnings"}));
    EXPECT_EQ(summary.value("fileName").toString(), "source.svg") << "the output doesn't exist";
    EXPECT_EQ(summary.value("toolCount").toInt(), 3);
    EXPECT_EQ(summary.value("drawDistanceMM").toDouble(), 1234.5);
    EXPECT_EQ(summary.value("penUpDistanceMM").toDouble(), 87.25);
    EXPECT_EQ(summary.value("warningCount").toInt(), 2);
    EXPECT_EQ(summary.value("warnings").toStringList(), (QStringList {"first\n", "second\n"}));
    EXPECT_EQ(summary.value("estimatedTime").toString(), "1:02:05");
    EXPECT_EQ(summary.value("estimatedSeconds").toDouble(), 3725.2);
    EXPECT_EQ(summary.value("mergeRowNumber").toInt(), 4);
    EXPECT_EQ(summary.value("flowStartWord").toInt(), 120);
    EXPECT_EQ(summary.value("outputFile").toString(), "/nowhere/out.gcode");

    // Travel shorter than the drawing leaves no pen-up distance.
    record.penUpDistanceMM = -12.0;
    EXPECT_EQ(JobSummaries::build(record, {}).value("penUpDistanceMM").toDouble(), 0.0);
}

TEST(JobSummaryTest, TheFileNameComesFromTheOutputWhenItExistsElseFromTheSource)
{
    QTemporaryDir folder;
    const QString written = folder.filePath("written.gcode");
    // Just this path gets a file. The other one lies in the same folder, so the two outputs differ
    // in existence alone.
    rv::test::writeFileBytes(written, "G1 X1\n");
    const QString missing = folder.filePath("missing.gcode");
    // The word "Unassigned" as a source stands for no file and gives an empty name. The match is
    // case-sensitive, since "unassigned" passes through as an ordinary file name. An existing
    // output wins in either case.
    const struct
    {
        QString output;
        QString source;
        QString fileName;
    } cases[] = {{written, "/art/source.svg", "written.gcode"}, {missing, "/art/source.svg", "source.svg"},
        {missing, "Unassigned", ""}, {missing, "", ""}, {missing, "unassigned", "unassigned"},
        {written, "Unassigned", "written.gcode"}};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.output + " " + c.source).toStdString());
        PageSnapshot record;
        record.inputFile = c.source;
        EXPECT_EQ(JobSummaries::build(record, c.output).value("fileName").toString(), c.fileName);
    }
}

}  // namespace
