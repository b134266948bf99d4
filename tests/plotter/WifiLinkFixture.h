#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LinkProbe.h"
#include "app/LinkDiagnostics.h"
#include "plotter/IPlotterDiscovery.h"
#include "plotter/JNetworkManager.h"
#include "plotter/WifiChannel.h"
#include "plottersim/WifiController.h"
#include "rvtest/PrivateNetwork.h"
#include "settings/JSettings.h"

inline constexpr int kWifiWaitMs = 10000;

// Host-name resolution driven by the test: each request is recorded and
// answered on the next turn of the event loop by `answer` (an address, or
// empty for a failure).
class ScriptedDiscovery : public rv::plotter::IPlotterDiscovery
{
public:
    std::function<QString(const QString &hostname)> answer = [](const QString &) { return QString(); };
    QStringList asked;

    void verifyPlotterByHostnameResolution(const QString &hostname) override
    {
        asked.append(hostname);
        const QString ip = answer(hostname);
        QTimer::singleShot(0, this, [this, ip] {
            if (ip.isEmpty())
                Q_EMIT plotterVerificationFailed(QStringLiteral("no such host"));
            else
                Q_EMIT plotterVerified(ip);
        });
    }
};

// The link manager with no USB, its Wi-Fi plotter at 127.0.0.N, where a
// simulated controller serves HTTP on port 80 and the WebSocket on port 81
// (bound as root). Each test passes its own N.
class WifiLinkFixture : public ::testing::Test
{
protected:
    // The test's address is named later; any 127.0.0.N stands for whether
    // the fixed ports can be had at all.
    void SetUp() override
    {
        const QString why
            = rv::test::fixedPortsUnavailableReason(QHostAddress(QStringLiteral("127.0.0.1")), {80, 81});
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }

    void startLink(const QString &address, bool controllerUp = true)
    {
        ASSERT_TRUE(supportDir.isValid());
        plotterAddress = address;
        if (controllerUp) {
            ASSERT_TRUE(controller.listen(QHostAddress(address)));
        }
        settings.setShowControl(true);
        settings.setPlotterIP(QStringLiteral("0.0.0.0"));
        manager.setSettings(&settings);
        manager.setDiagnostics(&diagnostics);
        LinkProbe::setTuning(manager, tuning);
        settings.setPlotterIP(address);
    }
    void TearDown() override
    {
        manager.disconnectWebsocket();
        settings.setPlotterIP(QStringLiteral("0.0.0.0"));
    }

    void connectLink()
    {
        manager.reconnectFromOffline();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return manager.wifiConnState() == rv::plotter::JNetworkManager::WifiConnState::Connected; },
            kWifiWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::wifiChannel(manager).pageId().has_value(); }, kWifiWaitMs));
        // The status reports asked for on connect show the machine.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStateText() == "Idle"; }, kWifiWaitMs));
    }

    QList<QByteArray> requestTargets()
    {
        QList<QByteArray> targets;
        for (const rv::plottersim::HttpRequest &request : controller.http().requests())
            targets.append(QByteArray::fromPercentEncoding(request.target));
        return targets;
    }

    QTemporaryDir supportDir;
    rv::app::LinkDiagnostics diagnostics {supportDir.path() + QStringLiteral("/support")};
    rv::settings::JSettings settings;
    QString plotterAddress;
    rv::plotter::JNetworkManager::Tuning tuning;
    rv::plottersim::WifiController controller;
    rv::plotter::JNetworkManager manager;
};
