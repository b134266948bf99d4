// Blocking errors, warnings, batch file-name suffixes, the media-size text
// and the resource copies of the document controller.
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "GenerationFixture.h"
#include "document/BlockingRules.h"
#include "document/ControllerConcerns.h"
#include "document/FontSelection.h"
#include "document/OutputNaming.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/RefusingFolder.h"

using rv::document::ControllerConcerns;
using rv::document::DocumentKinds;
using rv::document::FontSelection;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// Builds merge batches from nothing but row numbers. The pages hold no drawing, which is enough
// for naming since suffixes depend on mode, position and row.
class NamingTest : public GenerationFixture
{
protected:
    void addMergePages(const std::vector<int> &rows)
    {
        // Pages are added to those already there, so calling this twice gives one longer batch.
        for (int row : rows)
            GenProbe::addPage(converter).mergeRowNumber = row;
        GenProbe::setMode(converter, svgConverter::MergeBatch);
    }
};

// The errors pile up and earlier ones mostly stay set, so each new answer shows which kind is
// checked first: an unavailable font, then a stored merge error with data at fault, then a
// signature problem.
TEST_F(NamingTest, TheFirstBlockingMatchWins)
{
    auto &guard = GenProbe::guard(converter);
    auto &preflight = GenProbe::preflight(converter);
    EXPECT_TRUE(converter.canGenerate());
    EXPECT_EQ(converter.blockingErrorKind(), "None");

    guard.mergeErrorStored = true;
    // The stored flag alone blocks generation, even while there is no message to show.
    EXPECT_EQ(converter.blockingErrorKind(), "MergeData");
    EXPECT_TRUE(converter.blockingErrorMessage().isEmpty());
    guard.mergeErrorIsSignature = true;
    EXPECT_TRUE(converter.blockingErrorIsSignature());

    preflight.hasRun = true;
    preflight.signatureBlocked = true;
    preflight.signatureMessage = QString(70, 'x') + "; second item";
    EXPECT_EQ(converter.blockingErrorKind(), "Signature");
    // The text is cut at the semicolon and then clipped to 63 characters: 62 of the 70 x and the
    // ellipsis.
    EXPECT_EQ(converter.blockingErrorMessage(), QString(62, 'x') + QChar(0x2026));

    // The preflight's signature block is still set. Once the stored error is no longer a signature
    // one, it takes precedence over that block.
    guard.mergeErrorIsSignature = false;
    guard.mergeErrorMessage = "merge failed: CSV has 0 rows";
    EXPECT_EQ(converter.blockingErrorKind(), "MergeData");
    EXPECT_EQ(converter.blockingErrorMessage(), "merge failed: CSV has 0 rows");

    // Neither the merge error nor the signature block has been cleared, so this shows that the
    // font outranks both.
    converter.fonts().setUnavailable(FontSelection::UnavailableFont {"Brushline", DocumentKinds::Project});
    EXPECT_EQ(converter.blockingErrorKind(), "Font");
    EXPECT_EQ(converter.blockingErrorMessage(), "Project font not available: Brushline");
    EXPECT_FALSE(converter.canGenerate());
}

TEST_F(NamingTest, FontMessagesKeepToSixtyThreeCharacters)
{
    struct Case
    {
        int origin;
        QString name;
        QString expected;
    };
    const QString longName(80, 'F');
    // The origin picks the wording in front of the name, and an origin without wording, such as 7,
    // leaves the bare name. In the last case the prefix takes 28 characters, so 34 of the name and
    // the ellipsis fill the 63.
    const Case cases[] = {
        {0, "Quill", "Font not available: Quill"},
        {2, "Quill", "Requested font not installed: Quill"},
        {7, "Quill", "Quill"},
        {1, longName, "Project font not available: " + QString(34, 'F') + QChar(0x2026)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.origin);
        converter.fonts().setUnavailable(FontSelection::UnavailableFont {c.name, c.origin});
        EXPECT_EQ(converter.blockingRules().fontMessage(), c.expected);
        EXPECT_LE(converter.blockingRules().fontMessage().size(), 63);
    }
}

// Walks through the choice of message: a CSV that is not valid comes first, then a missing column,
// and the row count is what remains when neither applies.
TEST_F(NamingTest, MergeMessagesSayWhatTheCsvLacks)
{
    auto &preflight = GenProbe::preflight(converter);
    EXPECT_EQ(converter.blockingRules().mergeMessage(),
        "merge failed: No usable CSV for a document with merge fields");
    // Only the path is set and no file is written. The message is built from the preflight values
    // that the test fills in by hand.
    settings.setTextCsvFilePath(folder.filePath("rows.csv"));
    preflight.csvValid = true;
    preflight.csvRowCount = 3;
    EXPECT_EQ(converter.blockingRules().mergeMessage(), "merge failed: CSV has 3 rows");
    preflight.missingFields = {"a_rather_long_field_name_that_goes_on_and_on", "second"};
    // Only the first missing field is named. The fixed wording takes 44 characters, so 18 of the
    // name and the ellipsis reach the limit of 63.
    EXPECT_EQ(converter.blockingRules().mergeMessage(),
        "merge failed: CSV missing column for field: a_rather_long_fiel" + QString(QChar(0x2026)));
    // The missing fields are still listed, but an invalid CSV hides them, as its columns mean
    // nothing.
    preflight.csvValid = false;
    EXPECT_EQ(converter.blockingRules().mergeMessage(),
        "merge failed: No usable CSV for a document with merge fields");
    // A specific CSV error replaces the general sentence.
    preflight.csvError = "CSV file can't be read";
    EXPECT_EQ(converter.blockingRules().mergeMessage(), "merge failed: CSV file can't be read");
}

TEST_F(NamingTest, WarningsNameTheUnrenderedElements)
{
    // In this set 0 stands for text and 1 for bitmaps. One kind alone is worded for "This SVG",
    // while both together give a single combined message and not two.
    QSet<int> &warnings = GenProbe::warnings(converter);
    EXPECT_TRUE(converter.warningMessages().isEmpty());
    warnings = {0};
    EXPECT_EQ(converter.warningMessages(), QStringList {"This SVG contains un-rendered text elements"});
    warnings = {1};
    EXPECT_EQ(converter.warningMessages(), QStringList {"This SVG contains un-rendered bitmap elements"});
    warnings = {0, 1};
    EXPECT_EQ(
        converter.warningMessages(), QStringList {"Document contains un-rendered text and bitmap elements"});
}

TEST_F(NamingTest, MergeBatchSuffixesFollowTheNamingMode)
{
    // Each data row tries one hazard for file names. Row numbers count records and not lines: the
    // quoted line break in row 2 spans two lines, yet the next record is row 3.
    write("rows.csv",
        "name,city\n"
        "A/B,x\n"
        "\"line\nbreak\",x\n"
        "..-hidden,x\n"
        "Ünïcødé 名前,x\n"
        "a:b*c?d<e>f|g\\h,x\n"
        ",x\n"
        "$(rm -rf ~);`x`,x\n"
            + QByteArray(100, 'z')
            + ",x\n"
              "\"\t\",x\n");
    settings.setTextCsvFilePath(folder.filePath("rows.csv"));
    // Row 6 has an empty name and row 12 lies past the nine rows of the file, so the fallbacks are
    // reached through real pages as well.
    addMergePages({1, 6, 12});

    settings.setMergeBatchNamingMode(2);
    EXPECT_EQ(converter.batchPageSuffix(0), "_A_B");
    // An empty name falls back to the row number, so the file still gets a suffix of its own.
    EXPECT_EQ(converter.batchPageSuffix(1), "_row6");
    // A page index past the end has the row number -1, and that number goes into the fallback.
    EXPECT_EQ(converter.batchPageSuffix(5), "_row-1") << "outside the list";

    struct Case
    {
        int row;
        QString tag;
    };
    // Separators, control characters and shell characters each become an underscore, leading dots
    // and dashes are dropped, and other scripts stay as they are. Row 8 shows the limit of 64
    // characters. Row 9 holds just a tab, which counts as a value and so gives "_" and not the row
    // number.
    const Case tags[] = {
        {1, "A_B"},
        {2, "line_break"},
        {3, "hidden"},
        {4, "Ünïcødé 名前"},
        {5, "a_b_c_d_e_f_g_h"},
        {6, "row6"},
        {7, "__rm -rf ____x_"},
        {8, QString(64, 'z')},
        {9, "_"},
    };
    for (const Case &c : tags) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ControllerConcerns::outputNaming(converter).rowNameTag(c.row), c.tag);
    }

    settings.setMergeBatchNamingMode(0);
    // Mode 0 counts pages from one, so index 2 gives 3.
    EXPECT_EQ(converter.batchPageSuffix(2), "_3");
    settings.setMergeBatchNamingMode(1);
    // Mode 1 uses the page's merge row, which is 12 for the same page.
    EXPECT_EQ(converter.batchPageSuffix(2), "_12");
    settings.setMergeBatchNamingMode(9);
    // An unknown mode adds nothing after the underscore.
    EXPECT_EQ(converter.batchPageSuffix(2), "_");
}

TEST_F(NamingTest, SinglePagesAndFileBatchesHaveNoSuffix)
{
    addMergePages({4});
    EXPECT_EQ(converter.batchPageSuffix(0), "") << "a merge batch of one page";
    // This adds a second page to the first, and the mode is then changed, so the missing suffix
    // comes from the file batch and not from a page count of one.
    addMergePages({5});
    GenProbe::setMode(converter, svgConverter::FileBatch);
    EXPECT_EQ(converter.batchPageSuffix(1), "");
    GenProbe::setMode(converter, svgConverter::FlowDocument);
    // Flow pages are numbered even though the same pages had no suffix as a file batch. The p
    // keeps them apart from merge names.
    EXPECT_EQ(converter.batchPageSuffix(0), "_p1");
    EXPECT_EQ(converter.batchPageSuffix(1), "_p2");
}

TEST_F(NamingTest, ExportSuffixesAndMediaSizes)
{
    EXPECT_EQ(svgConverter::exportFileSuffix("gcode"), ".gcode");
    // "plob" is a special case whose files are SVG, so the kind moves into the name. The match
    // respects case: "PLOB" is treated like any other extension.
    EXPECT_EQ(svgConverter::exportFileSuffix("plob"), "_plob.svg");
    EXPECT_EQ(svgConverter::exportFileSuffix("PLOB"), ".PLOB");

    // Both sides are 0.05 mm off Letter, 215.9 × 279.4 mm, so the name is found with some
    // tolerance and not by equality.
    settings.setPaperX(215.95f);
    settings.setPaperY(279.35f);
    EXPECT_EQ(converter.formatMediaSize(), "ANSI A (Letter) - 8.5 × 11\"");

    // This second converter gets settings and nothing more. It finds no paper name and describes
    // the size by its numbers and orientation instead.
    rv::renderer::BezierGrouping otherLive;
    svgConverter bare(&otherLive);
    bare.setSettings(&settings);
    EXPECT_EQ(bare.formatMediaSize(), "8.5 × 11.0\" (Portrait)");
    settings.setUnitsInMM(true);
    settings.setPaperX(300.0f);
    settings.setPaperY(200.0f);
    EXPECT_EQ(bare.formatMediaSize(), "300.0 × 200.0 mm (Landscape)");
    // The machine kind is saved globally and not in the settings object, yet the next call already
    // follows it. On this machine both sizes are shown in degrees, without decimals or
    // orientation.
    rv::settings::savePlotterVersion(rv::settings::Machine::Ovoline);
    EXPECT_EQ(bare.formatMediaSize(), "300 × 200°");
}

TEST_F(NamingTest, PagesWithoutShapesAreCounted)
{
    PageSnapshot &parked = GenProbe::addPage(converter);
    parked.state = PageSnapshot::Parked;
    PageSnapshot &blank = GenProbe::addPage(converter);
    blank.state = PageSnapshot::Active;
    blank.mergeRowNumber = 9;
    // Whether a parked page has shapes is not looked up; it counts as having content, so asking
    // never triggers a load.
    EXPECT_TRUE(converter.pageHasContent(0)) << "a parked page is not loaded to answer";
    EXPECT_FALSE(converter.pageHasContent(1));
    EXPECT_FALSE(converter.pageHasContent(2));
    // Index 2 above has no content either, but it is not a page, so only the blank active page is
    // counted.
    EXPECT_EQ(converter.emptyPageCount(), 1);
    EXPECT_EQ(converter.snapshotMergeRowNumber(1), 9);
    EXPECT_EQ(converter.snapshotMergeRowNumber(-1), -1);
}

TEST_F(NamingTest, ResourceCopiesReplaceTheTargetOnlyWhenComplete)
{
    const QString source = write("source.txt", "new content");
    // The test does not create the "out" folder, so the copy has to make it.
    const QString target = folder.filePath("out/copy.txt");
    EXPECT_TRUE(svgConverter::copyResourceToFile(source, QUrl::fromLocalFile(target).toString()));
    EXPECT_EQ(rv::test::readFileBytes(target), "new content");
    EXPECT_TRUE(svgConverter::fileExists(QUrl::fromLocalFile(target).toString()));
    EXPECT_TRUE(svgConverter::fileExists(target));

    // The source is missing, so the copy fails. The earlier target must survive, which rules out
    // emptying it before the source has been read.
    EXPECT_FALSE(svgConverter::copyResourceToFile(folder.filePath("absent.txt"), target));
    EXPECT_EQ(rv::test::readFileBytes(target), "new content");

    rv::test::RefusingFolder full(folder.filePath("full"));
    // A folder that refuses writes can't be set up on every system, so the remaining checks are
    // skipped where it is not available.
    if (!full.isReady())
        GTEST_SKIP() << full.skipReason().toStdString();
    const QString kept = full.path() + "/kept.txt";
    // The file has to be written before the folder starts to refuse, or there would be nothing to
    // preserve.
    rv::test::writeFileBytes(kept, "the good file");
    ASSERT_TRUE(full.refuse(rv::test::RefusingFolder::Refusal::Full));
    EXPECT_FALSE(svgConverter::copyResourceToFile(source, kept));
    EXPECT_EQ(rv::test::readFileBytes(kept), "the good file");

    const QString extracted = svgConverter::extractResourceToFile(source);
    // The extracted file keeps the name of its source, and only the folder is left open.
    EXPECT_TRUE(extracted.endsWith("/source.txt"));
    EXPECT_EQ(rv::test::readFileBytes(extracted), "new content");
}

}  // namespace
