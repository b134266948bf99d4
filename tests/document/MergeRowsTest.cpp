// Merge rows and page counts from the user's row range and the preflight
// facts, and the members of the controller's QML interface that answer
// from its own state.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MergeProbe.h"

#include "document/BlockingRules.h"
#include "document/SessionCache.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"

using rv::document::DocumentKinds;
using rv::document::PageSnapshot;
using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

// Tests the row arithmetic without a preflight: facts are planted through MergeProbe, and the
// converter's answers are checked against the range in the settings. Merging is on at the start of
// each test.
class MergeRowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        converter.setSettings(&settings);
        settings.setTextDataMergeEnabled(true);
        // The tests don't create this file. It stands for a selected CSV, while row counts come
        // from the planted facts.
        settings.setTextCsvFilePath(QStringLiteral("/tmp/rows.csv"));
    }
    // Runs before the fixture's members are destroyed, so the converter still exists when the
    // session cache shuts down.
    void TearDown() override { SessionCache::shutdown(); }

    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    // Declared last and so destroyed first, while the grouping and the settings it was given still
    // exist.
    svgConverter converter {&live};
};

// One line of the table below: facts, range and mode go in, the rest is expected. An unused first
// and last row of 0 means that no row is left over.
struct RowCase
{
    const char *name;
    MergeProbe::Facts facts;
    int start, end;
    svgConverter::DocumentMode mode;
    int documents;
    bool capped, limitedByCsv;
    int unusedFirst, unusedLast;
    bool fatal;
};

TEST_F(MergeRowsTest, RowRangesCountIntoDocuments)
{
    using M = svgConverter;
    // A document takes offset + 1 rows. With offset 1, rows 1 to 7 fill three documents and leave
    // row 7 unused; a range to 20 over a CSV of seven rows gives the same, but limited by the CSV.
    // With offset 2, a document starting at row 5 ends on row 7 and fits, while one starting at 6
    // would need row 8 and is fatal.
    const RowCase cases[] = {
        {"no fields: one document whatever the range", {false, 0, 0}, 5, 7, M::SingleFile, 1, false, false, 0,
            0, false},
        {"no fields, a CSV of four rows", {false, 4, 0}, 1, 4, M::SingleFile, 1, false, false, 0, 0, false},
        {"two rows each, one left over", {true, 10, 1}, 1, 7, M::SingleFile, 3, false, false, 7, 7, false},
        {"1000 rows capped at 250", {true, 1000, 0}, 1, 1000, M::SingleFile, 250, true, false, 0, 0, false},
        {"range past a short CSV", {true, 7, 1}, 1, 20, M::SingleFile, 3, false, true, 7, 7, false},
        {"first document reads past the CSV", {true, 7, 2}, 6, 7, M::SingleFile, 1, false, false, 0, 0, true},
        {"first document ends on the last row", {true, 7, 2}, 5, 7, M::SingleFile, 1, false, false, 0, 0,
            false},
        {"start 0 counts as 1", {true, 10, 0}, 0, 3, M::SingleFile, 3, false, false, 0, 0, false},
        {"end before start counts as start", {true, 10, 0}, 4, 2, M::SingleFile, 1, false, false, 0, 0,
            false},
        {"file batch: one row per file", {true, 10, 0}, 1, 8, M::FileBatch, 1, false, false, 0, 0, false},
        {"start beyond the CSV", {true, 5, 0}, 9, 12, M::SingleFile, 1, true, false, 0, 0, true},
        {"missing column", {true, 5, 0, true, {QStringLiteral("city")}}, 1, 3, M::SingleFile, 1, true, false,
            0, 0, true},
        {"invalid CSV", {true, 5, 0, false}, 1, 3, M::SingleFile, 1, true, false, 0, 0, true},
        {"empty CSV", {true, 0, 0}, 1, 3, M::SingleFile, 1, true, false, 0, 0, true},
    };
    // A fatal range counts one document of the rows asked for: "capped".
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The converter is shared by the cases, so each one sets facts, mode and both ends of the
        // range and inherits nothing from the case before.
        MergeProbe::setFacts(converter, c.facts);
        MergeProbe::setMode(converter, c.mode);
        settings.setTextDataRowStart(c.start);
        settings.setTextDataRowEnd(c.end);

        EXPECT_EQ(converter.mergeDocumentCount(), c.documents);
        // Fatal doesn't imply capped: rows 6 to 7 at three rows a document ask for one document
        // and get one, whereas rows 9 to 12 at one row each ask for four.
        EXPECT_EQ(converter.mergeDocumentCountCapped(), c.capped);
        EXPECT_EQ(converter.mergeDocumentCountLimitedByCsv(), c.limitedByCsv);
        EXPECT_EQ(converter.mergeUnusedRowFirst(), c.unusedFirst);
        EXPECT_EQ(converter.mergeUnusedRowLast(), c.unusedLast);
        EXPECT_EQ(converter.mergeRows().rangeFatal(), c.fatal);
        EXPECT_EQ(converter.hasFatalMergeError(), c.fatal);
    }
}

TEST_F(MergeRowsTest, NothingCountsWithMergeOffOrBeforeAPreflight)
{
    settings.setTextDataRowStart(1);
    settings.setTextDataRowEnd(10);
    EXPECT_FALSE(converter.mergeRows().rangeFatal()) << "no preflight has run";
    EXPECT_FALSE(converter.mergeRows().mergesNoFields());

    // These facts, a CSV without rows, are fatal in the table above. With merging off they must
    // not count.
    MergeProbe::setFacts(converter, {true, 0, 0});
    settings.setTextDataMergeEnabled(false);
    EXPECT_EQ(converter.mergeDocumentCount(), 0);
    EXPECT_FALSE(converter.mergeRows().rangeFatal());
    EXPECT_EQ(converter.mergeUnusedRowFirst(), 0);

    settings.setTextDataMergeEnabled(true);
    // Ten rows for the range 1 to 10 rule out a range error, so the blocked signature alone makes
    // the next check true.
    MergeProbe::setFacts(converter, {true, 10, 0});
    MergeProbe::preflight(converter).signatureBlocked = true;
    EXPECT_TRUE(converter.hasFatalMergeError()) << "a blocked signature is fatal too";
    EXPECT_FALSE(converter.mergeRows().rangeFatal());
}

// clampRange() changes its two arguments in place. The upper end is bounded by the CSV and by 250
// documents, so three rows per document allow 250 * 3 = 750 rows.
TEST_F(MergeRowsTest, ClampingBoundsTheRangeByTheCsv)
{
    struct Case
    {
        const char *name;
        MergeProbe::Facts facts;
        int start, end, wantStart, wantEnd;
    };
    // A fatal range shrinks to its first row: 6 to 7 becomes 6 to 6. A start below 1 is raised to
    // 1 and an end before the start is raised to the start, so 0 to -4 becomes 1 to 1.
    const Case cases[] = {
        {"cut to the CSV", {true, 7, 0}, 2, 20, 2, 7},
        {"cut to 250 documents", {true, 1000, 0}, 1, 100000, 1, 250},
        {"three rows per document: 750 rows", {true, 1000, 2}, 1, 100000, 1, 750},
        {"fatal: a single row", {true, 7, 2}, 6, 7, 6, 6},
        {"no fields: cut to the CSV too", {false, 7, 0}, 3, 30, 3, 7},
        {"start 0 and an end before it", {true, 9, 0}, 0, -4, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MergeProbe::setFacts(converter, c.facts);
        settings.setTextDataRowStart(c.start);
        settings.setTextDataRowEnd(c.end);
        // Copies, because the call writes to them and the case is const.
        int start = c.start;
        int end = c.end;
        converter.mergeRows().clampRange(start, end);
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
    }
}

TEST_F(MergeRowsTest, PayloadRangeCoversEveryDataRowOfTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("payload.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three records on four lines after the header, as the quoted city contains a line break.
    // Counting lines would give an end of 4 instead of 3.
    file.write("name,city\nAda,\"Lon\ndon\"\nBob,Rome\nCy,Oslo\n");
    // Closing writes out the buffered bytes before the converter reads the file by its path.
    file.close();
    // A range that differs from the expected 1 to 3 at both ends, so the call must write both.
    settings.setTextDataRowStart(4);
    settings.setTextDataRowEnd(9);

    // Given as a file URL here and as a plain path below.
    converter.applyPayloadRowRange(QStringLiteral("file://") + path);
    EXPECT_EQ(settings.textDataRowStart(), 1);
    EXPECT_EQ(settings.textDataRowEnd(), 3) << "the quoted line break stays in its record";

    // Puts the end back to 9, since the call above left 3 and an untouched value couldn't be told
    // from a rewritten one.
    settings.setTextDataRowEnd(9);
    converter.applyPayloadRowRange(folder.filePath(QStringLiteral("missing.csv")));
    EXPECT_EQ(settings.textDataRowEnd(), 9) << "an unreadable payload leaves the range alone";
}

TEST_F(MergeRowsTest, RenderSeedIsDrawnOnceAndProjectQueriesFollowTheSettings)
{
    converter.mergeRows().ensureSeedBase();
    const std::int32_t seed = converter.mergeRows().seedBase();
    EXPECT_GE(seed, 2);
    // A second call must keep the seed, or the same project would render differently from one call
    // to the next.
    converter.mergeRows().ensureSeedBase();
    EXPECT_EQ(converter.mergeRows().seedBase(), seed);

    EXPECT_FALSE(converter.projectNeedsTextRerender()) << "no text";
    MergeProbe::setDocumentText(converter, svgConverter::SvgWithText);
    EXPECT_TRUE(converter.projectNeedsTextRerender()) << "merge on";
    settings.setTextDataMergeEnabled(false);
    EXPECT_FALSE(converter.projectNeedsTextRerender());
    MergeProbe::setDocumentText(converter, svgConverter::TextDocument);
    // Merging is still off here, so the answer comes from the text document and its overflow
    // setting.
    settings.setTextOverflow(4);
    EXPECT_TRUE(converter.projectNeedsTextRerender()) << "a text document on several pages";
}

TEST_F(MergeRowsTest, InterfaceAnswersFromTheControllersOwnState)
{
    EXPECT_EQ(svgConverter::groupingIntToString(7), "Colors");
    EXPECT_EQ(svgConverter::groupingIntToString(1), "Layers");
    EXPECT_EQ(svgConverter::groupingIntToString(2), "Groups");
    EXPECT_EQ(svgConverter::rotationToString(1), QString::fromUtf8("270°"));
    EXPECT_EQ(svgConverter::rotationToString(3), QString::fromUtf8("90°"));
    EXPECT_EQ(svgConverter::rotationToString(5), QString::fromUtf8("0°"));

    // The name is what follows the last slash, so a path ending in a slash gives an empty one.
    const std::pair<const char *, const char *> names[]
        = {{"/tmp/out/job.gcode", "job.gcode"}, {"job.gcode", "job.gcode"}, {"/tmp/out/", ""}};
    for (const auto &[path, name] : names) {
        MergeProbe::setOutputFile(converter, QString::fromUtf8(path));
        EXPECT_EQ(converter.outputFileName(), QString::fromUtf8(name)) << path;
    }

    EXPECT_EQ(converter.maxMergeDocuments(), 250);
    // The largest range is 250 documents times the rows each one reads: 250 with no offset, and
    // 750 with offset 2, which makes three rows.
    EXPECT_EQ(converter.maxMergeRangeRows(), 250);
    MergeProbe::setFacts(converter, {true, 10, 2});
    EXPECT_EQ(converter.maxMergeRangeRows(), 750);

    // Without a stored error the general message is given.
    EXPECT_EQ(converter.preflightCsvErrorMessage(), "Data merge error: CSV file could not be loaded");
    // The outer spaces must be trimmed from the message, and the summary stops after its first
    // sentence.
    MergeProbe::preflight(converter).csvError = QStringLiteral("  Row 3 has 4 cells. Expected 3.  ");
    EXPECT_EQ(converter.preflightCsvErrorMessage(), "Row 3 has 4 cells. Expected 3.");
    EXPECT_EQ(converter.preflightCsvErrorSummary(), "Row 3 has 4 cells.");

    EXPECT_EQ(converter.displayRow(), 1) << "no active page";
    // Row 7 at index 0 keeps two answers apart: displayRow() gives the CSV row and currentPage()
    // the index plus one.
    MergeProbe::addPage(converter, 7, PageSnapshot::Active);
    MergeProbe::addPage(converter, -1, PageSnapshot::Empty);
    MergeProbe::setActive(converter, 0);
    EXPECT_EQ(converter.displayRow(), 7);
    EXPECT_EQ(converter.currentPage(), 1);
    MergeProbe::setActive(converter, 1);
    EXPECT_EQ(converter.displayRow(), 1) << "a page without a row";
    // Leaves no page active before teardown, as the planted pages hold just a row and a state.
    MergeProbe::setActive(converter, -1);
}

// The setters differ on purpose for their callers: setGroupingInt() is silent for an equal value,
// while setGroup() signals even then.
TEST_F(MergeRowsTest, GroupingWritesSignalAsTheInterfaceExpects)
{
    QSignalSpy group(&converter, &svgConverter::groupChanged);
    QSignalSpy groupingInt(&converter, &svgConverter::groupingIntChanged);
    QSignalSpy model(&converter, &svgConverter::activeCollectionModelChanged);

    converter.setGroupingInt(converter.groupingInt());
    // One sum covers the three signals, as sizes can't cancel each other out.
    EXPECT_EQ(group.size() + groupingInt.size() + model.size(), 0) << "an unchanged value emits nothing";

    converter.setGroup(converter.group());
    EXPECT_EQ(group.size(), 1) << "writing group always tells";

    converter.setGroupingInt(rv::tools::RvToolAssignmentManager::Layers);
    EXPECT_EQ(groupingInt.size(), 1);
    EXPECT_EQ(model.size(), 1);
    // The choice has to reach the renderer as well as the interface, which switches to the layer
    // model.
    EXPECT_EQ(live.renderGroup(), 1u);
    EXPECT_EQ(converter.activeCollectionModel(), converter.lamodel());
}

// The hash tells a snapshot which CSV it depends on, and a document without fields depends on
// none.
TEST_F(MergeRowsTest, CsvHashForSnapshotIsEmptyWhileTheDocumentMergesNoFields)
{
    MergeProbe::setFacts(converter, {true, 5, 0});
    MergeProbe::preflight(converter).csvHash = "0badcafe";
    EXPECT_EQ(converter.csvHashForSnapshot(), "0badcafe");
    // setFacts() leaves the stored hash in place, so the empty result comes from the missing
    // fields and not from a cleared hash.
    MergeProbe::setFacts(converter, {false, 5, 0});
    EXPECT_TRUE(converter.csvHashForSnapshot().isEmpty());
}

// With offset 2 a document reads three rows: starting at 5 it ends on row 7, the last one of the
// CSV.
TEST_F(MergeRowsTest, AFatalRangeBlocksGenerationAndHidesMergedContent)
{
    MergeProbe::setHasContent(converter, true);
    MergeProbe::setFacts(converter, {true, 7, 2});
    settings.setTextDataRowStart(5);
    settings.setTextDataRowEnd(7);
    EXPECT_TRUE(converter.canGenerate());

    // Moving the start to 6 would need row 8, so the same document is now blocked. That
    // canGenerate() was true just before shows that the range is the cause.
    settings.setTextDataRowStart(6);
    EXPECT_EQ(converter.blockingRules().current().kind, DocumentKinds::MergeData);
    EXPECT_FALSE(converter.blockingErrorMessage().isEmpty());
    EXPECT_TRUE(converter.hasPlottableContent()) << "the unmerged view still has content";
    // The preview switches the view to merged content, which a fatal range can't supply; the
    // unmerged view above didn't need the CSV.
    settings.setTextPreviewMerge(true);
    EXPECT_FALSE(converter.hasPlottableContent());
}

}  // namespace
