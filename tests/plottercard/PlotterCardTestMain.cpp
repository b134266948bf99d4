// Runs the plotter card's tests (tst_*.qml) against the real link manager
// and job queue (App.vantorJobQueue): the link's USB line goes to the simulated
// controller on a socat pty that the test plugs in; the controller's card
// takes uploads by XModem, runs files, holds, homes and deletes. "rig"
// plugs, unplugs and cuts the line, edits the card and reports what the
// controller received, and starts a simulated Wi-Fi controller the link
// can take instead; "webLinks" the links the real URL opener opened.
// "companionSettings" are settings of a store of their own, for the dialogs
// whose switches would otherwise turn the real link's machine control off.
// The few upload states the simulated controller can't bring about at will
// are set on the link's own upload state, which announces them itself.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "../plotter/LinkProbe.h"
#include "../plotter/ScriptedUsbLink.h"
#include "../plotter/ShortProbeDurations.h"
#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/JUrlOpener.h"
#include "app/LinkDiagnostics.h"
#include "app/RvClipboardOpener.h"
#include "app/RvModalRegistry.h"
#include "plotter/JNetworkManager.h"
#include "plottersim/CardController.h"
#include "plottersim/MachineController.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/WifiController.h"
#include "plottersim/XModemReceiver.h"
#include "queue/RvVantorJobQueue.h"
#include "rvtest/OpenedWebLinks.h"
#include "rvtest/PrivateNetwork.h"
#include "settings/JSettings.h"

class PlotterCardRig : public QObject
{
    Q_OBJECT

public:
    // Made first thing in main, before any thread: the Wi-Fi controller's
    // fixed ports are then the test's own network's.
    PlotterCardRig() { rv::test::enterPrivateNetworkIfAsked(); }

    Q_INVOKABLE void plugPlotter()
    {
        if (m_plugged)
            return;
        m_plugged = true;
        m_ports->plug(plotterPort());
    }
    Q_INVOKABLE void unplugPlotter()
    {
        if (m_plugged)
            m_ports->unplug(plotterPort());
        m_plugged = false;
    }

    // Ends socat by its pid: the line is cut under both ends.
    Q_INVOKABLE void cutLine() { m_pty.stop(); }

    // A mute controller: its reports stop (the simulator's end is reopened)
    // and lines are read, never answered.
    Q_INVOKABLE bool setAnswering(bool answering)
    {
        m_sim->setAnswering(answering);
        if (answering)
            return true;
        m_sim->close();
        return m_sim->open(m_pty.endB());
    }
    Q_INVOKABLE void setHomed(bool homed) { m_machine->setHomed(homed); }
    Q_INVOKABLE void setRunMs(int ms) { m_machine->setRunMs(ms); }
    // A run that stops half-way with "ALARM:3".
    Q_INVOKABLE void setAlarmMidRun(bool alarm) { m_machine->setAlarmMidRun(alarm); }

    // The lines the controller received, as text with their endings.
    Q_INVOKABLE QStringList usbLines() const
    {
        QStringList lines;
        for (const QByteArray &line : m_sim->log().data())
            lines.append(QString::fromUtf8(line));
        return lines;
    }

    Q_INVOKABLE void addCardFile(const QString &path)
    {
        m_card->card().storeFile(path, "G0 X1\n");
        m_card->cardChanged();
    }
    Q_INVOKABLE void clearCard()
    {
        for (const QString &path : m_card->card().filePaths())
            m_card->card().remove(path);
        m_card->cardChanged();
    }
    Q_INVOKABLE bool cardHas(const QString &path) const { return m_card->card().contains(path); }

    // A local file of `size` bytes to upload.
    Q_INVOKABLE QString localFile(const QString &name, int size) const
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QByteArray data(size, 'G');
        if (size > 0)
            data[size - 1] = '\n';
        file.write(data);
        return path;
    }

    // The card's answer to the checksum question after an upload: the real
    // one, or the line without its value, which leaves the upload unverified.
    Q_INVOKABLE void setChecksumUsable(bool usable)
    {
        using Answer = rv::plottersim::CardController::Answer;
        m_card->setChecksumAnswer(usable ? Answer::Correct : Answer::Malformed);
    }

    // How the card takes the next uploads: "none" as it should, "noStart"
    // never asking for the first block, "silentAt" falling silent from `block`.
    Q_INVOKABLE void setUploadFault(const QString &fault, int block)
    {
        using Fault = rv::plottersim::XModemReceiver::Fault;
        const Fault kind = fault == QLatin1String("noStart") ? Fault::NoStart
            : fault == QLatin1String("silentAt")             ? Fault::SilentAt
                                                             : Fault::None;
        m_receiver->setFault(kind, block);
    }

    // The folder the link writes uploads to.
    Q_INVOKABLE QString uploadTargetDir() { return LinkProbe::uploadStatus(*m_manager).targetRelDir(); }

    // Puts the link's upload into `state` (a JNetworkManager.UploadState), as
    // a controller that never answers the connect leaves it in Connecting.
    Q_INVOKABLE void putUploadInState(int state)
    {
        LinkProbe::uploadStatus(*m_manager).setState(rv::plotter::UploadStatus::State(state));
    }

    // The next upload that succeeds fails with `message` before the link's
    // signals of the success have returned to the event loop.
    Q_INVOKABLE void failRightAfterNextSuccess(const QString &message)
    {
        auto *once = new QObject(this);
        connect(m_manager.get(), &rv::plotter::JNetworkManager::uploadStateChanged, once, [this, once, message] {
            if (!m_manager->isUploadComplete() || !m_manager->uploadSucceeded())
                return;
            once->deleteLater();
            QObject::disconnect(m_manager.get(), nullptr, once, nullptr);
            LinkProbe::uploadStatus(*m_manager).fail(message, false);
        });
    }

    // The plotter over Wi-Fi: a simulated Wi-Fi controller on an address of
    // its own, HTTP on port 80 and the WebSocket on 81, which only a private
    // network lends; the link is pointed at it. Empty once it listens, else
    // why it can't.
    Q_INVOKABLE QString startWifiPlotter()
    {
        const QHostAddress address(QStringLiteral("127.0.0.161"));
        if (!m_wifi) {
            const QString why = rv::test::fixedPortsUnavailableReason(address, {80, 81});
            if (!why.isEmpty())
                return why;
            m_wifi = std::make_unique<rv::plottersim::WifiController>();
            if (!m_wifi->listen(address)) {
                m_wifi.reset();
                return QStringLiteral("the Wi-Fi controller could not listen on %1").arg(address.toString());
            }
        }
        m_settings->setPlotterIP(address.toString());
        m_manager->reconnectFromOffline();
        return QString();
    }
    Q_INVOKABLE void stopWifiPlotter()
    {
        m_manager->disconnectWebsocket();
        m_settings->setPlotterIP(QStringLiteral("0.0.0.0"));
    }
    // The next upload POST is taken and never answered.
    Q_INVOKABLE void stallNextWifiUpload()
    {
        m_wifi->http().script().when(QStringLiteral("^POST /upload"),
            rv::plottersim::HttpReply {.mode = rv::plottersim::HttpReply::Mode::Stall}, 1);
    }
    Q_INVOKABLE bool wifiDeleteAsked(const QString &name) const
    {
        const QByteArray wanted = "action=delete&filename=" + name.toUtf8();
        for (const rv::plottersim::HttpRequest &request : m_wifi->http().requests()) {
            if (QByteArray::fromPercentEncoding(request.target).contains(wanted))
                return true;
        }
        return false;
    }

    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }

public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        rv::app::AppContext::registerQmlTypes();
        m_clipboard = std::make_unique<rv::app::RvClipboardOpener>();
        m_registry = std::make_unique<rv::app::RvModalRegistry>();
        m_opener = std::make_unique<rv::app::JUrlOpener>();
        m_webLinks = std::make_unique<rv::test::OpenedWebLinks>();
        m_sim = std::make_unique<rv::plottersim::SerialSim>();
        m_receiver = std::make_unique<rv::plottersim::XModemReceiver>(*m_sim);
        m_card = std::make_unique<rv::plottersim::CardController>(*m_sim, *m_receiver);
        m_machine = std::make_unique<rv::plottersim::MachineController>(*m_sim, *m_card);
        m_machine->setHomed(true);
        m_diagnostics
            = std::make_unique<rv::app::LinkDiagnostics>(m_files.path() + QStringLiteral("/support"));
        m_settings = std::make_unique<rv::settings::JSettings>();
        m_settings->setVerifyUploadChecksum(true);
        m_companionSettings = std::make_unique<rv::settings::JSettings>(
            QStringLiteral("RivvelVantorTests"), QStringLiteral("plotter-card-companions"));
        m_companionSettings->clear();
        m_manager = makeScriptedUsbLink(*m_settings, *m_diagnostics, shortUsbTuning(), m_ports);
        rv::plotter::JNetworkManager *link = m_manager.get();
        link->setUploadTransportResolver([link] { return link->isUsbLinkOpen() ? 0 : -1; });
        if (!m_pty.start() || !m_sim->open(m_pty.endB()))
            qFatal("the simulated controller could not start");
        m_queue = std::make_unique<rv::queue::RvVantorJobQueue>();
        m_queue->setStorageRoot(m_files.filePath(QStringLiteral("queue")));
        m_queue->setModalRegistry(m_registry.get());
        m_queue->setNetworkManager(link);
        m_queue->setSettings(m_settings.get());
        m_queue->initialize();
        link->setSdReservationProvider(
            [queue = m_queue.get()](const QUuid &jobId) { return queue->sdReservations(jobId); });
        m_manager->startUsbWatching();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setNetworkManager(m_manager.get());
        app.setVantorJobQueue(m_queue.get());
        app.setSettings(m_settings.get());
        app.setClipboardOpener(m_clipboard.get());
        app.setModalRegistry(m_registry.get());
        app.setUrlOpener(m_opener.get());
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), this);
        engine->rootContext()->setContextProperty(QStringLiteral("webLinks"), m_webLinks.get());
        engine->rootContext()->setContextProperty(
            QStringLiteral("companionSettings"), m_companionSettings.get());
    }

    void cleanupTestCase()
    {
        if (m_wifi)
            stopWifiPlotter();
        unplugPlotter();
        m_manager->setSdReservationProvider({});
        m_queue.reset();
        m_manager.reset();
    }

private:
    rv::plotter::SerialPortRecord plotterPort() const { return {m_pty.endA(), 0x303A, 0x829C}; }

    QTemporaryDir m_files;
    rv::plottersim::PtyPair m_pty;
    std::unique_ptr<rv::plottersim::SerialSim> m_sim;
    std::unique_ptr<rv::plottersim::XModemReceiver> m_receiver;
    std::unique_ptr<rv::plottersim::CardController> m_card;
    std::unique_ptr<rv::plottersim::MachineController> m_machine;
    // Made by the test that takes the plotter over Wi-Fi.
    std::unique_ptr<rv::plottersim::WifiController> m_wifi;
    std::unique_ptr<rv::app::LinkDiagnostics> m_diagnostics;
    std::unique_ptr<rv::settings::JSettings> m_settings;
    std::unique_ptr<rv::settings::JSettings> m_companionSettings;
    // Made once the application exists.
    std::unique_ptr<rv::app::RvClipboardOpener> m_clipboard;
    std::unique_ptr<rv::app::RvModalRegistry> m_registry;
    std::unique_ptr<rv::app::JUrlOpener> m_opener;
    std::unique_ptr<rv::test::OpenedWebLinks> m_webLinks;
    ScriptedPortSource *m_ports = nullptr;
    bool m_plugged = false;
    std::unique_ptr<rv::plotter::JNetworkManager> m_manager;
    std::unique_ptr<rv::queue::RvVantorJobQueue> m_queue;
};

QUICK_TEST_MAIN_WITH_SETUP(plotter_card, PlotterCardRig)

#include "PlotterCardTestMain.moc"
