// A Wi-Fi plotter reached by its address in the main window, with the real
// link and the system's discovery against a simulated controller: the
// address typed on the machine page or in the scan pop-up opens the status
// channel, a saved address brings the link up once the plotter answers, and
// a scan that can't run says why. Runs in a private network namespace
// (tests/plotter/netns.sh) where no mDNS daemon runs.
#include <QHostInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LinkProbe.h"
#include "MainWindowFixture.h"
#include "app/LinkDiagnostics.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JPlotterDiscovery.h"
#include "plotter/LinkTuning.h"
#include "plotter/RvUploadTransportManager.h"
#include "plottersim/WifiController.h"
#include "settings/JSettings.h"

namespace {

constexpr int kWaitMs = 10000;
const QString kNoDaemon = QStringLiteral(
    "Network discovery can't run: this computer's mDNS service (avahi-daemon) isn't running.");

class WifiAddressProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(supportDir.isValid());
        rv::settings::JSettings *settings = context->settings();
        settings->setShowControl(true);
        settings->setShownFirmwareUpdateNotice(true);
        settings->setPlotterIP(QStringLiteral("0.0.0.0"));
        rv::plotter::JNetworkManager::Tuning tuning;
        tuning.linkStatusPollMs = 300;
        LinkProbe::setTuning(link, tuning);
        link.setPlotterConfigManager(context->plotterConfigManager());
        link.setSettings(settings);
        link.setDiagnostics(&diagnostics);
        link.setPlotterDiscovery(&discovery);
        // The plotter's name is not known in this network.
        discovery.setHostLookup(
            [](const QString &, std::function<void(const QHostInfo &)> done) { done(QHostInfo()); });
        entryObjects = {.networkManager = &link, .plotterDiscovery = &discovery};
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    void TearDown() override
    {
        context->uploadTransportManager()->setWifiConfigSource(nullptr);
        link.disconnectWebsocket();
        context->settings()->setPlotterIP(QStringLiteral("0.0.0.0"));
        root.reset();
    }

    bool waitConnected()
    {
        return QTest::qWaitFor(
            [&] { return link.wifiConnState() == rv::plotter::JNetworkManager::WifiConnState::Connected; },
            kWaitMs);
    }

    QQuickItem *machinePage()
    {
        EXPECT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
        QQuickItem *page = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
                page = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("discoveredPlotters")));
                return page && page->isVisible();
            },
            kWaitMs));
        return page;
    }

    QQuickItem *named(QObject *parent, const char *name)
    {
        return qobject_cast<QQuickItem *>(findNamed(parent, QLatin1String(name)));
    }

    // Replaces the field's text as a user does: click, select all, type.
    void typeInto(QQuickItem *field, const QString &text)
    {
        ASSERT_NO_FATAL_FAILURE(click(field));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
        ASSERT_EQ(field->property("text").toString(), text);
    }

    QTemporaryDir supportDir;
    rv::app::LinkDiagnostics diagnostics {supportDir.path() + QStringLiteral("/support")};
    rv::plotter::JPlotterDiscovery discovery;
    rv::plotter::JNetworkManager link;
};

// The machine page where "No plotters found" stood: a typed address is
// checked, then stored and connected to.
TEST_F(WifiAddressProgramTest, AnAddressTypedOnTheMachinePageOpensTheStatusChannel)
{
    rv::plottersim::WifiController controller;
    ASSERT_TRUE(controller.listen(QHostAddress(QStringLiteral("127.0.0.177"))));
    QQuickItem *page = machinePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(named(page, "discoveredEmptyText")->property("text").toString(),
        QStringLiteral("No plotters found on this network."));
    QQuickItem *field = named(page, "plotterAddressField");
    QQuickItem *connect = named(page, "plotterAddressConnectButton");
    QQuickItem *problem = named(page, "plotterAddressProblem");
    ASSERT_TRUE(field && connect && problem);
    EXPECT_EQ(connect->property("text").toString(), QStringLiteral("Connect"));

    // Not an address: a path would change what the link's requests ask for.
    for (const QString &bad : {QStringLiteral("127.0.0.177/files?x=1"), QStringLiteral("127.0.0.300")}) {
        SCOPED_TRACE(bad.toStdString());
        ASSERT_NO_FATAL_FAILURE(typeInto(field, bad));
        ASSERT_NO_FATAL_FAILURE(click(connect));
        EXPECT_TRUE(problem->isVisible());
        EXPECT_EQ(problem->property("text").toString(),
            QStringLiteral("Enter an address like 192.168.1.100 or myplotter.local."));
        EXPECT_EQ(context->settings()->plotterIP(), QStringLiteral("0.0.0.0"));
    }

    ASSERT_NO_FATAL_FAILURE(typeInto(field, QStringLiteral(" 127.0.0.177")));
    EXPECT_FALSE(problem->isVisible());
    ASSERT_NO_FATAL_FAILURE(click(connect));
    EXPECT_EQ(context->settings()->plotterIP(), QStringLiteral("127.0.0.177"));
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(controller.ws().clientCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.machineStateText() == QLatin1String("Idle"); }, kWaitMs));
}

// Without an mDNS daemon the scan says why, on the pop-up and on the machine
// page; the pop-up's address reaches the plotter all the same. "Enter IP…"
// opens it for the address alone.
TEST_F(WifiAddressProgramTest, AScanWithoutTheDaemonSaysWhyAndTheTypedAddressConnects)
{
    rv::plottersim::WifiController controller;
    ASSERT_TRUE(controller.listen(QHostAddress(QStringLiteral("127.0.0.178"))));
    QObject *popup = findNamed(root.get(), QStringLiteral("plotterScanPopup"));
    ASSERT_TRUE(popup);

    QObject *enterIp = root->findChild<QObject *>(QStringLiteral("enterPlotterAddressAction"));
    ASSERT_TRUE(enterIp);
    EXPECT_EQ(enterIp->property("text").toString(), QStringLiteral("Enter IP…"));
    QMetaObject::invokeMethod(enterIp, "trigger");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    EXPECT_EQ(popup->property("title").toString(), QStringLiteral("Connect to Your Plotter"));
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    EXPECT_FALSE(named(content, "scanStatusText")->isVisible());
    EXPECT_FALSE(discovery.scanning());
    QMetaObject::invokeMethod(popup, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, kWaitMs));

    QObject *scan = root->findChild<QObject *>(QStringLiteral("scanForPlottersAction"));
    ASSERT_TRUE(scan);
    QMetaObject::invokeMethod(scan, "trigger");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    EXPECT_EQ(popup->property("title").toString(), QStringLiteral("Scan for Plotters"));
    EXPECT_FALSE(discovery.scanning());
    EXPECT_EQ(named(content, "scanStatusText")->property("text").toString(), kNoDaemon);

    QQuickItem *field = named(content, "plotterAddressField");
    ASSERT_TRUE(field);
    ASSERT_NO_FATAL_FAILURE(typeInto(field, QStringLiteral("127.0.0.178")));
    ASSERT_NO_FATAL_FAILURE(click(named(content, "plotterAddressConnectButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, kWaitMs));
    EXPECT_EQ(context->settings()->plotterIP(), QStringLiteral("127.0.0.178"));
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(controller.ws().clientCount(), 1);

    link.disconnectWebsocket();
    context->settings()->setPlotterIP(QStringLiteral("0.0.0.0"));
    QQuickItem *page = machinePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(named(page, "discoveredEmptyText")->property("text").toString(), kNoDaemon);
}

// A saved address whose plotter was off: the upload's reason names the
// machine page's Connect, which is there with the address; once the link's
// status poll finds the plotter answering, the status channel opens without it.
TEST_F(WifiAddressProgramTest, ASavedAddressComesUpOnceThePlotterAnswers)
{
    rv::plotter::RvUploadTransportManager *chooser = context->uploadTransportManager();
    chooser->setWifiConfigSource(&link);
    context->settings()->setPlotterIP(QStringLiteral("127.0.0.179"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return link.wifiProbeState() == rv::plotter::JNetworkManager::WifiProbeUnreachable
                || link.wifiProbeState() == rv::plotter::JNetworkManager::WifiProbeOffNetwork;
        },
        kWaitMs));
    QTest::qWait(700);  // two polls find nobody
    EXPECT_EQ(link.wifiConnState(), rv::plotter::JNetworkManager::WifiConnState::Disconnected);
    EXPECT_EQ(chooser->wifiUnavailableReason(),
        QStringLiteral("Plotter not connected over WiFi — use Connect in the Machine tab."));
    QQuickItem *page = machinePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(named(page, "plotterAddressField")->property("text").toString(), QStringLiteral("127.0.0.179"));
    QQuickItem *connect = named(page, "plotterAddressConnectButton");
    EXPECT_TRUE(connect->isVisible() && connect->isEnabled());
    EXPECT_EQ(connect->property("text").toString(), QStringLiteral("Connect"));

    rv::plottersim::WifiController controller;
    ASSERT_TRUE(controller.listen(QHostAddress(QStringLiteral("127.0.0.179"))));
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(controller.ws().clientCount(), 1);
}

}  // namespace
