// Switching the active page of a store of real SVG pages: the outgoing page
// goes to its cache file, the incoming one comes back identical, a lost
// cache file is rendered again, and the slots that set up pages.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

#include "OpenTestSupport.h"
#include "PageStoreSupport.h"
#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/ControllerConcerns.h"
#include "document/PageSwitch.h"
#include "document/SessionCache.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"

using rv::document::ArtworkPlacement;
using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;
using rv::document::removeTree;
using rv::document::SnapshotCache;
using rv::document::svgConverter;

namespace {

// The file's inode number, or 0 when stat fails. A file replaced by a new one gets another number,
// so an unchanged number shows that it was left alone. Two failed calls also compare equal, which
// is why the bytes are compared as well.
ino_t inode(const QString &file)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
}

// Compares the vertices byte for byte, which is stricter than comparing floats: 0.0 and -0.0 count
// as different. The sizes come first so that memcmp cannot read past the shorter list, and empty
// lists skip it because data() may then be null.
bool sameCurves(
    const std::vector<rv::renderer::CurveVertex> &a, const std::vector<rv::renderer::CurveVertex> &b)
{
    return a.size() == b.size()
        && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(rv::renderer::CurveVertex)) == 0);
}

// What the controller shows of its active page.
struct Shown
{
    std::vector<rv::renderer::CurveVertex> curves;
    QStringList colours;
    QString loaded, output;
    float width = 0, height = 0, scale = 0, x = 0, y = 0;
    int rotation = 0;
    ArtworkPlacement::Box bounds;
};

// Builds a store of pages from drawings, and takes copies of what is shown so that the state
// before a switch can be compared with the state after it.
class PageSwitchTest : public OpenDocumentFixture
{
protected:
    // One page per drawing; page 0 shown, the others parked.
    void buildStore(const QList<QByteArray> &drawings)
    {
        // The files are named page0.svg, page1.svg and so on by index, and tests rely on that when
        // they check the loaded and output paths after a switch.
        QStringList paths;
        for (int i = 0; i < drawings.size(); ++i)
            paths << write(QStringLiteral("page%1.svg").arg(i), drawings[i]);
        buildPageStore(converter, paths);
    }

    // Gathers the state from the live geometry, the colour model, the controller and the settings.
    // The values are copied, so later switches do not alter them. The list fills Shown by
    // position, so a field added or moved there must be added or moved here too.
    Shown shown() const
    {
        return {live.curves, converter.camodel()->keys(), converter.loadedFileString(),
            converter.outputFile(), converter.loadedFileWidth(), converter.loadedFileHeight(),
            settings.svgScale(), settings.svgXoffset(), settings.svgYoffset(), settings.svgRotation(),
            ControllerConcerns::artworkPlacement(converter).artworkBounds()};
    }

    // Floats are compared exactly, not with EXPECT_FLOAT_EQ: a page that was parked and read back
    // must not have picked up any rounding.
    static void expectSame(const Shown &a, const Shown &b)
    {
        EXPECT_TRUE(sameCurves(a.curves, b.curves)) << a.curves.size() << " vs " << b.curves.size();
        EXPECT_EQ(a.colours, b.colours);
        EXPECT_EQ(a.loaded, b.loaded);
        EXPECT_EQ(a.output, b.output);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.scale, b.scale);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.rotation, b.rotation);
        EXPECT_EQ(a.bounds.left, b.bounds.left);
        EXPECT_EQ(a.bounds.top, b.bounds.top);
    }

    // Looks the page up afresh on each call. After an insertion in front, the same index names
    // another page: what was page(0) is then page(1).
    const PageSnapshot &page(int i) const { return *converter.pages()[std::size_t(i)]; }

    // Counts the live geometry as one and adds each page whose grouping still has curves. The
    // result is 1 when only the shown page holds geometry; an outgoing page that kept its curves
    // in memory would make it 2.
    int pagesHoldingGeometry() const
    {
        int n = live.curves.empty() ? 0 : 1;
        for (const auto &p : converter.pages())
            n += p->grouping && !p->grouping->curves.empty() ? 1 : 0;
        return n;
    }

    // Sizes and colours differ from page to page, so a page shown in place of another is caught by
    // its width, height or colour key.
    QList<QByteArray> threeDrawings() const
    {
        return {
            svgDrawing(100, 50, "#ff0000"), svgDrawing(80, 120, "#00ff00"), svgDrawing(60, 60, "#0000ff")};
    }
};

// Page 0 leaves with a placement of its own, pages 1 and 2 are each shown in between, and page 0
// must then return with the same geometry, colours, paths and placement.
TEST_F(PageSwitchTest, ASwitchParksTheOutgoingPageAndSwitchingBackShowsItAgainUnchanged)
{
    buildStore(threeDrawings());
    // The user moved page 0 before leaving it.
    settings.setSvgScale(1.5f);
    settings.setSvgXoffset(12.25f);
    settings.setSvgYoffset(-3.5f);
    const Shown first = shown();
    ASSERT_FALSE(first.curves.empty());
    ASSERT_EQ(first.colours, QStringList {"FF0000"});

    // Attached after the store is built, so the switches made while building it are not counted.
    QSignalSpy indexChanged(&converter, &svgConverter::activeFileIndexChanged);
    rv::test::MessageCapture capture;
    converter.setActiveFileIndex(1);

    ASSERT_EQ(indexChanged.size(), 1);
    EXPECT_EQ(indexChanged.at(0).at(0).toInt(), 1);
    // The matching messages are joined before the check. Without the multiline option ^ and $ bind
    // to the whole text, so a second pageSwitch line for the same switch would fail the pattern
    // too.
    const QString logged = capture.messages().filter("pageSwitch").join('\n');
    EXPECT_TRUE(logged.contains(QRegularExpression(
        "^pageSwitch 0 -> 1 : outgoing \\d+ ms, activate \\d+ ms, restore \\d+ ms, total \\d+ ms$")))
        << logged.toStdString();
    EXPECT_EQ(page(0).state, PageSnapshot::Parked);
    EXPECT_TRUE(QFileInfo::exists(page(0).cacheFilePath));
    EXPECT_FALSE(page(0).image) << "a parked page releases its image";
    EXPECT_EQ(converter.camodel()->keys(), QStringList {"00FF00"});
    EXPECT_EQ(converter.loadedFileString(), folder.filePath("page1.svg"));
    EXPECT_EQ(converter.outputFile(), folder.filePath("page1.gcode"));
    EXPECT_FLOAT_EQ(converter.loadedFileWidth(), 80.0f);
    EXPECT_EQ(pagesHoldingGeometry(), 1);

    converter.setActiveFileIndex(2);
    converter.setActiveFileIndex(0);

    expectSame(shown(), first);
    EXPECT_EQ(page(0).state, PageSnapshot::Active);
    EXPECT_EQ(page(1).state, PageSnapshot::Parked);
    EXPECT_EQ(page(2).state, PageSnapshot::Parked);
    EXPECT_EQ(pagesHoldingGeometry(), 1);
    EXPECT_EQ(ControllerConcerns::generator(converter).shapes.size(), 1u)
        << "the generator draws the shown page";
}

// A page shown again and left unchanged keeps its cache file; one moved
// after it came back from that file is parked with its new placement.
TEST_F(PageSwitchTest, OnlyAPageChangedSinceItWasReadIsWrittenAgain)
{
    buildStore(threeDrawings());
    // Leaving page 0 parks it. Its bytes and inode are noted now, before it is shown again and
    // left a second time.
    converter.setActiveFileIndex(1);
    const QString file = page(0).cacheFilePath;
    const QByteArray parked = rv::test::readFileBytes(file);
    const ino_t written = inode(file);
    converter.setActiveFileIndex(0);

    converter.setActiveFileIndex(1);
    EXPECT_EQ(page(0).cacheFilePath, file);
    EXPECT_EQ(inode(file), written) << "the unchanged page was written again";
    EXPECT_EQ(rv::test::readFileBytes(file), parked);

    converter.setActiveFileIndex(0);
    settings.setSvgXoffset(21.5f);
    const Shown moved = shown();
    converter.setActiveFileIndex(1);
    // The bytes are compared here, not the inode, because the new offset has to be in the file
    // itself. The switch back then shows that it is read from there.
    EXPECT_NE(rv::test::readFileBytes(file), parked);
    converter.setActiveFileIndex(0);
    expectSame(shown(), moved);
}

// With its cache file gone, page 0 cannot be read back and has to be rendered from its source. The
// result goes into the same page: snapshot id and document id are noted beforehand and must not
// change.
TEST_F(PageSwitchTest, APageWhoseCacheFileWentIsRenderedAgainUnderItsOwnIdentity)
{
    buildStore(threeDrawings());
    const Shown first = shown();
    const int identity = ControllerConcerns::pageSwitch(converter).snapshotIdAt(0);
    const QString docId = page(0).docId;
    converter.setActiveFileIndex(1);
    ASSERT_TRUE(QFile::remove(page(0).cacheFilePath));

    rv::test::MessageCapture capture;
    converter.setActiveFileIndex(0);

    EXPECT_TRUE(
        capture.contains(QtWarningMsg, "Failed to deserialize snapshot 0 , will re-render from source"))
        << capture.lines().join('\n').toStdString();
    EXPECT_EQ(ControllerConcerns::pageSwitch(converter).snapshotIdAt(0), identity);
    EXPECT_EQ(page(0).docId, docId);
    EXPECT_EQ(page(0).state, PageSnapshot::Active);
    expectSame(shown(), first);
    EXPECT_EQ(pagesHoldingGeometry(), 1);
}

// Parking page 0 fails, yet the switch to page 1 completes. Page 0 has to keep its image in memory
// and stay marked as changed, since no cache file was written for it to come back from.
TEST_F(PageSwitchTest, AFailedParkKeepsThePageLiveAndTheSwitchGoesOn)
{
    buildStore(threeDrawings());
    const Shown first = shown();
    // The cache never makes its folder: without it every write fails.
    ASSERT_TRUE(removeTree(SnapshotCache::storePath()));

    rv::test::MessageCapture capture;
    converter.setActiveFileIndex(1);

    EXPECT_TRUE(
        capture.contains(QtWarningMsg, "Failed to serialize snapshot 0 ; leaving as Active for retry"))
        << capture.lines().join('\n').toStdString();
    EXPECT_EQ(converter.activeFileIndex(), 1);
    // Active does not mean shown here: page 0 keeps this state while the index is already 1. Which
    // page is shown has to be asked of activeFileIndex.
    EXPECT_EQ(page(0).state, PageSnapshot::Active);
    EXPECT_TRUE(page(0).image);
    EXPECT_TRUE(page(0).changed);

    converter.setActiveFileIndex(0);
    expectSame(shown(), first);
}

TEST_F(PageSwitchTest, SwitchesThatCannotHappenEmitNothing)
{
    buildStore(threeDrawings());
    rv::test::MessageCapture capture;
    QSignalSpy indexChanged(&converter, &svgConverter::activeFileIndexChanged);
    QSignalSpy loaded(&converter, &svgConverter::loadedFileStringChanged);

    // 0 is the page already shown, -1 lies below the range, 3 is the first index past the three
    // pages and 99 is far beyond it.
    for (const int index : {0, -1, 3, 99}) {
        SCOPED_TRACE(index);
        converter.setActiveFileIndex(index);
    }
    EXPECT_EQ(indexChanged.size(), 0);
    EXPECT_EQ(loaded.size(), 0);
    EXPECT_EQ(converter.activeFileIndex(), 0);

    // Sets by hand the flag that a running switch holds, so that index 2, otherwise a valid
    // target, is dropped. It is cleared again straight after the call, as it would block later
    // switches as well.
    PageStoreProbe::setActivating(converter, true);
    converter.setActiveFileIndex(2);
    PageStoreProbe::setActivating(converter, false);
    EXPECT_TRUE(capture.contains(
        QtWarningMsg, "setActiveFileIndex( 2 ) dropped: activation in progress (current: 0 )"))
        << capture.lines().join('\n').toStdString();
    EXPECT_EQ(indexChanged.size(), 0);
    EXPECT_EQ(converter.activeFileIndex(), 0);
}

TEST_F(PageSwitchTest, ASwitchAskedForFromInsideASwitchIsDropped)
{
    buildStore(threeDrawings());
    rv::test::MessageCapture capture;
    bool asked = false;
    // Sender and receiver are the same object, so the slot runs directly inside the emission,
    // while the switch to page 1 is still under way. The asked flag limits it to one request.
    QObject::connect(&converter, &svgConverter::loadedFileStringChanged, &converter, [&] {
        if (!asked) {
            asked = true;
            converter.setActiveFileIndex(2);
        }
    });
    converter.setActiveFileIndex(1);
    EXPECT_TRUE(capture.contains(QStringLiteral("dropped: activation in progress")));
    EXPECT_EQ(converter.activeFileIndex(), 1);
    // The outer switch must still clear the flag at its end, even though a nested request was
    // dropped on the way.
    EXPECT_FALSE(converter.activationInProgress());
}

TEST_F(PageSwitchTest, EvictedAndInvalidatedPagesAreRenderedAgainWhenShown)
{
    buildStore(threeDrawings());
    // Showing page 1 and then page 2 parks pages 0 and 1 and leaves page 2 active, so both kinds
    // of page are at hand below.
    converter.setActiveFileIndex(1);
    converter.setActiveFileIndex(2);
    // The paths are copied first: invalidation empties cacheFilePath, and the file could then no
    // longer be looked up through the page.
    const QString file0 = page(0).cacheFilePath;
    const QString file1 = page(1).cacheFilePath;

    ControllerConcerns::pageSwitch(converter).evictParked(0);
    EXPECT_EQ(page(0).state, PageSnapshot::Empty);
    EXPECT_FALSE(page(0).changed);
    EXPECT_FALSE(QFileInfo::exists(file0)) << "eviction removes the file";

    // Unlike the eviction above, this only makes page 1 forget its file, which stays on disk.
    ControllerConcerns::pageSwitch(converter).invalidateParked();
    EXPECT_EQ(page(1).state, PageSnapshot::Empty);
    EXPECT_TRUE(page(1).cacheFilePath.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file1)) << "only merge cache files go";

    ControllerConcerns::pageSwitch(converter).evictParked(2);  // the active page is left alone
    EXPECT_EQ(page(2).state, PageSnapshot::Active);

    // A page drawn before the seeds were rolled again gets a new seed; one of the current roll keeps its own.
    converter.setSnapshotExtendedState(
        0, -1, 1234, PageStoreProbe::rerollToken(converter) + 1, QString(), 0.0);
    // Page 0 was given a token one off the current roll, so its seed 1234 is given up; page 1 has
    // the current token and keeps 4321. Both pages are Empty by now, so showing them below renders
    // them anew, and that is when the seed matters.
    converter.setSnapshotExtendedState(1, -1, 4321, PageStoreProbe::rerollToken(converter), QString(), 0.0);
    for (const int index : {0, 1}) {
        SCOPED_TRACE(index);
        const int identity = ControllerConcerns::pageSwitch(converter).snapshotIdAt(index);
        converter.setActiveFileIndex(index);
        EXPECT_EQ(page(index).state, PageSnapshot::Active);
        EXPECT_EQ(ControllerConcerns::pageSwitch(converter).snapshotIdAt(index), identity);
        EXPECT_FALSE(live.curves.empty());
    }
    EXPECT_NE(page(0).randSeed, 1234);
    EXPECT_EQ(page(0).seedValidationToken, PageStoreProbe::rerollToken(converter));
    EXPECT_EQ(page(1).randSeed, 4321);
    // An index outside 0 to 2 gives -1 instead of an identity.
    EXPECT_EQ(ControllerConcerns::pageSwitch(converter).snapshotIdAt(-1), -1);
    EXPECT_EQ(ControllerConcerns::pageSwitch(converter).snapshotIdAt(3), -1);
}

TEST_F(PageSwitchTest, PlaceholdersAndExtendedStateGoWhereTheLoaderSays)
{
    buildStore({svgDrawing(), svgDrawing(80, 80)});
    rv::test::MessageCapture capture;

    converter.insertPlaceholderSnapshot(2, "doc-at-end");  // at the page count: appended
    ASSERT_EQ(converter.fileCount(), 3);
    EXPECT_TRUE(converter.snapshotIsPlaceholder(2));
    EXPECT_EQ(page(2).docId, "doc-at-end");
    EXPECT_EQ(page(2).state, PageSnapshot::Empty);
    EXPECT_EQ(page(2).mergeRowNumber, -1);
    EXPECT_EQ(page(2).flowStartWord, -1);
    EXPECT_FLOAT_EQ(page(2).scale, 1.0f);

    // With three pages, index 3 would still append; 4 is the first that leaves a gap, so it is
    // refused and the count stays at 3.
    converter.insertPlaceholderSnapshot(4);
    EXPECT_TRUE(capture.contains(QtWarningMsg, "insertPlaceholderSnapshot: index out of range: 4"));
    EXPECT_EQ(converter.fileCount(), 3);

    // In front of the shown page: the shown page moves along.
    converter.insertPlaceholderSnapshot(0);
    ASSERT_EQ(converter.fileCount(), 4);
    // A UUID written without braces has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(page(0).docId.size(), 36) << "a new id without braces";
    EXPECT_EQ(converter.activeFileIndex(), 1);
    EXPECT_EQ(page(1).state, PageSnapshot::Active);

    // Index 3 is the placeholder appended earlier as page 2, moved up by the insertion in front.
    // After the index come merge row, seed, seed token, text, font size and flow start word; the
    // last may be left out, as the calls elsewhere do.
    converter.setSnapshotExtendedState(3, 4, 1234, 9, QStringLiteral("Grüße"), 14.5, 17);
    EXPECT_EQ(page(3).mergeRowNumber, 4);
    EXPECT_EQ(page(3).randSeed, 1234);
    EXPECT_EQ(page(3).seedValidationToken, 9);
    // The text is stored as UTF-8. These 5 letters take 7 bytes, so a conversion to another
    // encoding would show up here.
    EXPECT_EQ(page(3).textBodyString, QStringLiteral("Grüße").toUtf8());
    EXPECT_DOUBLE_EQ(page(3).textDocumentFontSize, 14.5);
    EXPECT_EQ(page(3).flowStartWord, 17);
    converter.setSnapshotPlaceholder(3, false);
    EXPECT_FALSE(converter.snapshotIsPlaceholder(3));

    // There are four pages now, so 4 is just past the end. Both setters warn about a bad index,
    // while the query below simply answers false.
    converter.setSnapshotExtendedState(4, 1, 1, 1, QString(), 0.0);
    converter.setSnapshotPlaceholder(-1, true);
    EXPECT_TRUE(capture.contains(QtWarningMsg, "setSnapshotExtendedState: index out of range: 4"));
    EXPECT_TRUE(capture.contains(QtWarningMsg, "setSnapshotPlaceholder: index out of range: -1"));
    EXPECT_FALSE(converter.snapshotIsPlaceholder(9));

    // A placeholder is not rendered when shown.
    converter.setActiveFileIndex(0);
    // Page 0 is the placeholder inserted in front, and its mark was never taken off, so the switch
    // leaves no geometry behind.
    EXPECT_TRUE(live.curves.empty());
    EXPECT_FALSE(converter.hasPlottableContent());
}

TEST_F(PageSwitchTest, TheShownPlacementGoesToEveryPage)
{
    buildStore({svgDrawing()});
    settings.setSvgScale(2.0f);
    converter.applyCurrentPageDimensionsToAllPages();
    // The settings hold 2.0 at this point, but with no other page to pass the placement to, the
    // call does not even store it in the shown page's own snapshot.
    EXPECT_FLOAT_EQ(page(0).scale, 1.0f) << "a single page is left alone";
}

TEST_F(PageSwitchTest, TheShownPlacementGoesToEveryOtherPageAndStalePagesAreDropped)
{
    buildStore(threeDrawings());
    converter.setActiveFileIndex(1);
    // Copied before the call, so that the file can still be looked for after the page has been
    // emptied.
    const QString parkedFile = page(0).cacheFilePath;
    settings.setSvgScale(2.0f);
    settings.setSvgXoffset(5.0f);
    settings.setSvgYoffset(6.0f);
    settings.setSvgRotation(1);

    // Page 1 is shown, pages 0 and 2 are parked. Their cache files still hold the old placement,
    // so a page that takes the new one cannot keep its file: page 0 becomes Empty and its file
    // goes.
    converter.applyCurrentPageDimensionsToAllPages();

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(page(i).scale, 2.0f);
        EXPECT_FLOAT_EQ(page(i).xOffset, 5.0f);
        EXPECT_FLOAT_EQ(page(i).yOffset, 6.0f);
        EXPECT_EQ(page(i).rotation, 1);
    }
    EXPECT_EQ(page(0).state, PageSnapshot::Empty);
    EXPECT_FALSE(QFileInfo::exists(parkedFile));

    // Page 0 has no cache file any more and is rendered again. The settings must then take the
    // placement stored in the page, not the defaults of a newly loaded drawing.
    converter.setActiveFileIndex(0);
    EXPECT_FLOAT_EQ(settings.svgScale(), 2.0f);
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 5.0f);
    EXPECT_EQ(settings.svgRotation(), 1);

    // One page's placement set from outside: the shown one moves at once.
    QSignalSpy scale(&converter, &svgConverter::scaleUpdated);
    // The arguments are page index, scale, x offset, y offset and rotation. Page 0 is the shown
    // one, so the settings follow at once.
    converter.setSnapshotDimensions(0, 0.5f, 1.0f, 2.0f, 0);
    EXPECT_FLOAT_EQ(settings.svgScale(), 0.5f);
    ASSERT_FALSE(scale.isEmpty());
    // The signal carries a percentage: a scale of 0.5 is announced as 50.
    EXPECT_FLOAT_EQ(scale.last().at(0).toFloat(), 50.0f);
    // Page 2 is not shown, so only its snapshot changes and the settings stay at 0.5.
    converter.setSnapshotDimensions(2, 3.0f, 0.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(page(2).scale, 3.0f);
    EXPECT_FLOAT_EQ(settings.svgScale(), 0.5f);
}

TEST_F(PageSwitchTest, KeyOrdersOfTheShownPageLeadOnEveryPage)
{
    // Draws one horizontal line per colour, in list order. y is raised before it is used, so the
    // lines lie at 10, 15 and 20, within the 50 by 50 view box.
    const auto drawing = [](const QStringList &colours) {
        QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" "
                         "viewBox=\"0 0 50 50\">";
        int y = 5;
        for (const QString &c : colours)
            svg += QStringLiteral("<path d=\"M5 %1 L40 %1\" stroke=\"%2\"/>").arg(y += 5).arg(c).toUtf8();
        return svg + "</svg>";
    };
    buildStore({drawing({"#ff0000", "#00ff00"}), drawing({"#0000ff", "#00ff00", "#ff0000"})});
    ASSERT_TRUE(converter.camodel()->moveRow(1, 0));  // the user puts green first

    // Page 0 now lists green, red, while page 1 was drawn as blue, green, red. The keys both pages
    // have come first, in page 0's order, and blue, found only on page 1, follows: green, red,
    // blue.
    converter.applyCurrentPageAssignmentsToAllPages();

    EXPECT_EQ(page(1).colorOrder, (QStringList {"00FF00", "FF0000", "0000FF"}));
    EXPECT_TRUE(library.toolAssignmentManager()
                    ->skippedKeys(rv::tools::RvToolAssignmentManager::Colors)
                    .contains("0000FF"))
        << "a key the shown page lacks is skipped";
}

}  // namespace
