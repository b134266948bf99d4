#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "LinkProbe.h"
#include "HttpGetCommand.h"
#include "ScriptedPortSource.h"
#include "ShortProbeDurations.h"
#include "app/LinkDiagnostics.h"
#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JXModemManager.h"
#include "plotter/LinkStatusPoll.h"
#include "plotter/PlotStartReconciler.h"
#include "plotter/PlotStarter.h"
#include "plotter/PlotterHttpAdmission.h"
#include "plotter/QtNetworkAccessor.h"
#include "plotter/QtWebSocketChannel.h"
#include "plotter/RvUploadTransportManager.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadPreflight.h"
#include "plotter/XModemTransfer.h"
#include "plottersim/HttpSim.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/WebSocketSim.h"
#include "rvtest/QtPrinters.h"
#include "settings/JSettings.h"

using rv::plotter::IUsbAvailabilitySource;
using rv::plotter::IWifiConfigSource;
using rv::plotter::JNetworkManager;
using rv::plotter::JXModemManager;
using rv::plotter::QtNetworkAccessor;
using rv::plotter::QtWebSocketChannel;
using rv::plotter::QueuedCommand;
using rv::plotter::RvUploadTransportManager;
using rv::plotter::sdFilesModel;

using rv::plottersim::HttpReply;

namespace {

constexpr int kCoreWaitMs = 10000;

// The link manager as the process entry sets it up: settings with machine
// control shown, the application's diagnostics, and the serial ports a test
// announces.
class JNetworkManagerCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(supportDir.isValid());
        settings.setShowControl(true);
        settings.setPlotterIP(QStringLiteral("0.0.0.0"));
        manager->setSettings(&settings);
        manager->setDiagnostics(&diagnostics);
    }
    void TearDown() override { settings.setPlotterIP(QStringLiteral("0.0.0.0")); }

    // Opens the USB channel on a pty whose other end is the simulated controller.
    void openUsbLink()
    {
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(LinkProbe::attachUsb(*manager, QStringLiteral("SIM-0001"), pty.endA()));
    }

    QTemporaryDir supportDir;
    rv::app::LinkDiagnostics diagnostics {supportDir.path() + QStringLiteral("/support")};
    rv::settings::JSettings settings;
    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    ScriptedPortSource *ports = nullptr;
    std::unique_ptr<JNetworkManager> manager = std::make_unique<JNetworkManager>(nullptr, [this] {
        auto source = std::make_unique<ScriptedPortSource>();
        ports = source.get();
        return source;
    });
};

}  // namespace

TEST_F(JNetworkManagerCore, BuildsItsLinkObjectsInOrderAndAnswersAsBothSources)
{
    // Children in the order they were built: the Wi-Fi transports, then the
    // queues over them, then the identification probe, the upload preflight,
    // the plot-start reconciler and the delete batch.
    const QObjectList children = manager->children();
    ASSERT_EQ(children.size(), 8);
    EXPECT_NE(qobject_cast<QtWebSocketChannel *>(children.at(0)), nullptr);
    EXPECT_NE(qobject_cast<QtNetworkAccessor *>(children.at(1)), nullptr);
    EXPECT_EQ(children.at(2), LinkProbe::usbQueue(*manager));
    EXPECT_EQ(children.at(3), LinkProbe::httpQueue(*manager));
    EXPECT_EQ(children.at(4), LinkProbe::probe(*manager));
    EXPECT_NE(qobject_cast<rv::plotter::UploadPreflight *>(children.at(5)), nullptr);
    EXPECT_EQ(children.at(6), static_cast<QObject *>(LinkProbe::plotStarter(*manager).reconciler()));
    EXPECT_EQ(children.at(7), static_cast<QObject *>(manager->sdDeleteBatch()));
    EXPECT_EQ(LinkProbe::webSocket(*manager), children.at(0));

    // The card list is not a child and starts from the stored preferences.
    ASSERT_NE(manager->filemodel(), nullptr);
    EXPECT_EQ(manager->filemodel()->parent(), nullptr);
    EXPECT_EQ(int(manager->filemodel()->sortMode()), settings.fileListSortMode());
    EXPECT_EQ(manager->filemodel()->showPlottedFiles(), settings.showPlottedFiles());
    ASSERT_NE(manager->toolheadmodel(), nullptr);
    EXPECT_FALSE(manager->sdOperationOwner().busy());
    EXPECT_EQ(LinkProbe::xmodemTransfer(*manager).sender().state(), JXModemManager::Idle);

    // The meta-object answers for the class and both interfaces.
    EXPECT_NE(manager->qt_metacast("IWifiConfigSource"), nullptr);
    EXPECT_NE(manager->qt_metacast("IUsbAvailabilitySource"), nullptr);
    QObject *asObject = manager.get();
    EXPECT_EQ(qobject_cast<IWifiConfigSource *>(asObject), static_cast<IWifiConfigSource *>(manager.get()));
    EXPECT_EQ(qobject_cast<IUsbAvailabilitySource *>(asObject),
        static_cast<IUsbAvailabilitySource *>(manager.get()));

    // Nothing is pending or connected after construction.
    EXPECT_EQ(manager->pendingPlotStartAttemptId(), 0u);
    EXPECT_FALSE(manager->isPlotStartAwaitingHoming());
    EXPECT_EQ(manager->uploadState(), JNetworkManager::UploadState::Idle);
    EXPECT_EQ(manager->wifiConnState(), JNetworkManager::WifiConnState::Disconnected);
    EXPECT_EQ(manager->connectionUiState(), "disconnected");
}

TEST_F(JNetworkManagerCore, CardListPreferencesAreWrittenBack)
{
    const auto before = manager->filemodel()->sortMode();
    const auto other = before == sdFilesModel::SortMode::NameDesc ? sdFilesModel::SortMode::NameAsc
                                                                  : sdFilesModel::SortMode::NameDesc;
    manager->filemodel()->setSortMode(other);
    EXPECT_EQ(rv::settings::JSettings().fileListSortMode(), int(other));
    manager->filemodel()->setSortMode(before);
    EXPECT_EQ(rv::settings::JSettings().fileListSortMode(), int(before));
}

TEST_F(JNetworkManagerCore, WifiConfiguredFollowsThePlotterAddress)
{
    IWifiConfigSource *wifi = manager.get();
    QSignalSpy configured(manager.get(), &JNetworkManager::isWifiConfiguredChanged);
    struct Case
    {
        const char *address;
        bool configured;
    };
    const Case cases[] = {{"127.0.0.91", true}, {"0.0.0.0", false}, {"plotter name", true}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        configured.clear();
        settings.setPlotterIP(QString::fromLatin1(c.address));
        EXPECT_EQ(wifi->isWifiConfigured(), c.configured);
        ASSERT_EQ(configured.size(), 1);
        EXPECT_EQ(configured.at(0).at(0).toBool(), c.configured);
    }

    settings.setPlotterIP(QStringLiteral("127.0.0.91"));
    manager->setSettings(nullptr);
    EXPECT_FALSE(wifi->isWifiConfigured());
}

TEST_F(JNetworkManagerCore, AddressChangeVoidsWorkForThePreviousPlotter)
{
    rv::plottersim::HttpSim http;
    ASSERT_TRUE(http.listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    http.setLivePageId(std::nullopt);
    http.script().when(QStringLiteral("commandText=STALL"), HttpReply {.mode = HttpReply::Mode::Stall});
    QString cancelReason;
    QueuedCommand stalled = httpGet(QUrl(http.baseUrl().toString() + "/command?commandText=STALL"));
    stalled.onError = [&](const QString &reason) { cancelReason = reason; };
    LinkProbe::httpQueue(*manager)->enqueue(stalled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests().size() == 1; }, kCoreWaitMs));

    rv::plottersim::WebSocketSim ws;
    ASSERT_TRUE(ws.listen());
    LinkProbe::webSocket(*manager)->open(ws.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ws.clientCount() == 1; }, kCoreWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager->wifiConnState() == JNetworkManager::WifiConnState::Connected; }, kCoreWaitMs));

    const quint64 generation = LinkProbe::connectionState(*manager).generation();
    settings.setPlotterIP(QStringLiteral("127.0.0.92"));
    // Advanced by the change, and again when the closed channel reports its loss.
    EXPECT_GT(LinkProbe::connectionState(*manager).generation(), generation);
    EXPECT_EQ(cancelReason, "plotter IP changed");
    // The status channel to the previous address is closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ws.clientCount() == 0; }, kCoreWaitMs));
    EXPECT_EQ(LinkProbe::webSocket(*manager)->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(manager->wifiConnState(), JNetworkManager::WifiConnState::Disconnected);
}

TEST_F(JNetworkManagerCore, HttpCommandsShareTheGateAndGoWithoutPageIdWhileTheChannelIsDown)
{
    rv::plottersim::HttpSim http;
    ASSERT_TRUE(http.listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    http.setLivePageId(std::nullopt);

    // Another exchange holds the shared gate: the queued command waits for it.
    rv::plotter::AdmissionGrant held;
    auto ticket = LinkProbe::httpAdmission(*manager)->requestTicket(false, manager.get(),
        [&](rv::plotter::AdmissionOutcome, rv::plotter::AdmissionGrant grant) { held = std::move(grant); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.isActive(); }, kCoreWaitMs));
    LinkProbe::httpQueue(*manager)->enqueue(httpGet(QUrl(http.baseUrl().toString() + "/command?commandText=%3F")));
    QTest::qWait(200);
    EXPECT_TRUE(http.requests().isEmpty());

    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests().size() == 1; }, kCoreWaitMs));
    EXPECT_FALSE(http.requests().at(0).target.contains("PAGEID")) << http.requests().at(0).target.constData();
}

TEST_F(JNetworkManagerCore, FailedHttpCommandIsAWifiConnectionErrorWithoutTheSecret)
{
    rv::plottersim::HttpSim http;
    ASSERT_TRUE(http.listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    http.script().when(QStringLiteral("ESP401"), HttpReply {.status = 404, .body = "missing"});
    QSignalSpy errors(manager.get(), &JNetworkManager::connectionErrorOccurred);
    LinkProbe::httpQueue(*manager)->enqueue(
        httpGet(QUrl(http.baseUrl().toString() + "/command?commandText=%5BESP401%5DP=1%20T=S%20V=hunter2")));
    ASSERT_TRUE(errors.wait(kCoreWaitMs));
    const QList<QVariant> args = errors.at(0);
    EXPECT_EQ(args.at(0).toInt(),
        int(rv::plotter::ConnectionError::fromNetworkError(QNetworkReply::ContentNotFoundError)));
    EXPECT_EQ(args.at(4).toString(), "wifi");
    EXPECT_FALSE(args.at(3).toString().contains("hunter2")) << args.at(3).toString().toStdString();
    EXPECT_FALSE(manager->lastConnectionErrorDetail().contains("hunter2"));
    EXPECT_FALSE(manager->connectionDiagnosticsText().contains("hunter2"));

    // A reply its validator refuses counts as a plotter error of its own.
    errors.clear();
    QueuedCommand refused = httpGet(QUrl(http.baseUrl().toString() + "/command?commandText=%3F"));
    refused.validator = [](int, const QByteArray &, QString &detail) {
        detail = QStringLiteral("unexpected reply");
        return false;
    };
    http.setLivePageId(std::nullopt);
    LinkProbe::httpQueue(*manager)->enqueue(refused);
    ASSERT_TRUE(errors.wait(kCoreWaitMs));
    EXPECT_EQ(errors.at(0).at(0).toInt(), 603);
}

TEST_F(JNetworkManagerCore, LinkStatusPollRunsWhileAWifiPlotterIsSetAndTheAppIsActive)
{
    JNetworkManager::Tuning tuning;
    tuning.linkStatusPollMs = 600'000;
    LinkProbe::setTuning(*manager, tuning);
    EXPECT_FALSE(LinkProbe::linkStatusPoll(*manager).isActive());

    settings.setPlotterIP(QStringLiteral("127.0.0.91"));
    ASSERT_TRUE(LinkProbe::linkStatusPoll(*manager).isActive());

    // Unchanged activity, or a new address with the rule still holding,
    // keeps the running poll's phase.
    tuning.linkStatusPollMs = 400;
    LinkProbe::setTuning(*manager, tuning);
    manager->setApplicationActive(false);
    manager->setApplicationActive(true);
    QElapsedTimer started;
    started.start();
    QTest::qWait(200);
    manager->setApplicationActive(true);
    settings.setPlotterIP(QStringLiteral("127.0.0.93"));
    EXPECT_TRUE(LinkProbe::linkStatusPoll(*manager).isActive());
    if (started.elapsed() < 350) {
        EXPECT_LT(LinkProbe::linkStatusPoll(*manager).remainingMs(), 300);
    }

    struct Step
    {
        const char *what;
        std::function<void()> apply;
        bool running;
    };
    const Step steps[] = {
        {"inactive", [&] { manager->setApplicationActive(false); }, false},
        {"active again", [&] { manager->setApplicationActive(true); }, true},
        {"control hidden", [&] { settings.setShowControl(false); }, false},
        {"control shown", [&] { settings.setShowControl(true); }, true},
        {"no Wi-Fi plotter", [&] { settings.setPlotterIP(QString()); }, false},
        {"plotter set, settings detached",
            [&] {
                settings.setPlotterIP(QStringLiteral("127.0.0.91"));
                manager->setSettings(nullptr);
            },
            false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        EXPECT_EQ(LinkProbe::linkStatusPoll(*manager).isActive(), step.running);
    }
}

TEST_F(JNetworkManagerCore, TransportChooserSeesBothSides)
{
    RvUploadTransportManager chooser;
    chooser.setSettings(&settings);
    chooser.setWifiConfigSource(manager.get());
    chooser.setUsbAvailabilitySource(manager.get());
    EXPECT_EQ(chooser.resolveForUploadV2(), RvUploadTransportManager::Resolution::Wait);

    // A configured plotter counts only once its status channel is up.
    settings.setPlotterIP(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(chooser.wifiAvailable());
    rv::plottersim::WebSocketSim ws;
    ASSERT_TRUE(ws.listen());
    LinkProbe::webSocket(*manager)->open(ws.url());
    EXPECT_FALSE(manager->isTransportReadyForUpload(JNetworkManager::WiFi));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->isWifiReadyForUpload(); }, kCoreWaitMs));
    EXPECT_TRUE(chooser.wifiAvailable());
    EXPECT_FALSE(chooser.usbAvailable());

    openUsbLink();
    EXPECT_TRUE(chooser.usbAvailable());
    for (int transport : {0, 2, -1})
        EXPECT_TRUE(manager->isTransportReadyForUpload(transport)) << transport;
    // The new address was probed; the answer maps to available (2) or not (3).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager->wifiProbeState() != JNetworkManager::WifiProbing; }, kCoreWaitMs));
    EXPECT_EQ(manager->wifiAvailability(),
        manager->wifiProbeState() == JNetworkManager::WifiProbeAvailable ? 2 : 3);
    EXPECT_FALSE(manager->isWifiConnecting());
}

TEST_F(JNetworkManagerCore, TeardownWhileProbingWithTimersAndRequestsLive)
{
    JNetworkManager::Tuning tuning;
    tuning.probe = shortProbeDurations();
    tuning.listenWindowMs = 2000;
    LinkProbe::setTuning(*manager, tuning);
    settings.setPlotterIP(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(LinkProbe::linkStatusPoll(*manager).isActive());

    rv::plottersim::HttpSim http;
    ASSERT_TRUE(http.listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    http.setLivePageId(std::nullopt);
    http.script().when(QStringLiteral("commandText=STALL"), HttpReply {.mode = HttpReply::Mode::Stall});
    LinkProbe::httpQueue(*manager)->enqueue(httpGet(QUrl(http.baseUrl().toString() + "/command?commandText=STALL")));

    ASSERT_TRUE(pty.start());
    ASSERT_TRUE(sim.open(pty.endB()));
    manager->startUsbWatching();
    ports->plug({pty.endA(), 0x303A, 0x829C});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return LinkProbe::probe(*manager)->state() == rv::plotter::ProbeFsm::Probing; }, kCoreWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests().size() == 1; }, kCoreWaitMs));

    manager.reset();
    // Nothing late reaches the destroyed link.
    QTest::qWait(300);
    SUCCEED();
}
