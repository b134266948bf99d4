// Runs the setup wizard's tests (wizard/tst_*.qml) against the real link
// manager: its USB link goes to the simulated controller on a pty that the
// test plugs in (its card takes uploads by XModem), and after the restart
// the simulated controller answers on 127.0.0.N over HTTP and the WebSocket. "rig" plugs and unplugs, reports
// what the simulator received and what the manager's links are doing;
// "webLinks" the links the real URL opener opened.
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <memory>

#include "ScriptedUsbLink.h"
#include "ShortProbeDurations.h"
#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/JUrlOpener.h"
#include "app/LinkDiagnostics.h"
#include "plotter/JNetworkManager.h"
#include "plottersim/CardController.h"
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
    // Made before the application and its threads, as a network namespace
    // is the calling thread's.
    SetupWizardRig() { rv::test::enterPrivateNetworkIfAsked(); }

    // The simulated controller's network address.
    Q_INVOKABLE QString controllerAddress() const { return m_address; }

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
        const QString why = rv::test::fixedPortsUnavailableReason(QHostAddress(m_address), {80, 81});
        if (!why.isEmpty()) {
            qWarning().noquote() << "SKIP:" << why;
            std::exit(77);
        }
        if (!m_pty.start() || !m_sim->open(m_pty.endB()) || !m_controller->listen(QHostAddress(m_address)))
            qFatal("the simulated controller could not start");
        resetSettings();
        m_manager->startUsbWatching();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setNetworkManager(m_manager.get());
        app.setSettings(m_settings.get());
        app.setUrlOpener(m_opener.get());
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), this);
        engine->rootContext()->setContextProperty(QStringLiteral("webLinks"), m_webLinks.get());
    }

    void cleanupTestCase()
    {
        m_manager->disconnectWebsocket();
        m_manager.reset();
        m_settings->setPlotterIP(QStringLiteral("0.0.0.0"));
    }

private:
    SerialPortRecord plotterPort() const { return {m_pty.endA(), 0x303A, 0x829C}; }

    const QString m_address = QStringLiteral("127.0.0.161");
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
};

QUICK_TEST_MAIN_WITH_SETUP(setup_wizard, SetupWizardRig)

#include "SetupWizardTestMain.moc"
