/*
 * Checks how svgConverter keeps its page store, its folders in the session cache and its change
 * signals, without loading a document. Tests build their own converter on the fixture's live
 * grouping, bring the store into the wanted state through SvgConverterProbe, then call the public
 * methods and compare state, files and the exact signal order. The converter is a local of the
 * test body, so it is gone before TearDown shuts the session cache down.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SessionFolderHelpers.h"
#include "document/CollectionModelManager.h"
#include "document/ControllerConcerns.h"
#include "document/LoadProgressHelper.h"
#include "document/SessionCache.h"
#include "document/svgConverterPrivate.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "settings/PlotterConfigManager.h"

using rv::document::CollectionModelManager;
using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;
using rv::document::SessionCache;
using rv::document::svgConverter;

// Sets up store states that the loading code of the controller makes.
struct SvgConverterProbe
{
    // The page goes into the store without being made active. Without withGrouping its grouping
    // stays null, which is the case of a page that has no geometry of its own. The returned
    // reference is to the page now owned by the store, so it must not be used after the store is
    // cleared.
    static PageSnapshot &addPage(svgConverter &converter, bool withGrouping, const QString &cacheFile = {})
    {
        auto page = std::make_unique<PageSnapshot>();
        if (withGrouping)
            page->grouping = std::make_unique<rv::renderer::BezierGrouping>();
        page->cacheFilePath = cacheFile;
        converter.d->pages.push_back(std::move(page));
        return *converter.d->pages.back();
    }
    static void setActive(svgConverter &converter, int index) { converter.d->pages.setActiveIndex(index); }
    static void setSize(svgConverter &converter, float width, float height)
    {
        converter.d->live.setLoadedSize(width, height);
    }
    static void setMode(svgConverter &converter, int mode)
    {
        converter.d->pages.setMode(rv::document::DocumentKinds::DocumentMode(mode));
    }
    static void setActivation(svgConverter &converter, bool running)
    {
        converter.d->pages.setActivationInProgress(running);
    }
    // Sets the source kind as well as the id, so a test can see both of them fall back when the
    // store is cleared.
    static void setDocument(svgConverter &converter, const QString &docId)
    {
        converter.d->context.setDocId(docId);
        converter.d->context.setSourceKind(1);
    }
};

namespace {

using Probe = SvgConverterProbe;

// The path is asked for on each call and not kept, because TearDown shuts the session cache down
// between tests.
QString snapshotsFolder()
{
    return SessionCache::currentPath() + QStringLiteral("/snapshots");
}

QString sourcesFolder()
{
    return SessionCache::currentPath() + QStringLiteral("/sources");
}

// True means that the folder exists and holds nothing, hidden files included. The isDir test is
// needed because a missing folder has no entries either and would otherwise pass as empty.
bool isEmptyFolder(const QString &path)
{
    return QFileInfo(path).isDir()
        && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

class SvgConverterTest : public testing::Test
{
protected:
    void TearDown() override { SessionCache::shutdown(); }

    // Stands in for the preview's grouping. As a fixture member it outlives the converters that
    // the test bodies create on it.
    rv::renderer::BezierGrouping live;
};

// The starting values differ by kind: the store generation begins at 1, the teardown count at 0,
// and -1 stands for no active page and for a machine type not seen yet. Both folders must already
// exist, since isEmptyFolder fails for a missing one.
TEST_F(SvgConverterTest, NewControllerStartsWithAnEmptyStore)
{
    svgConverter converter(&live);
    EXPECT_EQ(converter.fileCount(), 0);
    EXPECT_EQ(converter.activeFileIndex(), -1);
    EXPECT_EQ(converter.documentMode(), 0);
    EXPECT_EQ(converter.inputFile(), QStringLiteral("Unassigned"));
    EXPECT_EQ(converter.outputFile(), QStringLiteral("Unassigned"));
    EXPECT_EQ(converter.loadedFileString(), QString());
    EXPECT_EQ(converter.stepSize(), 1);
    EXPECT_EQ(converter.documentStoreGeneration(), 1u);
    EXPECT_EQ(converter.documentTeardownCount(), 0u);
    EXPECT_EQ(ControllerConcerns::knownMachineType(converter), -1);
    EXPECT_EQ(converter.currentDocId(), QString());
    EXPECT_EQ(converter.plotterSettings(), rv::settings::plotterCfg());
    EXPECT_EQ(ControllerConcerns::inputSources(converter).root(), sourcesFolder());
    EXPECT_TRUE(isEmptyFolder(snapshotsFolder()));
    EXPECT_TRUE(isEmptyFolder(sourcesFolder()));

    // The QML-visible names read the same state.
    EXPECT_EQ(converter.property("pageCount").toInt(), 0);
    EXPECT_EQ(converter.property("inputFile").toString(), QStringLiteral("Unassigned"));
    EXPECT_EQ(converter.property("activeCollectionModel").value<QObject *>(), converter.camodel());
}

// The files are placed before the converter is built, so it is the constructor that has to remove
// them. Later clearStore takes away the snapshots folder itself, and initStore has to bring it
// back before it can be used again.
TEST_F(SvgConverterTest, ConstructionEmptiesWhatAnEarlierStoreLeft)
{
    ASSERT_TRUE(rv::test::touchFile(sourcesFolder() + QStringLiteral("/old/effective.svg")));
    ASSERT_TRUE(rv::test::touchFile(snapshotsFolder() + QStringLiteral("/snapshot_3.bin")));
    svgConverter converter(&live);
    EXPECT_TRUE(isEmptyFolder(snapshotsFolder()));
    EXPECT_TRUE(isEmptyFolder(sourcesFolder()));

    converter.resetInputSources();
    EXPECT_EQ(converter.documentStoreGeneration(), 2u);
    ControllerConcerns::snapshotCache(converter).clearStore();
    EXPECT_FALSE(QFileInfo::exists(snapshotsFolder()));
    ControllerConcerns::snapshotCache(converter).initStore();
    EXPECT_TRUE(isEmptyFolder(snapshotsFolder()));
}

TEST_F(SvgConverterTest, ClearingAnEmptyStoreStillCountsAndAnnouncesIt)
{
    svgConverter converter(&live);
    rv::test::SignalLog log(&converter);
    converter.clearDocumentStore();
    EXPECT_EQ(converter.documentTeardownCount(), 1u);
    // The whole list is compared, so an added, dropped or moved signal fails the test. Count and
    // index are announced although they were 0 and -1 before, and the navigation signal comes once
    // ahead of each.
    EXPECT_EQ(log.entries(),
        QStringList({"matrixNavStateChanged()", "fileCountChanged(0)", "matrixNavStateChanged()",
            "activeFileIndexChanged(-1)"}));
}

TEST_F(SvgConverterTest, ClearingPutsTheLiveGeometryBackAndDestroysPagesLastToFirst)
{
    svgConverter converter(&live);
    QStringList destroyed;
    for (int i = 0; i < 3; ++i) {
        const QString cache = snapshotsFolder() + QStringLiteral("/snapshot_%1.bin").arg(i);
        ASSERT_TRUE(rv::test::touchFile(cache));
        PageSnapshot &page = Probe::addPage(converter, true, cache);
        // The counter i is captured by value, since the callback runs long after the loop has
        // moved on, and the list by reference, so that it gathers the order in which the groupings
        // die.
        QObject::connect(
            page.grouping.get(), &QObject::destroyed, [&destroyed, i] { destroyed << QString::number(i); });
    }
    // While a page is active its geometry sits in live and its own grouping holds the parked
    // content. Page 1 was added with an empty grouping, so after clearing, live has to go from
    // four curves to none and from two colors to 0.
    live.curves.resize(4);
    live.colorCount = 2;
    Probe::setActive(converter, 1);
    // NaN differs from every number, so the return to 0 has to count as a change of width. The
    // height is 0 already, yet the expected log has its signal too: the two sizes are announced
    // together.
    Probe::setSize(converter, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    Probe::setMode(converter, svgConverter::MergeBatch);
    Probe::setDocument(converter, QStringLiteral("doc"));
    rv::test::SignalLog log(&converter);

    converter.clearDocumentStore();

    EXPECT_EQ(destroyed, QStringList({"2", "1", "0"}));
    EXPECT_TRUE(live.curves.empty()) << "the active page's parked (empty) content came back";
    EXPECT_EQ(live.colorCount, 0);
    EXPECT_TRUE(isEmptyFolder(snapshotsFolder())) << "every page removed its cache file";
    EXPECT_EQ(converter.fileCount(), 0);
    EXPECT_EQ(converter.activeFileIndex(), -1);
    EXPECT_EQ(converter.documentMode(), 0);
    EXPECT_EQ(converter.currentDocId(), QString());
    EXPECT_EQ(ControllerConcerns::context(converter).sourceKind(), 0);
    EXPECT_EQ(converter.loadedFileWidth(), 0.0f);
    // Compared with clearing an empty store, the size and mode signals come in between the first
    // navigation signal and the count.
    EXPECT_EQ(log.entries(),
        QStringList({"matrixNavStateChanged()", "loadedFileWidthChanged(0)", "loadedFileHeightChanged(0)",
            "documentModeChanged()", "fileCountChanged(0)", "matrixNavStateChanged()",
            "activeFileIndexChanged(-1)"}));
}

// With no parked grouping to bring back, live has to be emptied and marked for redrawing. The flag
// is lowered beforehand so that only the clearing can have raised it.
TEST_F(SvgConverterTest, ActivePageWithoutGeometryLeavesThePreviewEmpty)
{
    svgConverter converter(&live);
    Probe::addPage(converter, false);
    Probe::setActive(converter, 0);
    live.curves.resize(2);
    live.curvesDirty = false;
    converter.clearDocumentStore();
    EXPECT_TRUE(live.curves.empty());
    EXPECT_TRUE(live.curvesDirty);
}

// A page switch in progress blocks the whole call: the page stays, the teardown is not counted and
// no signal goes out.
TEST_F(SvgConverterTest, ClearingDuringAPageSwitchDoesNothing)
{
    svgConverter converter(&live);
    Probe::addPage(converter, true);
    Probe::setActive(converter, 0);
    Probe::setActivation(converter, true);
    rv::test::SignalLog log(&converter);
    converter.clearDocumentStore();
    EXPECT_EQ(converter.fileCount(), 1);
    EXPECT_EQ(converter.documentTeardownCount(), 0u);
    EXPECT_TRUE(log.entries().isEmpty());
    // Lowered again so that the converter is not destroyed while a page switch is marked as
    // running.
    Probe::setActivation(converter, false);
}

// The inner block ends the converter's life before the files are checked, which is why the cache
// path is declared outside it. The stored source file makes sure that the sources folder has
// something to remove.
TEST_F(SvgConverterTest, DestroyingTheControllerLeavesNoFilesBehind)
{
    QString cache;
    {
        svgConverter converter(&live);
        cache = snapshotsFolder() + QStringLiteral("/merge_r1_abcd1234_.bin");
        ASSERT_TRUE(rv::test::touchFile(cache));
        Probe::addPage(converter, true, cache);
        ASSERT_FALSE(ControllerConcerns::inputSources(converter)
                         .storeOriginal(QStringLiteral("doc"), QStringLiteral("a.svg"), "a")
                         .isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_FALSE(QFileInfo::exists(snapshotsFolder()));
    EXPECT_FALSE(QFileInfo::exists(sourcesFolder()));
    EXPECT_TRUE(QFileInfo::exists(SessionCache::currentPath())) << "the session folder itself stays";
}

TEST_F(SvgConverterTest, ActiveCollectionModelFollowsTheGrouping)
{
    svgConverter converter(&live);
    QSignalSpy modelChanged(&converter, &svgConverter::activeCollectionModelChanged);
    // Groups 0 and 5 both lead to the color model, so a value without a model of its own falls
    // back to that one.
    const struct
    {
        int group;
        CollectionModelManager *model;
    } cases[] = {{1, converter.lamodel()}, {2, converter.gamodel()}, {0, converter.camodel()},
        {5, converter.camodel()}};
    for (const auto &c : cases) {
        converter.setGroupingInt(c.group);
        EXPECT_EQ(converter.activeCollectionModel(), c.model) << c.group;
    }
    EXPECT_EQ(live.renderGroup(), 5u);
    // Four changed values give four signals, even though the step from 0 to 5 keeps the same
    // model: the signal follows the value, not the model. The live grouping keeps the 5 as given.
    EXPECT_EQ(modelChanged.size(), 4);
    converter.setGroupingInt(5);
    EXPECT_EQ(modelChanged.size(), 4) << "an unchanged value emits nothing";
}

TEST_F(SvgConverterTest, SettersEmitOnlyForChangedValues)
{
    svgConverter converter(&live);
    rv::test::SignalLog log(&converter);
    // These two calls pass the values a new converter already has, so they must stay silent.
    converter.setArtWasJustCentered(false);
    converter.setDocumentMode(svgConverter::SingleFile);
    EXPECT_TRUE(log.entries().isEmpty());
    converter.setArtWasJustCentered(true);
    converter.setDocumentMode(svgConverter::FlowMerge);
    EXPECT_TRUE(ControllerConcerns::pageList(converter).inMergeOrFlowMode());
    EXPECT_EQ(log.entries(), QStringList({"artWasJustCenteredChanged()", "documentModeChanged()"}));
    converter.setDocumentMode(svgConverter::FileBatch);
    EXPECT_FALSE(ControllerConcerns::pageList(converter).inMergeOrFlowMode());
}

// The known type reads one lower than the value set: 3 gives 2 and 5 gives 4. It is taken over
// when the manager is attached and followed from then on. Detaching with a null pointer stops the
// updates but keeps the last value, so it does not go back to -1.
TEST_F(SvgConverterTest, RemembersTheMachineTypeItLastSaw)
{
    svgConverter converter(&live);
    rv::settings::PlotterConfigManager manager;
    manager.setMachineType(3);
    converter.setPlotterConfigManager(&manager);
    EXPECT_EQ(ControllerConcerns::knownMachineType(converter), 2);
    manager.setMachineType(5);
    EXPECT_EQ(ControllerConcerns::knownMachineType(converter), 4);
    converter.setPlotterConfigManager(nullptr);
    manager.setMachineType(3);
    EXPECT_EQ(ControllerConcerns::knownMachineType(converter), 4) << "no longer listening";
}

// The timer can fire only if the wait handles events, so a plain sleep would leave ran false. The
// bound is 15 for a wait of 16 to allow for rounding to whole milliseconds, and there is no upper
// bound, so a busy machine does not fail the test.
TEST_F(SvgConverterTest, WaitingRunsTheEventLoop)
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    svgConverter::waitWithEventLoop(16);
    EXPECT_GE(clock.elapsed(), 15);
    EXPECT_TRUE(ran);
}

// Without a helper the stages do not count as free, and they do once an unlocked helper is
// attached. The release measures its half second from the time passed in, so a time 500 ms in the
// past lets the lock go at once and the test need not wait.
TEST_F(SvgConverterTest, ProgressQueriesAndTheStageLockRelease)
{
    svgConverter converter(&live);
    EXPECT_FALSE(converter.loadProgressActive());
    EXPECT_FALSE(converter.loadProgressStagesFree());

    rv::document::LoadProgressHelper progress;
    converter.setLoadProgressHelper(&progress);
    EXPECT_TRUE(converter.loadProgressStagesFree());
    progress.lockStages();
    converter.releaseStageLockAfter(std::chrono::steady_clock::now());
    EXPECT_TRUE(progress.stagesLocked()) << "held for half a second";
    converter.releaseStageLockAfter(std::chrono::steady_clock::now() - std::chrono::milliseconds(500));
    EXPECT_FALSE(progress.stagesLocked());
}

TEST_F(SvgConverterTest, WiringReachesTheGenerator)
{
    svgConverter converter(&live);
    converter.setAppVersion(QStringLiteral("4.1.91 \u00e9"));
    // The version text is kept as UTF-8, where the single character U+00E9 becomes the two bytes
    // C3 A9.
    EXPECT_EQ(ControllerConcerns::generator(converter).versionText, "4.1.91 \xc3\xa9");
    EXPECT_EQ(ControllerConcerns::generator(converter).colorMap, nullptr);

    const QString first = rv::document::DocumentPages::newDocumentId();
    // A UUID without braces has 32 hex digits and 4 hyphens, hence 36 characters; with braces it
    // would be 38.
    EXPECT_EQ(first.size(), 36);
    EXPECT_FALSE(first.contains(QLatin1Char('{')));
    EXPECT_NE(first, rv::document::DocumentPages::newDocumentId());
}

}  // namespace
