#include "WifiLinkFixture.h"
#include "plotter/PlotterHostname.h"

using rv::plotter::defaultMdnsHostname;
using rv::plotter::deriveHostname;
using rv::plotter::JNetworkManager;

using rv::plottersim::HttpReply;
using ProbeState = JNetworkManager::WifiProbeState;

namespace {

void waitForProbe(JNetworkManager &manager)
{
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.wifiProbeState() != JNetworkManager::WifiProbing; }, kWifiWaitMs));
}

}  // namespace

TEST_F(WifiLinkFixture, ProbeAnswersTellWhetherTheControllerIsUp)
{
    startLink(QStringLiteral("127.0.0.111"));
    waitForProbe(manager);
    EXPECT_EQ(manager.wifiProbeState(), JNetworkManager::WifiProbeAvailable);

    struct Case
    {
        HttpReply reply;
        ProbeState expected;
    };
    const Case cases[] = {
        {HttpReply {.status = 404, .body = "no"}, JNetworkManager::WifiProbeNotYetUp},
        {HttpReply {.status = 500, .body = "no"}, JNetworkManager::WifiProbeNotYetUp},
        {HttpReply {.status = 503, .body = "no"}, JNetworkManager::WifiProbeNotYetUp},
        {HttpReply {.delayMs = 3000}, JNetworkManager::WifiProbeUnavailable},
        {HttpReply {.body = "{}"}, JNetworkManager::WifiProbeAvailable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.status);
        controller.http().script().when(QStringLiteral("^GET /files"), c.reply, 1);
        manager.probeWifi();
        // A second probe while one runs does nothing.
        manager.probeWifi();
        EXPECT_EQ(manager.wifiProbeState(), JNetworkManager::WifiProbing);
        waitForProbe(manager);
        EXPECT_EQ(manager.wifiProbeState(), c.expected);
    }
}

TEST_F(WifiLinkFixture, RefusedProbeFallsBackToTheHostNameOnce)
{
    startLink(QStringLiteral("127.0.0.112"), false);
    ScriptedDiscovery discovery;
    manager.setPlotterDiscovery(&discovery);
    const QString stock = defaultMdnsHostname();
    ASSERT_FALSE(stock.isEmpty());
    QSignalSpy suggestions(&manager, &JNetworkManager::wifiAddressChangedSuggestion);

    struct Case
    {
        const char *what;
        QString savedHostname;
        std::function<QString(const QString &)> answer;
        QStringList asked;
        ProbeState state;
        QStringList suggested;
    };
    const Case cases[] = {
        {"resolves to the saved address", QString(),
            [](const QString &) { return QStringLiteral("127.0.0.112"); }, {stock},
            JNetworkManager::WifiProbeUnreachable, {}},
        {"resolves elsewhere", QStringLiteral("my-plotter"),
            [](const QString &) { return QStringLiteral("127.0.0.113"); }, {"my-plotter"},
            JNetworkManager::WifiProbeUnreachable, {"127.0.0.113"}},
        {"saved name fails, stock name retried", QStringLiteral("my-plotter"),
            [](const QString &) { return QString(); }, {"my-plotter", stock},
            JNetworkManager::WifiProbeOffNetwork, {}},
        {"no saved name: the stock name only", QString(), [](const QString &) { return QString(); }, {stock},
            JNetworkManager::WifiProbeOffNetwork, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settings.setPlotterHostname(c.savedHostname);
        // A new address starts a probe with a fresh fallback.
        settings.setPlotterIP(QStringLiteral("127.0.0.99"));
        settings.setPlotterIP(plotterAddress);
        discovery.asked.clear();
        discovery.answer = c.answer;
        suggestions.clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return discovery.asked.size() >= c.asked.size(); }, kWifiWaitMs));
        QTest::qWait(100);
        EXPECT_EQ(discovery.asked, c.asked);
        EXPECT_EQ(manager.wifiProbeState(), c.state);
        QStringList suggested;
        for (const QList<QVariant> &args : suggestions)
            suggested.append(args.at(0).toString());
        EXPECT_EQ(suggested, c.suggested);
        EXPECT_EQ(settings.plotterIP(), plotterAddress);

        // The fallback runs once per address.
        manager.probeWifi();
        waitForProbe(manager);
        QTest::qWait(100);
        EXPECT_EQ(discovery.asked, c.asked);
    }

    settings.setPlotterHostname(QString());
}

TEST_F(WifiLinkFixture, PlotterBackWhileOfflineReconnectsByItself)
{
    tuning.reconnectStepMs = 50;
    startLink(QStringLiteral("127.0.0.114"), false);
    waitForProbe(manager);
    EXPECT_EQ(manager.wifiProbeState(), JNetworkManager::WifiProbeUnreachable);
    manager.reconnectFromOffline();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.wifiConnState() == JNetworkManager::WifiConnState::Offline; }, kWifiWaitMs));

    ASSERT_TRUE(controller.listen(QHostAddress(plotterAddress)));
    manager.probeWifi(true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return manager.wifiConnState() == JNetworkManager::WifiConnState::Connected; }, kWifiWaitMs));
}

TEST(PlotterHostname, DerivedNamesAreLowerCaseAndShort)
{
    EXPECT_EQ(deriveHostname(QStringLiteral("Canvero 1824")), "canvero-1824");
    EXPECT_EQ(deriveHostname(QStringLiteral("Shop #2 plotter!")), "shop-2-plotter");
    EXPECT_EQ(deriveHostname(QString(40, QLatin1Char('a'))).size(), 32);
}
