// Runs only in netns.sh's --avahi namespace: a private system bus and mDNS
// daemon on loopback, services published there with avahi-publish.

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DiscoveredPlottersListView.h"
#include "plotter/JPlotterDiscovery.h"
#include "plottersim/Esp800Responder.h"
#include "plottersim/HttpSim.h"

using rv::plotter::JPlotterDiscovery;

namespace {

using rv::plottersim::Esp800Controller;
using rv::plottersim::HttpSim;

// Keeps one avahi-publish process alive for each record. Avahi withdraws a record once the process
// that published it ends, so a Publisher has to stay in scope until the last check on the
// discovered list.
class Publisher
{
public:
    ~Publisher()
    {
        // kill() only asks for the end; waitForFinished() reaps the process, for up to 3 s each,
        // before its QProcess is destroyed.
        for (auto &process : m_processes) {
            process->kill();
            process->waitForFinished(3000);
        }
    }

    // A host name with its address, and an HTTP service on it.
    void publish(const QString &host, const QString &address, const QString &service, quint16 port)
    {
        // The address record comes first because the service below names this host through -H. -R
        // leaves out the reverse entry for the address.
        start({"-a", "-R", host, address});
        start({"-s", "-H", host, service, "_http._tcp", QString::number(port)});
    }

private:
    void start(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("avahi-publish"), arguments);
        // A failed start is recorded but doesn't stop the test here; the QProcess is stored either
        // way.
        EXPECT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(std::move(process));
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST(AvahiNamespace, PublishedPlotterIsListedAndOtherControllersAreNot)
{
#ifndef DNSSD_AVAILABLE
    GTEST_SKIP() << "built without DNS-SD";
#endif
    HttpSim plotter;
    ASSERT_TRUE(plotter.listen(QHostAddress(QStringLiteral("10.77.0.2"))));
    rv::plottersim::serveEsp800(plotter, Esp800Controller::Tovera);
    HttpSim other;
    ASSERT_TRUE(other.listen(QHostAddress(QStringLiteral("10.77.0.3"))));
    rv::plottersim::serveEsp800(other, Esp800Controller::OtherFirmware);

    Publisher publisher;
    publisher.publish("plotter-a.local", "10.77.0.2", "Plotter A", plotter.port());
    publisher.publish("other-b.local", "10.77.0.3", "Other B", other.port());

    JPlotterDiscovery discovery;
    ASSERT_TRUE(discovery.available());
    // The view holds a pointer to the discovery, so it is declared after it and destroyed before
    // it.
    DiscoveredPlottersListView view(&discovery);
    ASSERT_TRUE(view.load());
    // The 20 s scan outlasts the 15 s wait for the first row.
    discovery.startTimedScan(20000);
    ASSERT_TRUE(discovery.scanning());

    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rowTexts().size() == 1; }, 15000));
    EXPECT_EQ(view.rowTexts(), QStringList {"Shop plotter  (10.77.0.2)"});
    // A missing row proves nothing until the other controller has been asked. Its first request
    // marks that point, and the 500 ms after it give a wrongly added row time to show up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.requests().size() == 1; }, 15000));
    QTest::qWait(500);
    EXPECT_EQ(view.rowTexts(), QStringList {"Shop plotter  (10.77.0.2)"});
    EXPECT_EQ(plotter.requests().size(), 1);
    discovery.stopScan();
}

}  // namespace
