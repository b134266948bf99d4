// Reading the open document again from disk: refusals that change nothing,
// and a reload that keeps the page's identity, placement and tools.
#include <QFileInfo>
#include <QSignalSpy>

#include <array>

#include "GenerationFixture.h"
#include "OpenTestSupport.h"
#include "document/DocumentReload.h"
#include "document/KeyReconciliation.h"
#include "document/PageSnapshot.h"
#include "rvtest/QtPrinters.h"

using rv::document::DocumentReload;
using rv::document::KeyReconciliation;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// Builds a page of 100 × 50 mm whose viewBox makes one unit a millimetre. Each layer holds one
// horizontal line, at y = 5, 10, 15 and so on. Names go into the markup unescaped, so they must be
// plain text without characters special to XML.
QByteArray layeredSvg(const QStringList &layers)
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                     R"(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
                     R"(width="100mm" height="50mm" viewBox="0 0 100 50">)";
    int y = 5;
    for (const QString &layer : layers) {
        svg += QStringLiteral(R"(<g inkscape:groupmode="layer" inkscape:label="%1">)"
                              R"(<path d="M10 %2 L90 %2" stroke="#000000" fill="none"/></g>)")
                   .arg(layer)
                   .arg(y)
                   .toUtf8();
        y += 5;
    }
    return svg + "</svg>";
}

class ReloadTest : public GenerationFixture
{
protected:
    // Writes the bytes unchanged and returns the full path. An existing file of that name is
    // overwritten, which is how a test changes a document that is already open.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }
    // Finds a layer's key by its name, because the keys themselves can change over a reload. The
    // name table is indexed by number while the model's keys are text, hence the conversion. A
    // page must be open, since the active index is used unchecked; an unknown name gives an empty
    // string.
    QString keyNamed(const QString &name)
    {
        const QHash<std::int32_t, QString> names
            = KeyReconciliation::nameTable(*converter.pages()[std::size_t(converter.activeFileIndex())]);
        for (const QString &key : converter.lamodel()->keys())
            if (names.value(key.toInt()) == name)
                return key;
        return {};
    }
};

TEST_F(ReloadTest, RefusalsComeBeforeAnyChange)
{
    QSignalSpy errors(&converter, &svgConverter::loadError);
    // With no page open, the refusal says so, even though the entry itself names a page 0.
    EXPECT_FALSE(converter.documentReload().replace({{0, "x.svg", false}}).ok);
    EXPECT_EQ(errors.takeFirst().at(0).toString(), "There is no document to reload.");

    const QString path = write("art.svg", layeredSvg({"Ink"}));
    ASSERT_TRUE(converter.loadDocument(path));
    const QString docId = converter.currentDocId();
    errors.clear();

    const QString mismatch = "The documents to reload do not match the pages that are open.";
    // One page is open, so only a single entry for index 0 would match. The lists are in turn
    // empty, past the end, negative, and naming the same page twice.
    const QList<QList<DocumentReload::Entry>> bad {
        {}, {{1, path, false}}, {{-1, path, false}}, {{0, path, false}, {0, path, false}}};
    for (const auto &entries : bad) {
        const DocumentReload::Outcome outcome = converter.documentReload().replace(entries);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, mismatch);
    }
    // Each of the four refusals signals exactly once, besides returning its message in the
    // outcome.
    EXPECT_EQ(errors.count(), 4);
    errors.clear();

    // The unclosed group makes the file malformed. The document in memory must survive this with
    // its id and its single layer key.
    rv::test::writeFileBytes(path, "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>");
    converter.reloadCurrentFile();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
        "\"art.svg\" could not be reloaded from disk because it is not a valid SVG file.");
    EXPECT_EQ(converter.currentDocId(), docId);
    EXPECT_EQ(converter.lamodel()->keys().size(), 1);

    errors.clear();
    // A readable file of the wrong kind is refused as well, again with one error.
    const QString csv = write("rows.csv", "a,b\n1,2\n");
    EXPECT_FALSE(converter.documentReload().replace({{0, csv, false}}).ok);
    EXPECT_EQ(errors.count(), 1);
    // Once the file is gone, the error is the one for a missing original and the page no longer
    // offers a reload.
    QFile::remove(path);
    errors.clear();
    converter.reloadCurrentFile();
    EXPECT_EQ(errors.takeFirst().at(0).toString(), svgConverter::originalMissingMessage(path));
    EXPECT_FALSE(converter.canReloadFromDisk(0));
}

TEST_F(ReloadTest, ReloadKeepsIdentityPlacementAndToolsOfRenamedLayers)
{
    // Grouping by layer gives each layer its own key, which the tool and the skip mark below are
    // attached to.
    converter.setGroupingInt(rv::tools::RvToolAssignmentManager::Layers);
    const QString path = write("art.svg", layeredSvg({"Ink", "Wash"}));
    ASSERT_TRUE(converter.loadDocument(path));
    ASSERT_EQ(converter.lamodel()->keys().size(), 2);
    const QString inkBefore = keyNamed("Ink");
    const QString washBefore = keyNamed("Wash");
    ASSERT_FALSE(inkBefore.isEmpty());
    // Ink gets a tool and Wash a skip mark, so both kinds of per-key state have to follow their
    // layer by name.
    manager().createToolAssignment(inkBefore, toolset()[2]);
    converter.setKeySkipped(washBefore, true);

    settings.setSvgScale(2.0f);
    settings.setSvgXoffset(12.0f);
    // Called after scale and offset are set and before the reload, so that the page's snapshot and
    // the settings agree when the page is read again.
    converter.syncActivePositioningToSnapshot();
    const QString docId = converter.currentDocId();
    // This reference may not outlive the reload, so seed and context are copied out now, and the
    // page is fetched afresh afterwards.
    const PageSnapshot &before = *converter.pages().front();
    const std::int32_t seed = before.randSeed, context = before.contextId;

    // A new layer in front moves the numbers of the two others.
    rv::test::writeFileBytes(path, layeredSvg({"Extra", "Ink", "Wash"}));
    QSignalSpy errors(&converter, &svgConverter::loadError);
    const DocumentReload::Outcome outcome = converter.documentReload().replace({{0, path, false}});
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(errors.count(), 0);

    EXPECT_EQ(converter.lamodel()->keys().size(), 3);
    EXPECT_EQ(converter.currentDocId(), docId);
    EXPECT_EQ(converter.fileCount(), 1);
    const PageSnapshot &after = *converter.pages().front();
    EXPECT_EQ(after.randSeed, seed);
    EXPECT_EQ(after.contextId, context);
    EXPECT_FLOAT_EQ(settings.svgScale(), 2.0f);
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 12.0f);

    const QString inkAfter = keyNamed("Ink");
    // The key must really have changed. If Ink had kept its number, the tool would still be found
    // under it, and the next check would pass without any matching by name.
    ASSERT_NE(inkAfter, inkBefore);
    EXPECT_EQ(manager().getToolAssignment(inkAfter), toolset()[2]->uuid());
    EXPECT_TRUE(manager().isSkippedForStrategy(rv::tools::RvToolAssignmentManager::Layers, keyNamed("Wash")));
}

// Bytes a well-formed check accepts but the open refuses.
const QByteArray kNotUtf8 = "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>\xff\xfe</desc></svg>";

// The file is well-formed enough for a first check but cannot be decoded when opened. That must
// end in one message, with the pages and the grouping orders of all three strategies as they were.
TEST_F(ReloadTest, AnUnreadableFileTellsOnceAndLeavesTheGroupingOrders)
{
    const QString redBlue = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" )"
                            R"(viewBox="0 0 100 50"><path d="M10 10 H90" stroke="#ff0000" fill="none"/>)"
                            R"(<path d="M10 20 H90" stroke="#0000ff" fill="none"/></svg>)";
    const QString a = write("a.svg", redBlue.toUtf8());
    const QString b = write("b.svg", redBlue.toUtf8());
    struct Case
    {
        const char *name;
        QStringList paths;
    };
    const Case cases[] = {
        {"single file", {a}},
        {"file batch", {a, b}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew because the case before left its last file unreadable, and
        // this one has to open before it can be reloaded.
        write("a.svg", redBlue.toUtf8());
        write("b.svg", redBlue.toUtf8());
        ASSERT_TRUE(
            c.paths.size() == 1 ? converter.loadDocument(a) : converter.loadDocuments(c.paths, {}, {}));
        ASSERT_EQ(converter.fileCount(), c.paths.size());
        manager().setGroupingOrder(0, {"0000FF", "FF0000"});
        manager().setGroupingOrder(1, {"7"});
        manager().setGroupingOrder(2, {"8", "9"});
        // The orders are read back from the manager instead of being compared with the lists
        // above, so the test holds whatever form the manager keeps them in.
        const std::array orders {
            manager().getGroupingOrder(0), manager().getGroupingOrder(1), manager().getGroupingOrder(2)};

        // Only the last file is spoiled. In the batch a.svg stays readable, yet one bad page must
        // refuse the whole reload and not leave half of it done.
        rv::test::writeFileBytes(c.paths.back(), kNotUtf8);
        QSignalSpy errors(&converter, &svgConverter::loadError);
        QList<DocumentReload::Entry> entries;
        // A reload needs one entry for every open page, each with its own index; a shorter list
        // would be refused as a mismatch before any file is read.
        for (int i = 0; i < c.paths.size(); ++i)
            entries.append({i, c.paths[i], false});
        const DocumentReload::Outcome outcome = converter.documentReload().replace(entries);
        EXPECT_FALSE(outcome.ok);
        // The open could not read it: refused before anything was reloaded, with the open's reason.
        const QString reloadMessage = QStringLiteral("\"%1\" could not be reloaded from disk. Cannot open "
                                                     "file: unsupported text encoding. Please save as UTF-8.")
                                          .arg(QFileInfo(c.paths.back()).fileName());
        EXPECT_EQ(outcome.message, reloadMessage);
        ASSERT_EQ(errors.count(), 1) << "one message";
        EXPECT_EQ(errors.at(0).at(0).toString(), reloadMessage);
        EXPECT_EQ(converter.fileCount(), c.paths.size());
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(manager().getGroupingOrder(s), orders[std::size_t(s)]) << s;
    }
}

// A 72 x 72 pixel root: an inch when read as points, three quarters of one as pixels.
QByteArray pixelSvg(bool illustrator)
{
    // The two variants differ in nothing but the generator comment, so the different states
    // expected for them, 0 and 3, come from that comment alone.
    return QByteArray("<?xml version=\"1.0\"?>")
        + (illustrator ? "<!-- Generator: Adobe Illustrator 27.0 -->" : "")
        + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" viewBox=\"0 0 72 72\">"
          "<path d=\"M0 0 L72 72\" stroke=\"#000\"/></svg>";
}

TEST_F(ReloadTest, The72DpiCorrectionReloadsSingleFilesAndBatchPages)
{
    settings.setIllustratorDpiMode(0);
    const QString plain = write("plain.svg", pixelSvg(false));
    const QString illustrator = write("ai.svg", pixelSvg(true));
    const QString other = write("other.svg", layeredSvg({"Ink"}));
    struct Case
    {
        const char *name;
        QStringList paths;
        int state;
    };
    // The correction has to work in both states: 3, where the generator comment is found, and 0,
    // where a plain pixel root has none.
    const Case cases[] = {
        {"pixel root", {plain}, 0},
        {"Illustrator pixel root", {illustrator}, 3},
        {"batch page", {other, illustrator}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.paths.size() == 1 ? converter.loadDocument(c.paths[0])
                                        : converter.loadDocuments(c.paths, {}, {}));
        // The last page is made active, so in the batch the corrected page is not the first and a
        // mix-up of indexes would show.
        const int active = int(c.paths.size()) - 1;
        converter.setActiveFileIndex(active);
        ASSERT_EQ(converter.illustratorRescaleState(), c.state);
        const QString docId = converter.currentDocId();
        // In the batch this is the id of the page that is not corrected, which must survive too.
        // With a single file it is the active page's own id.
        const QString otherDocId = converter.pages().front()->docId;

        // A fatal failure inside a helper only leaves the helper; this wrapper makes it end the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(applyRescaleExpectingOneToast(converter));
        EXPECT_EQ(converter.fileCount(), c.paths.size());
        EXPECT_EQ(converter.activeFileIndex(), active);
        EXPECT_EQ(converter.currentDocId(), docId);
        EXPECT_EQ(converter.pages().front()->docId, otherDocId);
        // The request is kept on the page itself, so it belongs to this page and not to the whole
        // batch.
        EXPECT_TRUE(converter.pages()[std::size_t(active)]->illustratorRescaleRequested);

        // Applied once, it is not offered again.
        QSignalSpy toasts(&converter, &svgConverter::requestToast);
        converter.applyIllustratorRescale();
        EXPECT_EQ(toasts.count(), 0);
    }
}

TEST_F(ReloadTest, The72DpiCorrectionDoesNothingWhereItIsNotAvailable)
{
    const QByteArray noSize
        = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L72 72\" stroke=\"#000\"/></svg>";
    struct Case
    {
        const char *name;
        QByteArray svg;
        int state;
    };
    // A size in millimetres is already physical and gives state 1. A root with neither width and
    // height nor a viewBox gives state 2. Neither leaves anything to correct.
    const Case cases[] = {
        {"millimetre root", layeredSvg({"Ink"}), 1},
        {"no usable root size", noSize, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(converter.loadDocument(write("art.svg", c.svg)));
        ASSERT_EQ(converter.illustratorRescaleState(), c.state);
        const float width = converter.loadedFileWidth();
        QSignalSpy toasts(&converter, &svgConverter::requestToast);
        converter.applyIllustratorRescale();
        EXPECT_EQ(toasts.count(), 0);
        EXPECT_EQ(converter.illustratorRescaleState(), c.state);
        // Compared exactly, without a tolerance: a refused correction must not touch the width at
        // all, and so may not even recompute it to a nearby value.
        EXPECT_EQ(converter.loadedFileWidth(), width);
    }
}

}  // namespace
