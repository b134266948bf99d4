// Runs in a private network namespace (netns.sh): every 10.77.0.N is a local
// address, so the simulated controllers stand where discovery probes.

#include <QHostInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeDnsSd.h"
#include "plotter/JPlotterDiscovery.h"
#include "plottersim/Esp800Responder.h"
#include "plottersim/HttpSim.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/SignalLog.h"

using rv::plotter::IDnsSd;
using rv::plotter::JPlotterDiscovery;

namespace {

using rv::plottersim::Esp800Controller;
using rv::plottersim::HttpReply;
using rv::plottersim::HttpSim;

QString address(int n)
{
    return QStringLiteral("10.77.0.%1").arg(n);
}

// GoogleTest builds a new fixture for each test, so the scan state, the fake's state and the
// simulators never carry over from one test to the next.
class DiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The probe sends this text after "RivvelVantor/" in its User-Agent, which the first test
        // compares in full.
        discovery.setApplicationVersionText(QStringLiteral("Rivvel Vantor Software - 4.1.91"));
    }

    // A simulated controller at 10.77.0.n.
    HttpSim &controller(int n, Esp800Controller kind,
        const QByteArray &line = rv::plottersim::kToveraEsp800Line, quint16 port = 0)
    {
        auto sim = std::make_unique<HttpSim>();
        // An ASSERT can't be used in a function that returns a value, so a failed listen is
        // recorded and the helper carries on; the test then fails without stopping here.
        EXPECT_TRUE(sim->listen(QHostAddress(address(n)), port));
        rv::plottersim::serveEsp800(*sim, kind, line);
        sims.push_back(std::move(sim));
        // The vector holds pointers, so this reference stays valid when later calls make the
        // vector grow. Tests rely on that when they keep several simulators at once.
        return *sims.back();
    }

    void announce(const QString &host, const QString &ip, quint16 port = 80)
    {
        FakeDnsSd::announce(*state, host, ip, port);
    }
    void announce(const QString &host, const HttpSim &sim)
    {
        announce(host, sim.baseUrl().host(), sim.port());
    }

    // Flattens each entry to "hostname|ipAddress|friendlyName" in list order, so comparing against
    // a QStringList checks the order of discovery as well as the contents.
    QStringList listed() const
    {
        QStringList entries;
        for (const QVariant &entry : discovery.discoveredPlotters()) {
            const QVariantMap map = entry.toMap();
            entries.append(map.value("hostname").toString() + '|' + map.value("ipAddress").toString() + '|'
                + map.value("friendlyName").toString());
        }
        return entries;
    }

    // Shared with the fake that discovery owns, so a test can still inject errors and read
    // counters after handing the client over. It has to be declared before discovery, whose
    // initializer uses it.
    std::shared_ptr<FakeDnsSd::State> state = std::make_shared<FakeDnsSd::State>();
    JPlotterDiscovery discovery {std::make_unique<FakeDnsSd>(state)};
    // Declared last and so destroyed first: the simulators go away while discovery still exists.
    std::vector<std::unique_ptr<HttpSim>> sims;
};

TEST_F(DiscoveryTest, ListsOnlyControllersAnsweringWithThePlottersFirmware)
{
    QSignalSpy found(&discovery, &JPlotterDiscovery::plotterFound);
    HttpSim &plotter = controller(11, Esp800Controller::Tovera);
    // The silent controller has to stay last, because the wait below uses others.last() to tell
    // when its probe has begun.
    const QList<HttpSim *> others {&controller(12, Esp800Controller::OtherFirmware),
        &controller(13, Esp800Controller::WebPage), &controller(14, Esp800Controller::Oversized),
        &controller(15, Esp800Controller::Silent)};
    // The hostname field is empty here, so the entry falls back to the announced name,
    // "bench-plotter". The first controller reports a name of its own, which replaces the
    // announced "esp-a".
    HttpSim &unnamed
        = controller(16, Esp800Controller::Tovera, "FW version: Rivvel Tovera Firmware v3#hostname:");

    discovery.startScan();
    announce("esp-a", plotter);
    for (int i = 0; i < others.size(); ++i)
        announce(QStringLiteral("esp-%1").arg(i), *others[i]);
    announce("bench-plotter", unnamed);

    // The silent one ends with the probe's 3000 ms time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return others.last()->requests().size() == 1; }, 5000));
    // Waits 500 ms past the time-out, so the silent probe has ended and a wrongly accepted
    // controller would be in the list by now.
    QTest::qWait(JPlotterDiscovery::kProbeTimeoutMs + 500);
    EXPECT_EQ(listed(),
        (QStringList {"shop-plotter|10.77.0.11|Shop plotter", "bench-plotter|10.77.0.16|Bench plotter"}));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0), (QList<QVariant> {"shop-plotter", "10.77.0.11", "Shop plotter"}));

    ASSERT_EQ(plotter.requests().size(), 1);
    const auto &probe = plotter.requests().first();
    // Decoded before comparing, so the check doesn't depend on whether the brackets were sent
    // percent-encoded.
    EXPECT_EQ(QUrl::fromPercentEncoding(probe.target), QStringLiteral("/command?commandText=[ESP800]"));
    EXPECT_EQ(probe.headers.value("user-agent"), "RivvelVantor/Rivvel Vantor Software - 4.1.91");
    EXPECT_EQ(probe.headers.value("accept-encoding"), "identity");
    EXPECT_EQ(probe.headers.value("accept-language"), "*");
    EXPECT_EQ(probe.headers.value("connection"), "close");
    EXPECT_FALSE(probe.headers.contains("cookie"));
}

TEST_F(DiscoveryTest, FilterListsSkipsAndDropsInOrder)
{
    rv::test::MessageCapture log;
    // Reports the name "once", so its entry reads the same whichever of its announcements leads to
    // the probe.
    HttpSim &once
        = controller(21, Esp800Controller::Tovera, "FW version: Rivvel Tovera Firmware v2#hostname:once");
    // The previous test shows that this kind of answer is rejected. Being listed below therefore
    // has to come from "tovera" in the announced name, matched without regard to case.
    HttpSim &stock = controller(22, Esp800Controller::WebPage);
    // Serves a valid firmware answer, so only its address can keep it off the list. It is set up
    // by hand because controller() binds to 10.77.0.n only.
    HttpSim loopback;
    ASSERT_TRUE(loopback.listen(QHostAddress::LocalHost));
    rv::plottersim::serveEsp800(loopback, Esp800Controller::Tovera);
    // This address isn't on the local network either, so its entry shows that the connected
    // plotter is accepted before the rule that turns away 8.8.8.8.
    discovery.setConnectedAddressProvider([] { return QStringLiteral("203.0.113.7"); });

    // Arriving while no scan runs: dropped on the filter's turn.
    discovery.startScan();
    announce("early", once);
    discovery.stopScan();
    // Runs the event loop so the pending announcement is really handled; without it the next check
    // would pass simply because nothing had happened yet.
    QTest::qWait(50);
    EXPECT_TRUE(once.requests().isEmpty());

    discovery.startScan();
    announce("connected", "203.0.113.7");
    announce("loop", loopback);
    announce("public", "8.8.8.8");
    announce("ToVeRa-desk", stock);
    announce("plotter-x", once);
    announce("plotter-y", once);  // the same address from another service
    announce("v6-only", QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 3; }, 3000));
    // Leaves time for a fourth entry or a second probe of the shared address to show up before the
    // exact checks.
    QTest::qWait(200);

    EXPECT_EQ(listed(),
        (QStringList {"connected|203.0.113.7|Connected", "ToVeRa-desk|10.77.0.22|ToVeRa desk",
            "once|10.77.0.21|Once"}));
    EXPECT_EQ(once.requests().size(), 1);
    EXPECT_TRUE(stock.requests().isEmpty());
    EXPECT_TRUE(loopback.requests().isEmpty());
    EXPECT_TRUE(
        log.contains(QtInfoMsg, "Discovery: listing connected plotter at \"203.0.113.7\" without probing"));
    EXPECT_TRUE(log.contains(
        QtInfoMsg, "Discovery: skipping \"loop\" at \"127.0.0.1\" (not a local-network address)"));
    EXPECT_TRUE(log.contains(
        QtInfoMsg, "Discovery: skipping \"public\" at \"8.8.8.8\" (not a local-network address)"));
    // Address lookups run on the interface their resolve reported.
    EXPECT_EQ(state->lookupInterfaces.count(3u), state->lookupInterfaces.size());
}

TEST_F(DiscoveryTest, WithoutAConnectedAddressTheProviderListsNothingByItself)
{
    // An empty result means no plotter is connected. The address that was listed in the previous
    // test is now treated like any other public one.
    discovery.setConnectedAddressProvider([] { return QString(); });
    discovery.startScan();
    announce("public", "203.0.113.7");
    QTest::qWait(50);
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(DiscoveryTest, NineCandidatesGiveEightProbesThenTheNinthWhenOneEnds)
{
    QList<HttpSim *> nine;
    for (int i = 0; i < 9; ++i) {
        HttpSim &sim = controller(31 + i, Esp800Controller::Tovera,
            QStringLiteral("FW version: Rivvel Tovera Firmware v2#hostname:p%1").arg(i).toUtf8());
        // The answers have to be held back long enough for all eight places to stay taken through
        // the 150 ms check below; quick answers would let the ninth probe in early.
        sim.script().when("ESP800",
            HttpReply {200,
                QStringLiteral("FW version: Rivvel Tovera Firmware v2#hostname:p%1").arg(i).toUtf8(), 400});
        nine.append(&sim);
    }
    // Starts at -1 so the final check also fails if the ninth controller is never asked. Otherwise
    // it holds the list size at the moment of that request, and 1 or more means an earlier probe
    // had already ended.
    qsizetype listedWhenNinthAsked = -1;
    QObject::connect(nine.last(), &HttpSim::requestReceived, [&] { listedWhenNinthAsked = listed().size(); });

    discovery.startScan();
    for (int i = 0; i < 9; ++i)
        announce(QStringLiteral("p%1").arg(i), *nine[i]);
    // Sums over all nine, so reaching 8 while the last one has none means that the first eight
    // were asked once each or that one was asked again.
    const auto asked = [&] {
        int n = 0;
        for (const HttpSim *sim : nine)
            n += sim->requests().size();
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked() == 8; }, 3000));
    QTest::qWait(150);
    EXPECT_TRUE(nine.last()->requests().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 9; }, 5000));
    EXPECT_GE(listedWhenNinthAsked, 1);
}

TEST_F(DiscoveryTest, ProbeLimitCountsProbedCandidatesPerScan)
{
    rv::test::MessageCapture log;
    discovery.startScan();
    // Listed by name without a probe, so these three must not use up the limit. If they did, the
    // first host refused would be host61 instead of host64.
    for (int i = 0; i < 3; ++i)
        announce(QStringLiteral("tovera-%1").arg(i), address(200 + i));
    // Nothing listens there: each probe is refused at once.
    for (int i = 0; i < JPlotterDiscovery::kMaxProbesPerScan + 1; ++i)
        announce(QStringLiteral("host%1").arg(i), address(100 + i));
    // The loop above announces 65 hosts, host0 to host64. The first 64 use up the limit, which
    // leaves host64 at 100 + 64 = 164 for the warning.
    QTest::qWait(300);
    const QString warning = QStringLiteral(
        "Discovery: probe limit of 64 reached this scan; not probing \"host64\" at \"10.77.0.164\"");
    EXPECT_TRUE(log.contains(QtWarningMsg, warning));
    EXPECT_EQ(log.messages().filter("probe limit").size(), 1);
    EXPECT_EQ(listed().size(), 3);

    // A new scan counts from 0 again.
    discovery.stopScan();
    // "later" doesn't match by name, so it can be listed only through a probe, which needs the
    // count to have been reset. A list size of 1 also shows that the three old entries were
    // cleared.
    HttpSim &sim = controller(40, Esp800Controller::Tovera);
    discovery.startScan();
    announce("later", sim);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 1; }, 3000));
    EXPECT_EQ(log.messages().filter("probe limit").size(), 1);
}

TEST_F(DiscoveryTest, StoppingVoidsRunningProbes)
{
    QList<HttpSim *> slow;
    for (int i = 0; i < 8; ++i) {
        HttpSim &sim = controller(51 + i, Esp800Controller::Tovera);
        sim.script().when("ESP800", HttpReply {200, rv::plottersim::kToveraEsp800Line, 400});
        slow.append(&sim);
    }
    discovery.startScan();
    for (int i = 0; i < 8; ++i)
        announce(QStringLiteral("slow%1").arg(i), *slow[i]);
    // Probes start in order of announcement, so a request at the last controller means all eight
    // places are taken when the scan stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.last()->requests().size() == 1; }, 3000));
    discovery.stopScan();

    // Had the stopped probes kept their places, fewer than eight would start.
    QList<HttpSim *> fresh;
    for (int i = 0; i < 8; ++i) {
        // These never answer, so any entry in the final check could come only from a probe of the
        // stopped scan.
        HttpSim &sim = controller(61 + i, Esp800Controller::Silent);
        fresh.append(&sim);
    }
    discovery.startScan();
    for (int i = 0; i < 8; ++i)
        announce(QStringLiteral("fresh%1").arg(i), *fresh[i]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.last()->requests().size() == 1; }, 3000));
    // Long enough for the delayed answers of the stopped scan to have arrived, had they still been
    // listened for.
    QTest::qWait(600);
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(DiscoveryTest, ScanLifecycle)
{
    rv::test::SignalLog emitted(&discovery);
    discovery.startScan();
    // Matched by name, so it is listed although no simulator runs at this address.
    announce("tovera-a", address(90));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 1; }, 1000));
    EXPECT_GT(state->liveOperations, 0);

    // Timing an untimed scan keeps its entries; starting again changes nothing.
    discovery.startTimedScan(10000);
    discovery.startScan();
    EXPECT_TRUE(discovery.scanning());
    EXPECT_EQ(listed().size(), 1);

    emitted.clear();
    discovery.stopScan();
    // Stopping by hand reports the state change but not scanFinished(), and it keeps the entries.
    // A second stop emits nothing.
    EXPECT_EQ(emitted.entries(), QStringList {"scanningChanged()"});
    EXPECT_EQ(state->liveOperations, 0);
    EXPECT_EQ(listed().size(), 1);
    discovery.stopScan();
    EXPECT_EQ(emitted.entries().size(), 1);

    emitted.clear();
    discovery.startTimedScan(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovery.scanning(); }, 2000));
    // In order: the start clears the old entry and turns scanning on, then the time-out turns
    // scanning off and reports the end. Only this last signal tells a timed end from a manual
    // stop.
    EXPECT_EQ(emitted.entries(),
        (QStringList {"plottersChanged()", "scanningChanged()", "scanningChanged()", "scanFinished()"}));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(DiscoveryTest, ScansThatCannotRunOrLoseTheDaemonFinish)
{
    rv::test::MessageCapture log;
    QSignalSpy finished(&discovery, &JPlotterDiscovery::scanFinished);

    state->browseError = -65537;
    // The browse is refused inside this call, so scanning is already false and scanFinished()
    // already emitted when it returns.
    discovery.startTimedScan(50);
    EXPECT_FALSE(discovery.scanning());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, "DNSServiceBrowse failed with error: -65537"));
    EXPECT_EQ(discovery.problem(), QStringLiteral("Network discovery couldn't start (DNS-SD error -65537)."));
    // Outlasts the 50 ms asked for above, so a timer left running would have emitted a second
    // scanFinished().
    QTest::qWait(100);
    EXPECT_EQ(finished.size(), 1);  // no timer was armed

    // A scan that starts clears the reason; losing the daemon gives another.
    QSignalSpy problemChanged(&discovery, &JPlotterDiscovery::problemChanged);
    state->browseError = 0;
    discovery.startScan();
    ASSERT_TRUE(discovery.scanning());
    EXPECT_EQ(discovery.problem(), QString());
    state->browseFailure(-65537);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovery.scanning(); }, 1000));
    // Losing the daemon reports the end of the scan even though this one had no time limit.
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(state->liveOperations, 0);
    EXPECT_EQ(discovery.problem(),
        QStringLiteral("Network discovery stopped: this computer's mDNS service stopped answering."));
    // The spy was created after the first failure, so it counts two changes: the reason cleared by
    // the new start, then the one set by the loss.
    EXPECT_EQ(problemChanged.size(), 2);

    // A null client stands for a build without DNS-SD: a scan never starts, yet it still reports
    // its end, so a caller waiting for scanFinished() isn't left hanging.
    JPlotterDiscovery without {std::unique_ptr<IDnsSd> {}};
    QSignalSpy withoutFinished(&without, &JPlotterDiscovery::scanFinished);
    without.startTimedScan();
    EXPECT_FALSE(without.available());
    EXPECT_FALSE(without.scanning());
    EXPECT_EQ(withoutFinished.size(), 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, "DNS-SD not available on this platform"));
    EXPECT_EQ(without.problem(), QStringLiteral("Network discovery isn't available in this build."));
}

// No daemon runs in this namespace: the system client's browse is refused.
TEST(SystemDnsSd, BrowseWithoutADaemonIsRefused)
{
    rv::test::MessageCapture log;
    // Default-constructed to get the system client, which is why this test doesn't use the fixture
    // with its fake.
    JPlotterDiscovery discovery;
    QSignalSpy finished(&discovery, &JPlotterDiscovery::scanFinished);
#ifndef DNSSD_AVAILABLE
    EXPECT_FALSE(discovery.available());
    // Returns from the test, so the checks below run only in builds with DNS-SD.
    GTEST_SKIP() << "built without DNS-SD";
#endif
    ASSERT_TRUE(discovery.available());
    discovery.startTimedScan(1000);
    EXPECT_FALSE(discovery.scanning());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, "DNSServiceBrowse failed with error: -65537"));
    // The fake's -65537 gave the general "couldn't start" text, while the same code from the
    // system client gives this one, which names the service.
    EXPECT_EQ(discovery.problem(),
        QStringLiteral(
            "Network discovery can't run: this computer's mDNS service (avahi-daemon) isn't running."));
}

// Replaces the name lookup with canned answers and records each name asked for, so verification
// runs without a resolver but still makes real HTTP requests to the simulators.
class VerificationTest : public DiscoveryTest
{
protected:
    void SetUp() override
    {
        // Overriding SetUp() hides the base version, so it has to be called for the version text
        // to be set.
        DiscoveryTest::SetUp();
        discovery.setHostLookup([this](const QString &name, std::function<void(const QHostInfo &)> done) {
            asked.append(name);
            QHostInfo info;
            if (name == QLatin1String("missing.local")) {
                info.setError(QHostInfo::HostNotFound);
                info.setErrorString(QStringLiteral("Host not found"));
            } else if (name != QLatin1String("nothing.local")) {
                // The link-local IPv6 address comes first on purpose: the tests expect the IPv4
                // address to be reported, so verification can't just stop at the first result. A
                // name that was never registered gets a null second address.
                info.setAddresses(
                    {QHostAddress(QStringLiteral("fe80::1")), QHostAddress(addresses.value(name))});
            }
            // Delivers the result from the event loop, after the call has returned, as a real
            // lookup would. With discovery as the context object, the callback is dropped if
            // discovery is destroyed first.
            QTimer::singleShot(0, &discovery, [done, info] { done(info); });
        });
    }

    // A web server at 10.77.0.n, port 80, answering "/" with the status.
    void server(const QString &name, int n, int status)
    {
        // Fixed to port 80 because verification is given only a host name and has no announced
        // port to use.
        HttpSim &sim = controller(n, Esp800Controller::Tovera, rv::plottersim::kToveraEsp800Line, 80);
        sim.script().when("^GET /$", HttpReply {status, "page"});
        addresses.insert(name, address(n));
    }

    QStringList asked;
    QHash<QString, QString> addresses;
};

TEST_F(VerificationTest, WebServersThatAnswerVerify)
{
    struct Case
    {
        const char *hostname;
        int status;
        bool verified;
    } cases[] = {
        {"plotter-ok", 200, true},
        {"plotter-forbidden", 403, true},
        {"plotter-missing-page", 404, true},
        {"plotter-login", 401, false},
        {"plotter-broken", 500, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.hostname);
        // Each case gets its own address, 71 to 75, because the earlier simulators stay alive in
        // sims and still hold port 80 on theirs.
        server(QString::fromLatin1(c.hostname) + ".local", 71 + int(i), c.status);
        // Created anew for each case, so the counts start from 0 and the wait can look for exactly
        // one signal of either kind.
        QSignalSpy verified(&discovery, &JPlotterDiscovery::plotterVerified);
        QSignalSpy failed(&discovery, &JPlotterDiscovery::plotterVerificationFailed);
        discovery.verifyPlotterByHostnameResolution(QString::fromLatin1(c.hostname));
        ASSERT_TRUE(QTest::qWaitFor([&] { return verified.size() + failed.size() == 1; }, 5000));
        // Gives a second, contradictory signal time to arrive before the count is checked again.
        QTest::qWait(20);
        EXPECT_EQ(verified.size() + failed.size(), 1);
        if (c.verified) {
            ASSERT_EQ(verified.size(), 1);
            EXPECT_EQ(verified.at(0).at(0).toString(), address(71 + int(i)));
        } else {
            ASSERT_EQ(failed.size(), 1);
            EXPECT_TRUE(
                failed.at(0).at(0).toString().startsWith("Resolved hostname but HTTP probe failed: "));
        }
    }
}

TEST_F(VerificationTest, NamesLookupsAndFailures)
{
    server("plotter.local", 81, 200);
    server("two.local", 82, 404);
    QSignalSpy verified(&discovery, &JPlotterDiscovery::plotterVerified);
    QSignalSpy failed(&discovery, &JPlotterDiscovery::plotterVerificationFailed);

    discovery.verifyPlotterByHostnameResolution("");
    // An empty name fails within the call, before any lookup, so no waiting is needed here.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Plotter hostname is empty"));
    EXPECT_TRUE(asked.isEmpty());

    // Two at once each report.
    discovery.verifyPlotterByHostnameResolution("plotter");
    discovery.verifyPlotterByHostnameResolution("two.local");
    // Only a lower-case ".local" counts as already present, so this name is asked for as
    // "plotter.LOCAL.local". No server is registered under it, which makes it one of the four
    // failures.
    discovery.verifyPlotterByHostnameResolution("plotter.LOCAL");
    discovery.verifyPlotterByHostnameResolution("missing");
    discovery.verifyPlotterByHostnameResolution("nothing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return verified.size() == 2 && failed.size() == 4; }, 5000));
    EXPECT_EQ(asked,
        (QStringList {
            "plotter.local", "two.local", "plotter.LOCAL.local", "missing.local", "nothing.local"}));
    // Compared as a set, because the two HTTP requests may finish in either order; the lookups
    // above are recorded in call order.
    EXPECT_EQ(QSet<QString>({verified.at(0).at(0).toString(), verified.at(1).at(0).toString()}),
        (QSet<QString> {address(81), address(82)}));
    QStringList reasons;
    // Starts at 1 to leave out the empty-name failure checked earlier.
    for (int i = 1; i < failed.size(); ++i)
        reasons.append(failed.at(i).at(0).toString());
    EXPECT_TRUE(reasons.contains("Cannot resolve missing.local: Host not found"));
    EXPECT_TRUE(reasons.contains("Resolved nothing.local to no addresses"));
}

}  // namespace
