// Tool rows, operation rows and batch totals of the last generation.
#include <QFile>

#include <gtest/gtest.h>

#include "GenerationFixture.h"
#include "document/ControllerConcerns.h"
#include "document/ToolSummary.h"
#include "rvtest/TestFiles.h"

using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;

namespace {

// Tests place hand-made operation records in the generator or on pages and read the summaries back
// through converter. Expected figures therefore follow from the records alone, and no G-code has
// to be generated.
class ToolSummaryTest : public GenerationFixture
{
protected:
    // Distances are in millimetres and times in seconds, whatever unit the summary shows.
    rv::gcode::OperationRecord record(
        rv::tools::RvTool *tool, int number, double mm, double seconds, const char *key = "FF0000")
    {
        rv::gcode::OperationRecord r;
        // A null tool stands for one deleted since the generation: the record then carries an id
        // that matches none of the library's tools.
        r.toolId
            = tool ? tool->uniqueID().toStdString() : std::string("{00000000-0000-0000-0000-00000000dead}");
        r.toolNumber = number;
        r.drawnDistance = mm;
        r.estimatedTime = seconds;
        r.groupKey = key;
        return r;
    }
    // Collects one field from every row as text. Booleans become "true" or "false" and a missing
    // field an empty string, so the list keeps one entry per row.
    static QStringList column(const QVariantList &rows, const char *key)
    {
        QStringList values;
        for (const QVariant &row : rows)
            values << row.toMap().value(key).toString();
        return values;
    }
};

TEST_F(ToolSummaryTest, ReturningToAToolIsASecondInstallation)
{
    settings.setUnitsInMM(true);
    rv::tools::RvTool *a = toolset()[0];
    rv::tools::RvTool *b = toolset()[1];
    // Tool b between the two records of a forces a tool change each way. Two neighbouring records
    // of a would not show a second installation.
    ControllerConcerns::generator(converter).operations
        = {record(a, 1, 1000, 10), record(b, 2, 500, 5), record(a, 1, 250, 2)};

    EXPECT_EQ(converter.toolInstallationCount(), 3);
    const QVariantList rows = converter.getSortedToolOperations();
    // Each of the three installations gives a header row followed by one operation row.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(
        column(rows, "isToolHeader"), (QStringList {"true", "false", "true", "false", "true", "false"}));
    EXPECT_EQ(column(rows, "installationIndex"), (QStringList {"1", "", "2", "", "3", ""}));
    EXPECT_EQ(rows[0].toMap().value("totalTools").toInt(), 2);
    EXPECT_EQ(rows[0].toMap().value("totalInstallations").toInt(), 3);
    EXPECT_EQ(rows[0].toMap().value("name").toString(), a->name());
    // The header shows the time of the whole tool, 10 + 2 seconds, not that of its first
    // installation.
    EXPECT_EQ(rows[0].toMap().value("estimatedSeconds").toDouble(), 12.0);
    EXPECT_EQ(rows[1].toMap().value("distance").toString(), "1.000 m");

    const QVariantList tools = converter.getDetailedToolList();
    ASSERT_EQ(tools.size(), 2);
    // The detailed list has one row per tool however often it is installed: 1000 + 250 mm make
    // 1.250 m.
    EXPECT_EQ(tools[0].toMap().value("distance").toString(), "1.250 m");
    EXPECT_EQ(tools[0].toMap().value("estimatedSeconds").toDouble(), 12.0);
    EXPECT_EQ(tools[0].toMap().value("colorHex").toString().size(), 7);
    EXPECT_EQ(tools[0].toMap().value("xyFeedrateLabel").toString(), "XY Feedrate");
}

TEST_F(ToolSummaryTest, ADeletedToolHasNoRowsButItsOperationsCount)
{
    settings.setUnitsInMM(true);
    rv::tools::RvTool *a = toolset()[0];
    ControllerConcerns::generator(converter).operations = {record(nullptr, 1, 100, 1), record(a, 2, 100, 1)};
    EXPECT_EQ(converter.getDetailedToolList().size(), 1);
    const QVariantList rows = converter.getSortedToolOperations();
    // The first row is the deleted tool's operation, which has no header above it. The remaining
    // tool still counts as installation 2, because the deleted one keeps its place in the
    // numbering.
    EXPECT_EQ(column(rows, "isToolHeader"), (QStringList {"false", "true", "false"}));
    EXPECT_EQ(rows[1].toMap().value("installationIndex").toInt(), 2);
    EXPECT_EQ(converter.toolInstallationCount(), 2);
}

TEST_F(ToolSummaryTest, InchesConvertDetailedAndOperationDistances)
{
    settings.setUnitsInMM(false);
    ControllerConcerns::generator(converter).operations = {record(toolset()[0], 1, 254, 1)};
    EXPECT_EQ(converter.getDetailedToolList()[0].toMap().value("distance").toString(), "10.000 in");
    // Row 0 is the header, so row 1 holds the operation. Its expected text goes through metres:
    // 0.254 m times 39.3701 is 10.000 in at three decimals.
    EXPECT_EQ(converter.getSortedToolOperations()[1].toMap().value("distance").toString(),
        QStringLiteral("%1 in").arg(0.254 * 39.3701, 0, 'f', 3));
}

TEST_F(ToolSummaryTest, EggAndBottleMachinesNameTheirAxes)
{
    ControllerConcerns::generator(converter).operations = {record(toolset()[0], 1, 10, 1)};
    // Machines 4 and 5 turn their axes, so the XY feedrate is given in degrees under other axis
    // letters. Whether Z acceleration is shown varies independently of that, as 4 against 5 and 11
    // against 1 show.
    const struct
    {
        int machine;
        const char *label;
        bool zAccel;
        const char *unit;
    } cases[] = {{4, "AB Feedrate", false, "°/min"}, {5, "XA Feedrate", true, "°/min"},
        {11, "XY Feedrate", false, "/min"}, {1, "XY Feedrate", true, "/min"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.machine);
        // The operations stay the same through the loop; labels and units follow the saved machine
        // at the time of the call.
        rv::settings::savePlotterVersion(c.machine);
        const QVariantMap row = converter.getDetailedToolList().value(0).toMap();
        EXPECT_EQ(row.value("xyFeedrateLabel").toString(), c.label);
        EXPECT_EQ(row.value("showZAccel").toBool(), c.zAccel);
        EXPECT_TRUE(row.value("xyFeedrate").toString().endsWith(c.unit));
        // Z moves in a straight line on every machine listed, so its feedrate never carries the
        // degree sign.
        EXPECT_FALSE(row.value("zFeedrate").toString().contains("°"));
    }
    // The version is saved outside the fixture's own objects, so it is put back by hand for
    // whatever runs next.
    rv::settings::savePlotterVersion(kMachine);
}

TEST_F(ToolSummaryTest, BatchTotalsRenumberToolsAndListExistingOutputs)
{
    settings.setUnitsInMM(true);
    rv::tools::RvTool *a = toolset()[0];
    rv::tools::RvTool *b = toolset()[1];
    // first is read again after the second page is added, so addPage must return a reference that
    // survives further adding.
    PageSnapshot &first = GenProbe::addPage(converter);
    first.operations = {record(b, 1, 1000, 60)};
    first.outputFile = write("one.gcode", "G1\n");
    EXPECT_TRUE(converter.getBatchOutputFilesForUpload().isEmpty()) << "one page has no upload list";
    PageSnapshot &second = GenProbe::addPage(converter);
    // Tool b is number 2 on this page but number 1 on the first, so the page numbers cannot serve
    // for the batch.
    second.operations = {record(a, 1, 500, 30), record(b, 2, 1000, 60)};
    second.outputFile = folder.filePath("never-written.gcode");

    const QVariantList tools = converter.getBatchToolSummary();
    ASSERT_EQ(tools.size(), 2);
    // b comes first because the first page uses it first, and it is numbered 1. Its two records
    // add up to 2000 mm and 120 seconds, shown as 2.000 m and 2:00.
    EXPECT_EQ(tools[0].toMap().value("name").toString(), b->name());
    EXPECT_EQ(tools[0].toMap().value("toolNumber").toInt(), 1);
    EXPECT_EQ(tools[0].toMap().value("distance").toString(), "2.000 m");
    EXPECT_EQ(tools[0].toMap().value("estimatedTimeCompact").toString(), "2:00");
    EXPECT_TRUE(ControllerConcerns::toolSummary(converter).effectiveOperations().empty())
        << "the combined list is put away again";

    const QVariantList uploads = converter.getBatchOutputFilesForUpload();
    // Only the first page's file exists on disk. The second page is left out of the uploads but
    // still counts in the summary data below.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].toMap().value("path").toString(), first.outputFile);
    EXPECT_EQ(uploads[0].toMap().value("jobName").toString(), "batch upload — one.gcode");
    EXPECT_EQ(converter.getBatchSummaryData().size(), 2);
}

}  // namespace

namespace {

TEST_F(ToolSummaryTest, UsedToolsAreTheDistinctToolsOfTheGroupingKeys)
{
    openTwoColoursAssigned();
    EXPECT_EQ(converter.getUsedToolCount(), 2);
    // Moving one colour onto the other's tool leaves two keys but a single distinct tool.
    manager().createToolAssignment("0000FF", toolset()[0]);
    EXPECT_EQ(converter.getUsedToolCount(), 1) << "both colours on one tool";
}

}  // namespace
