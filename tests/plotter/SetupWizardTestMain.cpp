// Runs the setup wizard's tests (wizard/tst_*.qml) against the real link
// manager: its USB link goes to the simulated controller on a pty that the
// test plugs in (its card takes uploads by XModem), and after the restart
// the simulated controller answers on 10.77.0.N over HTTP and the WebSocket. "rig" plugs and unplugs, reports
// what the simulator received and what the manager's links are doing;
// "webLinks" the links the real URL opener opened. The network discovery is
// the real one (App.plotterDiscovery): "rig" announces plotters over a DNS-SD
// client of the test's and answers its host-name lookups; a second
// simulated plotter answers next to the controller. The addresses are local
// only in the private network netns.sh gives the test.
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "FakeDnsSd.h"
#include "ScriptedUsbLink.h"
#include "ShortProbeDurations.h"
#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/JUrlOpener.h"
#include "app/LinkDiagnostics.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JPlotterDiscovery.h"
#include "plottersim/CardController.h"
#include "plottersim/Esp800Responder.h"
#include "plottersim/HttpSim.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/WifiController.h"
#include "plottersim/XModemReceiver.h"
#include "rvtest/OpenedWebLinks.h"
#include "rvtest/PrivateNetwork.h"
#include "settings/JSettings.h"

using rv::plotter::JNetworkManager;
using rv::plotter::SerialPortRecord;

namespace {

// The shortened USB protocol, with the shipped quarantine and a settle long
// enough for the wizard's checks after a reopened port.
JNetworkManager::Tuning wizardTuning()
{
    JNetworkManager::Tuning t = shortUsbTuning();
    const JNetworkManager::Tuning shipped;
    t.quarantineBaseMs = shipped.quarantineBaseMs;
    t.quarantineMaxMs = shipped.quarantineMaxMs;
    t.usbSetupSettleMs = 8000;
    return t;
}

}  // namespace

class SetupWizardRig : public QObject
{
    Q_OBJECT

public:
    // The simulated controller's network address.
    Q_INVOKABLE QString controllerAddress() const { return m_address; }
    // Another plotter's, on the same network.
    Q_INVOKABLE QString otherPlotterAddress() const { return m_otherAddress; }

    // Announces a web service of the host at the address to the running
    // browse, as the DNS-SD daemon would; false while nothing browses.
    Q_INVOKABLE bool announce(const QString &host, const QString &address)
    {
        if (!m_dnsSd->browse)
            return false;
        FakeDnsSd::announce(*m_dnsSd, host, address, 80);
        return true;
    }
    // The host names discovery has asked to look up, in order.
    Q_INVOKABLE QStringList hostLookups() const { return m_lookupNames; }
    // Answers every waiting host-name lookup with the address.
    Q_INVOKABLE void answerHostLookups(const QString &address)
    {
        QHostInfo info;
        info.setAddresses({QHostAddress(address)});
        for (auto &done : std::exchange(m_waitingLookups, {}))
            done(info);
    }

    // What the simulated controller answers to "$I" names as its firmware.
    Q_INVOKABLE void setFirmwareName(const QString &name) { m_sim->setFirmwareName(name); }
    Q_INVOKABLE void plugPlotter()
    {
        m_plugged = true;
        m_ports->plug(plotterPort());
    }
    Q_INVOKABLE void unplugPlotter()
    {
        if (m_plugged)
            m_ports->unplug(plotterPort());
        m_plugged = false;
    }

    // The lines the simulator received over USB, as text with their endings.
    Q_INVOKABLE QStringList usbLines() const
    {
        QStringList lines;
        for (const QByteArray &line : m_sim->log().data())
            lines.append(QString::fromUtf8(line));
        return lines;
    }

    // A file on the card of the plotter on USB.
    Q_INVOKABLE QString cardFile(const QString &name) const
    {
        return QString::fromUtf8(m_card->card().fileData(name));
    }

    Q_INVOKABLE bool webSocketOpen() const { return m_controller->ws().clientCount() > 0; }

    Q_INVOKABLE QString folderUrl() const { return QUrl::fromLocalFile(m_files.path()).toString(); }
    Q_INVOKABLE QString readFile(const QString &name) const
    {
        QFile file(m_files.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Puts the settings the wizard reads back to a first start.
    Q_INVOKABLE void resetSettings()
    {
        m_settings->setPlotterName(QString());
        m_settings->setPlotterHostname(QString());
        m_settings->setSetupWifiSsid(QString());
        m_settings->setPlotterIP(QStringLiteral("0.0.0.0"));
        m_settings->setExportFilesDialogPath(QUrl::fromLocalFile(m_files.path()));
    }

public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        rv::app::AppContext::registerQmlTypes();
        m_sim = std::make_unique<rv::plottersim::SerialSim>();
        m_receiver = std::make_unique<rv::plottersim::XModemReceiver>(*m_sim);
        m_card = std::make_unique<rv::plottersim::CardController>(*m_sim, *m_receiver);
        m_controller = std::make_unique<rv::plottersim::WifiController>();
        m_diagnostics
            = std::make_unique<rv::app::LinkDiagnostics>(m_files.path() + QStringLiteral("/support"));
        m_settings = std::make_unique<rv::settings::JSettings>();
        m_opener = std::make_unique<rv::app::JUrlOpener>();
        m_webLinks = std::make_unique<rv::test::OpenedWebLinks>();
        m_manager = makeScriptedUsbLink(*m_settings, *m_diagnostics, wizardTuning(), m_ports);
        for (const QString &address : {m_address, m_otherAddress}) {
            const QString why = rv::test::fixedPortsUnavailableReason(QHostAddress(address), {80, 81});
            if (!why.isEmpty()) {
                qWarning().noquote() << "SKIP:" << why;
                std::exit(77);
            }
        }
        if (!m_pty.start() || !m_sim->open(m_pty.endB()) || !m_controller->listen(QHostAddress(m_address))
            || !m_otherPlotter.listen(QHostAddress(m_otherAddress), 80))
            qFatal("the simulated controller could not start");
        // After its restart the plotter names itself on the network by the
        // host name it was given, in its own letters.
        rv::plottersim::serveEsp800(m_controller->http(), rv::plottersim::Esp800Controller::Tovera,
            "FW version: Rivvel Tovera Firmware v2.11.5#FW target:x#hostname:My-Plotter-2 (STA mode)");
        rv::plottersim::serveEsp800(m_otherPlotter, rv::plottersim::Esp800Controller::Tovera,
            "FW version: Rivvel Tovera Firmware v2.11.5#FW target:x#hostname:other-plotter (STA mode)");
        m_discovery = std::make_unique<rv::plotter::JPlotterDiscovery>(std::make_unique<FakeDnsSd>(m_dnsSd));
        m_discovery->setSettings(m_settings.get());
        m_discovery->setHostLookup([this](const QString &name, std::function<void(const QHostInfo &)> done) {
            m_lookupNames.append(name);
            m_waitingLookups.push_back(std::move(done));
        });
        resetSettings();
        m_manager->startUsbWatching();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setNetworkManager(m_manager.get());
        app.setSettings(m_settings.get());
        app.setUrlOpener(m_opener.get());
        app.setPlotterDiscovery(m_discovery.get());
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), this);
        engine->rootContext()->setContextProperty(QStringLiteral("webLinks"), m_webLinks.get());
    }

    void cleanupTestCase()
    {
        m_manager->disconnectWebsocket();
        m_discovery.reset();
        m_manager.reset();
        m_settings->setPlotterIP(QStringLiteral("0.0.0.0"));
    }

private:
    SerialPortRecord plotterPort() const { return {m_pty.endA(), 0x303A, 0x829C}; }

    const QString m_address = QStringLiteral("10.77.0.161");
    const QString m_otherAddress = QStringLiteral("10.77.0.9");
    QTemporaryDir m_files;
    rv::plottersim::PtyPair m_pty;
    std::unique_ptr<rv::plottersim::SerialSim> m_sim;
    std::unique_ptr<rv::plottersim::XModemReceiver> m_receiver;
    std::unique_ptr<rv::plottersim::CardController> m_card;
    std::unique_ptr<rv::plottersim::WifiController> m_controller;
    std::unique_ptr<rv::app::LinkDiagnostics> m_diagnostics;
    std::unique_ptr<rv::settings::JSettings> m_settings;
    std::unique_ptr<rv::app::JUrlOpener> m_opener;
    std::unique_ptr<rv::test::OpenedWebLinks> m_webLinks;
    ScriptedPortSource *m_ports = nullptr;
    bool m_plugged = false;
    std::unique_ptr<JNetworkManager> m_manager;
    rv::plottersim::HttpSim m_otherPlotter;
    std::shared_ptr<FakeDnsSd::State> m_dnsSd = std::make_shared<FakeDnsSd::State>();
    std::unique_ptr<rv::plotter::JPlotterDiscovery> m_discovery;
    QStringList m_lookupNames;
    std::vector<std::function<void(const QHostInfo &)>> m_waitingLookups;
};

QUICK_TEST_MAIN_WITH_SETUP(setup_wizard, SetupWizardRig)

#include "SetupWizardTestMain.moc"
