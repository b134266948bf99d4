#include "LinkProbe.h"
#include "UploadFixture.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdFilesModel.h"

using rv::plotter::JNetworkManager;
using rv::plotter::sdFilesModel;

using rv::plottersim::SdCacheFrame;
using rv::plottersim::SimStatus;
using ListingState = sdFilesModel::ListingState;

namespace {

constexpr int kCardListingWaitMs = 15000;

}  // namespace

using JNetworkManagerCardListing = UploadFixture;

TEST_F(JNetworkManagerCardListing, RefreshesDuringAListingShareOneIdAndEachIdIsAnsweredOnce)
{
    controller.card().storeFile(QStringLiteral("a.gcode"), "a\n");
    controller.cardChanged();
    SdCacheFrame frame;
    frame.usbOk = true;
    // The first listing takes a while to answer.
    sim.script().when(QStringLiteral("^\\$SD/ListMenu$"),
        rv::plottersim::late(300, controller.card().sdCacheReply(frame)), 1);
    QMap<quint64, int> answers;
    QObject::connect(&manager, &JNetworkManager::filelistCompletedFor, [&](quint64 id, bool ok) {
        EXPECT_TRUE(ok);
        ++answers[id];
    });
    const int listingsBefore = trimmedSimLines().count("$SD/ListMenu");

    manager.sdList();
    const quint64 first = manager.requestFileListRefresh();
    const quint64 second = manager.requestFileListRefresh();
    EXPECT_EQ(first, second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.value(first) == 1; }, kCardListingWaitMs));
    QTest::qWait(200);
    EXPECT_EQ(answers.size(), 2);
    for (const int count : answers)
        EXPECT_EQ(count, 1);
    EXPECT_EQ(trimmedSimLines().count("$SD/ListMenu"), listingsBefore + 2);
    EXPECT_TRUE(manager.filemodel()->containsPath(QStringLiteral("a.gcode")));
}

TEST_F(JNetworkManagerCardListing, RefreshWithoutALinkIsAnsweredBeforeTheCallReturns)
{
    LinkProbe::cleanUsbDisconnect(manager);
    QList<std::pair<quint64, bool>> answers;
    QObject::connect(&manager, &JNetworkManager::filelistCompletedFor, [&](quint64 id, bool ok) {
        answers.append({id, ok});
    });
    const quint64 id = manager.requestFileListRefresh();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.at(0), std::make_pair(id, false));
    EXPECT_NE(id, 0u);
}

TEST_F(JNetworkManagerCardListing, BusyPlotterRefusesTheRefreshOnTheNextTurn)
{
    SimStatus running;
    running.state = "Run";
    frame(running);
    QSignalSpy answers(&manager, &JNetworkManager::filelistCompletedFor);
    const int listingsBefore = trimmedSimLines().count("$SD/ListMenu");
    const quint64 id = manager.requestFileListRefresh();
    EXPECT_TRUE(answers.isEmpty());
    ASSERT_TRUE(answers.wait(2000));
    EXPECT_EQ(answers.at(0).at(0).toULongLong(), id);
    EXPECT_FALSE(answers.at(0).at(1).toBool());
    EXPECT_EQ(
        manager.refreshBlockedReason(), "The plotter is busy. The file list refreshes when it is idle.");
    EXPECT_EQ(trimmedSimLines().count("$SD/ListMenu"), listingsBefore);
}

TEST_F(JNetworkManagerCardListing, CardBusyWithAJobDefersTheListingWithoutRepeating)
{
    controller.setListingRefused(true);
    QSignalSpy answers(&manager, &JNetworkManager::filelistCompletedFor);
    const int listingsBefore = trimmedSimLines().count("$SD/ListMenu");
    manager.sdList();
    manager.sdList();  // asks for a repeat while the first runs
    ASSERT_TRUE(answers.wait(kCardListingWaitMs));
    EXPECT_FALSE(answers.at(0).at(1).toBool());
    EXPECT_EQ(manager.filemodel()->listingState(), ListingState::Deferred);
    QTest::qWait(300);
    EXPECT_EQ(trimmedSimLines().count("$SD/ListMenu"), listingsBefore + 1);
}

TEST_F(JNetworkManagerCardListing, IncompleteListingIsShownButNotTrustedForReplacing)
{
    controller.card().storeFile(QStringLiteral("one.gcode"), "1\n");
    controller.card().storeFile(QStringLiteral("two.gcode"), "2\n");
    controller.card().storeFile(QStringLiteral("three.gcode"), "3\n");
    const QString source = sourceFile(QStringLiteral("new.gcode"), 10);
    SdCacheFrame overCounted;
    overCounted.declaredCount = 5;
    SdCacheFrame flagged;
    flagged.complete = false;
    for (const SdCacheFrame &frame : {overCounted, flagged}) {
        controller.setFrame(frame);
        QSignalSpy asked(&manager, &JNetworkManager::uploadOverwriteConfirmationRequired);
        const quint64 id = manager.requestUploadFromMap({{"sourcePath", source}, {"origin", "userSingle"}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, kCardListingWaitMs));
        EXPECT_EQ(asked.at(0).at(1).toString(), "new.gcode");
        EXPECT_FALSE(asked.at(0).at(2).toBool());
        EXPECT_EQ(manager.filemodel()->entries().size(), 3);
        EXPECT_FALSE(manager.filemodel()->listingComplete());
        manager.cancelUploadRequest(id);
    }
    controller.setFrame(SdCacheFrame {std::nullopt, std::nullopt, false});
    QSignalSpy answers(&manager, &JNetworkManager::filelistCompletedFor);
    manager.sdList();
    ASSERT_TRUE(answers.wait(kCardListingWaitMs));
    EXPECT_TRUE(manager.filemodel()->listingComplete());
}

TEST_F(JNetworkManagerCardListing, PlottableFilesAndTraceTagsGoBySuffix)
{
    EXPECT_TRUE(manager.isPlottableSdPath(QStringLiteral("/sd/JOB.GCODE")));
    EXPECT_TRUE(manager.isPlottableSdPath(QStringLiteral("a.ngc")));
    EXPECT_FALSE(manager.isPlottableSdPath(QStringLiteral("notes.txt")));
    EXPECT_EQ(rv::plotter::ReceivePath::sdFileTypeTag(QStringLiteral("x.NGC")), "ngc");
    EXPECT_EQ(rv::plotter::ReceivePath::sdFileTypeTag(QStringLiteral("x.tar.gz")), "other");
}
