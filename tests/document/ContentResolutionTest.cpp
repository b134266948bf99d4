// What pages are drawn from and kept under: the effective merge row, the
// content digest, the current SVG source, and the restore and pruning of the
// template and resolved-text stores.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "TextDocumentFixture.h"
#include "document/ContentResolution.h"
#include "document/ControllerConcerns.h"
#include "document/InputSourceStore.h"
#include "document/MergeFacts.h"
#include "document/PageSnapshot.h"

#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "text/FontNames.h"

using rv::document::ContentResolution;
using rv::document::ControllerConcerns;
using rv::document::svgConverter;

namespace {

class ContentResolutionTest : public TextDocumentFixture
{
protected:
    // Builds the smallest content that holds text: one paragraph with one run and no font family
    // set.
    static rv::text::TextContent words(const std::string &text)
    {
        rv::text::TextContent content;
        content.paragraphs.push_back({});
        content.paragraphs.back().runs.push_back({});
        content.paragraphs.back().runs.back().text = text;
        return content;
    }
};

TEST_F(ContentResolutionTest, TheEffectiveRowFollowsTheFlagsOrTheMergeSetting)
{
    // A value that no case passes as its row, so a 7 in the result can only come from this
    // setting.
    settings.setTextDataRowStart(7);
    // Bit 8 of the flags makes them override the merge setting, and bit 0 then says whether to
    // merge; with bit 8 clear the setting decides. Row -1 means no row, on the way in and out. So
    // {false, -1, 0x101} merges although the setting is off and falls back to row 7, while {false,
    // 3, 0} does not merge and drops the 3.
    struct Case
    {
        bool mergeSetting;
        int row;
        int flags;
        int expectedRow;
    } cases[] = {
        {true, -1, 0x100, -1},  // bit 8 set, bit 0 clear: no merge whatever the setting
        {false, 3, 0x101, 3},
        {false, -1, 0x101, 7},  // merging without a row takes the first data row
        {false, 3, 0, -1},
        {true, 3, 0, 3},
        {true, -1, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mergeSetting << " " << c.row << " " << c.flags);
        settings.setTextDataMergeEnabled(c.mergeSetting);
        const rv::text::ResolvedTextKey key
            = converter.contentResolution().effectiveRowSeed(2, c.row, c.flags);
        EXPECT_EQ(key.docId, 2);
        EXPECT_EQ(key.row, c.expectedRow);
    }
}

TEST_F(ContentResolutionTest, TheDigestFollowsWhatTheTextPageIsMadeOf)
{
    const QString docId = QStringLiteral("doc");
    // No document is loaded here: the digest is asked for by id alone, and an effective source can
    // be stored under that id as well.
    const QByteArray base = converter.contentDigestFor(docId);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}$").match(QString(base)).hasMatch()) << base.toStdString();
    EXPECT_EQ(converter.contentDigestFor(docId), base) << "stable while nothing changes";

    // Each change has an undo that must lead back to the base digest, so every case starts from
    // the same state. The undo values 24 and 100 are written out and have to match what the
    // fixture starts with; if those starting values change, change them here too.
    struct Change
    {
        const char *what;
        std::function<void()> apply;
        std::function<void()> undo;
    } changes[] = {
        {"paper", [&] { settings.setPaperX(settings.paperX() + 10); },
            [&] { settings.setPaperX(settings.paperX() - 10); }},
        {"margin", [&] { settings.setYMarginBottom(settings.yMarginBottom() + 3); },
            [&] { settings.setYMarginBottom(settings.yMarginBottom() - 3); }},
        {"font size", [&] { settings.setTextDefaultFontSize(31.0f); },
            [&] { settings.setTextDefaultFontSize(24.0f); }},
        {"text settings", [&] { settings.setTextWordSpacing(150); },
            [&] { settings.setTextWordSpacing(100); }},
        {"effective source",
            [&] { ControllerConcerns::inputSources(converter).setEffective(docId, "<svg/>"); },
            [&] { ControllerConcerns::inputSources(converter).clearEffective(docId); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        EXPECT_NE(converter.contentDigestFor(docId), base);
        change.undo();
        // Returning to the base value shows that the digest depends on the present values and not
        // on how many changes were made.
        EXPECT_EQ(converter.contentDigestFor(docId), base);
    }
}

TEST_F(ContentResolutionTest, ATemplateDocumentWithoutItsEffectiveSourceDrawsNothing)
{
    // The file's red line and the composed blue line differ, so the source returned tells which of
    // the two was used.
    const QString path = write("drawing.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
        "<path d=\"M10 10 L90 40\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
    const QString composed = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
        "<path d=\"M5 5 L50 25\" stroke=\"#0000ff\" fill=\"none\"/></svg>");
    // The composed text is handed in with the load and becomes the effective source, which takes
    // precedence over the file's content.
    ASSERT_TRUE(converter.loadDocumentSeeded(path, false, QStringLiteral("doc"), &composed, true, 5));
    ASSERT_EQ(ControllerConcerns::context(converter).sourceKind(), 2);
    EXPECT_EQ(QString::fromStdString(converter.getCurrentSvgSource()), composed);

    // The file is still on disk and readable. The source must come back empty all the same, with a
    // message, because drawing the original would put the unfilled template on the page.
    ControllerConcerns::inputSources(converter).clearEffective(converter.currentDocId());
    rv::test::MessageCapture capture;
    EXPECT_TRUE(converter.getCurrentSvgSource().empty());
    EXPECT_TRUE(capture.contains("has no effective source; not drawing its original"));
}

TEST_F(ContentResolutionTest, ATextDocumentsSourceIsItsPageAndItsTemplateCanBeRebuilt)
{
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Dear friend")));
    EXPECT_NE(converter.getCurrentSvgSource().find("Dear friend"), std::string::npos);

    // Loading has already filled slot 0, so it is emptied first; otherwise the check below could
    // pass without any rebuilding.
    converter.contentResolution().templates().clear();
    ASSERT_TRUE(converter.contentResolution().regenerateTemplate(0));
    // find() gives null for an empty slot, so this has to stop the test before the next line
    // dereferences it.
    ASSERT_NE(converter.contentResolution().templates().find(0), nullptr);
    EXPECT_EQ(converter.contentResolution().templates().find(0)->paragraphs.front().runs.front().text,
        "Dear friend");
}

TEST_F(ContentResolutionTest, CorruptProjectPayloadsAreSkipped)
{
    rv::test::MessageCapture capture;
    // A payload that cannot be read returns false and leaves the slot absent, rather than storing
    // an empty template.
    EXPECT_FALSE(converter.contentResolution().restoreTemplate(0, "not a template"));
    EXPECT_FALSE(converter.contentResolution().templates().contains(0));
    EXPECT_TRUE(capture.contains("corrupt template payload"));

    // Resolved text can be worked out again from its template, so a bad payload costs only a new
    // resolve and a message.
    EXPECT_FALSE(converter.contentResolution().restoreResolved(0, 2, "garbage"));
    EXPECT_FALSE(converter.contentResolution().resolvedTexts().contains({0, 2}));
    EXPECT_TRUE(capture.contains("did not restore; re-resolving on next need"));

    // A sound payload goes in under its key.
    converter.contentResolution().resolvedTexts().store({0, 2}, words("hi"), {1, "m", 2});
    // The bytes are taken before the store is cleared; after that, the entry can only be back
    // through restoreResolved().
    const std::string bytes = converter.contentResolution().resolvedTexts().serializeEntry({0, 2});
    converter.contentResolution().resolvedTexts().clear();
    EXPECT_TRUE(converter.contentResolution().restoreResolved(0, 2, QByteArray::fromStdString(bytes)));
    EXPECT_TRUE(converter.contentResolution().resolvedTexts().contains({0, 2}));
}

TEST_F(ContentResolutionTest, PruningKeepsWhatThePagesCanUse)
{
    // The return value is the number of entries removed, not the number kept.
    EXPECT_EQ(converter.contentResolution().pruneResolvedTexts(), 0) << "an empty store";

    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Dear friend")));
    settings.setTextDataMergeEnabled(true);
    // With merging on, this row decides which resolved text the only page can use.
    converter.pages().front()->mergeRowNumber = 3;
    // Removes whatever the load itself resolved, so that the count below covers the loop's entries
    // only.
    converter.contentResolution().resolvedTexts().clear();
    for (int row = 1; row <= 5; ++row)
        converter.contentResolution().resolvedTexts().store({0, row}, words("row"), {});
    // Of rows 1 to 5 in slot 0 only row 3 is on a page, so four go.
    EXPECT_EQ(converter.contentResolution().pruneResolvedTexts(), 4);
    EXPECT_EQ(converter.contentResolution().resolvedTexts().keys(),
        (std::vector<rv::text::ResolvedTextKey> {{0, 3}}));

    // The single document keeps its template; a stray slot goes.
    converter.contentResolution().templates().set(4, words("stray"));
    // Slot 0 was filled by the load and belongs to the open document; slot 4 belongs to none.
    EXPECT_EQ(converter.contentResolution().pruneTemplates(), 1);
    EXPECT_TRUE(converter.contentResolution().templates().contains(0));
}

TEST_F(ContentResolutionTest, AFileBatchKeepsEachPagesOwnSlotAndAFlowKeepsItsDocuments)
{
    ASSERT_TRUE(converter.loadDocuments(
        {write("a.txt", "First page"), write("b.txt", "Second page"), write("c.txt", "Third page")}, {}, {}));
    // In this mode a page's index is also its slot, and the expected keys below rest on that.
    ASSERT_EQ(converter.documentMode(), svgConverter::FileBatch);
    settings.setTextDataMergeEnabled(true);
    // Pages 0, 1 and 2 get rows 2, 3 and 4, a different row for each, so a mix-up of slots and
    // rows would show.
    for (int i = 0; i < 3; ++i)
        converter.pages()[std::size_t(i)]->mergeRowNumber = i + 2;
    converter.contentResolution().resolvedTexts().clear();
    for (int slot = 0; slot < 4; ++slot) {
        for (int row = 1; row <= 4; ++row)
            converter.contentResolution().resolvedTexts().store({slot, row}, words("row"), {});
    }
    // Four slots with four rows make 16 entries. Each of the three pages keeps one and slot 3 has
    // no page, so 13 go. Row 3 stays in slot 1 but goes from slots 0 and 2: the slot and the row
    // have to match together.
    EXPECT_EQ(converter.contentResolution().pruneResolvedTexts(), 13);
    EXPECT_EQ(converter.contentResolution().resolvedTexts().keys(),
        (std::vector<rv::text::ResolvedTextKey> {{0, 2}, {1, 3}, {2, 4}}));

    converter.contentResolution().templates().set(3, words("stray"));
    EXPECT_EQ(converter.contentResolution().pruneTemplates(), 1);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(converter.contentResolution().templates().contains(slot)) << slot;

    // One flowed document without a merge keeps its unmerged text only.
    settings.setTextDataMergeEnabled(false);
    // A small page and 1200 words, together with the overflow setting, make the text run on; the
    // mode check below confirms that it did.
    settings.setPaperX(100.0f);
    settings.setPaperY(70.0f);
    settings.setTextOverflow(4);
    QByteArray text;
    for (int i = 0; i < 400; ++i)
        text += "amber basil cedar ";
    ASSERT_TRUE(converter.loadDocument(write("long.txt", text)));
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowDocument);
    converter.contentResolution().resolvedTexts().clear();
    // Row -1 is the unmerged text. {0, 2} goes because merging is off, and {1, -1} because the
    // flow is a single document in slot 0, however many pages it fills.
    for (const rv::text::ResolvedTextKey key : {rv::text::ResolvedTextKey {0, -1}, {0, 2}, {1, -1}})
        converter.contentResolution().resolvedTexts().store(key, words("flow"), {});
    EXPECT_EQ(converter.contentResolution().pruneResolvedTexts(), 2);
    EXPECT_EQ(converter.contentResolution().resolvedTexts().keys(),
        (std::vector<rv::text::ResolvedTextKey> {{0, -1}}));
}

TEST_F(ContentResolutionTest, ADocumentDrawnFromItsEffectiveSourceKeepsNoTemplate)
{
    const QString path = write("note.txt", "Dear friend");
    const QString composed = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
        "<path d=\"M5 5 L50 25\" stroke=\"#0000ff\" fill=\"none\"/></svg>");
    ASSERT_TRUE(converter.loadDocumentSeeded(path, false, QStringLiteral("doc"), &composed, true, 5));
    ASSERT_EQ(ControllerConcerns::context(converter).sourceKind(), 2);
    // For a plain text document slot 0 would be kept, as in the pruning tests above. Here the page
    // is drawn from the composed source, so the template in the same slot is of no use and goes.
    converter.contentResolution().templates().set(0, words("old"));

    EXPECT_EQ(converter.contentResolution().pruneTemplates(), 1);
    EXPECT_FALSE(converter.contentResolution().templates().contains(0));
}

TEST_F(ContentResolutionTest, TheMergeKeyNamesTheSourceAndTheCsvFiles)
{
    const QString svg = write("drawing.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
        "<path d=\"M10 10 L90 40\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
    ASSERT_TRUE(converter.loadDocument(svg));
    // The key gathers what a merge check depends on, so that comparing two keys tells whether an
    // earlier result still holds. A drawing is known by its path, size and modification time and
    // has no template revision.
    svgConverter::MergePreflightKey key = converter.mergePreflightKey();
    EXPECT_EQ(key.slot, 0);
    EXPECT_FALSE(key.templateRevision);
    EXPECT_EQ(key.sourceId, svg);
    EXPECT_EQ(key.sourceSize, QFileInfo(svg).size());
    EXPECT_GE(key.sourceModifiedMs, 0);
    // -1 stands for no CSV file, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(key.csvSize, -1);

    const QString csv = write("people.csv", "Name\nAda\n");
    settings.setTextCsvFilePath(csv);
    // "Name" and "Ada" with a line end each make 5 + 4 = 9 bytes.
    EXPECT_EQ(converter.mergePreflightKey().csvSize, 9);
    // key still holds the values from before the CSV was set, so the CSV alone makes the two
    // differ.
    EXPECT_NE(converter.mergePreflightKey(), key);
    // A path that is set but leads to no file gives the same -1 as no path at all.
    settings.setTextCsvFilePath(folder.filePath("gone.csv"));
    EXPECT_EQ(converter.mergePreflightKey().csvSize, -1);

    // A text document is known by its template, an edited one by its effective source.
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Dear {{Name}}")));
    // The text lives in the template, so its revision identifies the source, and the file's path
    // and size are left out.
    key = converter.mergePreflightKey();
    EXPECT_TRUE(key.templateRevision);
    EXPECT_TRUE(key.sourceId.isEmpty());
    EXPECT_EQ(key.sourceSize, -1);
    ControllerConcerns::inputSources(converter).setEffective(converter.currentDocId(), "<svg/>");
    key = converter.mergePreflightKey();
    // The prefix and the document id take the place of a path, since an effective source is kept
    // in memory under that id.
    EXPECT_EQ(key.sourceId, "effective:" + converter.currentDocId());
    // The source set above has only 6 characters, so these 20 bytes are a digest of it and not the
    // text itself.
    EXPECT_EQ(key.effectiveHash.size(), 20);
}

TEST_F(ContentResolutionTest, RunsWithoutAFamilyTakeTheSelectedFont)
{
    // The first run names no family and the second one does, which gives one run to fill in and
    // one to leave with its own choice.
    rv::text::TextContent content = words("plain");
    content.paragraphs.front().runs.push_back({"named", std::string("HersheyScript1"), {}, false});
    rv::settings::TextRenderSettings snapshot;
    snapshot.fontSelection = "HersheySans1";

    // Works on the content in place, and needs only the settings snapshot, no converter or loaded
    // document.
    ContentResolution::resolveFontNames(content, snapshot);

    const std::vector<rv::text::TextRun> &runs = content.paragraphs.front().runs;
    // Names are compared in their internal form: the run's own family is converted as well, not
    // just the one filled in from the selection.
    EXPECT_EQ(runs[0].fontFamily, rv::text::internalFontName("HersheySans1"));
    EXPECT_EQ(runs[1].fontFamily, rv::text::internalFontName("HersheyScript1"));
    // The content's own family was empty too and takes the selected font in the same way.
    EXPECT_EQ(content.fontFamily, rv::text::internalFontName("HersheySans1"));
}

}  // namespace
