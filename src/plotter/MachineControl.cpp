/*
 * Sends each machine command as a USB line or an HTTP GET, then lets later status reports show
 * whether the machine obeyed. The serial port is tested first and Wi-Fi is tried only when it is
 * closed; there the follow-up work runs in the queued command's callbacks. Home, pause, resume and
 * cancel share one confirmation watch, and a serial number that grows with every arming tells old
 * timers that they no longer count. Reports and received lines must be handed in through
 * offerStatusToWatch and offerLineToHomingWatch. Agreeing to a restart only emits a signal; it
 * does not call restartMachine.
 */
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/ControllerUrl.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/JUSBChannel.h"
#include "plotter/LinkSettings.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/PlotStarter.h"
#include "plotter/ReceivePath.h"
#include "plotter/ReplyValidators.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbCommandQueue.h"
#include "plotter/UsbLineGate.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiChannel.h"

namespace rv::plotter {

namespace {

// The comparison is exact, so a status with a suffix such as "Alarm:1" does not match; callers
// pass the bare state word.
bool isIdleOrAlarm(const QString &status)
{
    return status == QLatin1String("Idle") || status == QLatin1String("Alarm");
}

}  // namespace

MachineControl::MachineControl(const ConnectionState &connection, const LinkSettings &settings,
    const UploadStatus &upload, ReceivePath &receive, UsbLink &usb, JUSBChannel &channel,
    WifiChannel &wifiChannel, PlotStarter &plotStarter, UsbLineGate &lineGate, UsbCommandQueue *usbQueue,
    HttpCommandQueue *httpQueue, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_settings(settings)
    , m_upload(upload)
    , m_receive(receive)
    , m_usb(usb)
    , m_channel(channel)
    , m_wifiChannel(wifiChannel)
    , m_plotStarter(plotStarter)
    , m_lineGate(lineGate)
    , m_usbQueue(usbQueue)
    , m_httpQueue(httpQueue)
{
    // One timeout per question; starting the timer again for a new question replaces the time left
    // from the old one.
    m_recoveryConsentTimer.setSingleShot(true);
    connect(&m_recoveryConsentTimer, &QTimer::timeout, this, &MachineControl::onRecoveryConsentTimeout);
}

MachineControl::~MachineControl() = default;

// Timers already running keep the times they were started with, while homeRefusalWindowMs is read
// anew for each received line.
void MachineControl::setTuning(const LinkTuning &tuning)
{
    m_tuning = tuning;
}

// HTTP commands are held back during a transfer as well as without an address or a connected
// status channel.
bool MachineControl::httpCommandsPossible() const
{
    return m_settings.given() && !m_settings.wifiAddress().isEmpty() && m_wifiChannel.isConnected()
        && !m_connection.transferInProgress();
}

QUrl MachineControl::commandUrl(const QString &ip, const QString &commandText) const
{
    // Command texts go as written ("%18" is the cancel byte already encoded).
    return QUrl(controllerUrlPrefix() + ip + QStringLiteral("/command?commandText=") + commandText);
}

// Returns false without calling onFailure when HTTP is not possible, so a caller that must report
// every outcome has to check the result. failureLog is kept as a bare pointer until the command
// fails, so it must be a string literal or live as long.
bool MachineControl::enqueueHttpControl(const QString &commandText, const QString &label, bool front,
    std::function<void(const QByteArray &)> onSuccess, const char *failureLog,
    std::function<void()> onFailure)
{
    if (!httpCommandsPossible())
        return false;
    QueuedCommand command;
    command.payload = HttpGetPayload {commandUrl(m_settings.wifiAddress(), commandText)};
    command.label = label;
    command.validator = nonEspDispatchValidator();
    command.onSuccess = std::move(onSuccess);
    command.onError = [failureLog, onFailure](const QString &text) {
        qCWarning(logNetworking).noquote() << failureLog << peerTextForLog(text);
        if (onFailure)
            onFailure();
    };
    if (front)
        m_httpQueue->enqueueFront(std::move(command));
    else
        m_httpQueue->enqueue(std::move(command));
    Q_EMIT wifiStatusWanted();
    return true;
}

void MachineControl::reportNotDelivered(int code)
{
    // The HTTP failure itself is reported too; this says what it left undone.
    Q_EMIT errorFound(code, QStringLiteral("the command did not reach the plotter"), Wifi);
}

// Homing counts as ended at Idle or Alarm. The watch is armed only after homeWatchMs, because the
// reports before that rightly say "Home"; if the first report after it still does, HomeUnconfirmed
// is raised with "status is Home".
void MachineControl::sendHome()
{
    const auto predicate = [](const QString &status) { return isIdleOrAlarm(status); };
    const int code = int(ConnectionError::Code::HomeUnconfirmed);
    if (m_connection.serialOpen()) {
        if (!m_lineGate.write(QStringLiteral("$h\n"), UsbLineGate::Home))
            return;
        armConfirmationWatch(
            Usb, m_tuning.homeWatchMs, m_tuning.watchPollMs, predicate, code, {}, false, true, true);
        PendingHome home;
        home.id = ++m_homeCounter;
        home.transport = Usb;
        // Read after armConfirmationWatch, which has just advanced the serial: this ties the home
        // to its own watch, so that a refusal can silence that one and no newer one.
        home.watchSerial = m_watchSerial;
        home.sinceArmed.start();
        m_pendingHomes.append(home);
        m_receive.setMachineState(MachineState::Home);
        return;
    }
    if (!httpCommandsPossible())
        return;
    const quint64 id = ++m_homeCounter;
    // The serial port is closed here, so homes sent over USB can no longer be refused on it.
    m_pendingHomes.removeIf([](const PendingHome &home) { return home.transport == Usb; });
    PendingHome home;
    home.id = id;
    home.transport = Wifi;
    // Listed before the command is queued, with watchSerial 0 and no running clock, so that an
    // "error:120" that arrives ahead of the HTTP reply still finds it.
    m_pendingHomes.append(home);
    enqueueHttpControl(
        QStringLiteral("$h"), QStringLiteral("Home"), false,
        [this, id, predicate, code](const QByteArray &) {
            // The refusal overtook the HTTP reply: arming now would watch for a homing that never
            // started, and the state would wrongly become Home.
            if (m_refusedHomeId == id)
                return;
            armConfirmationWatch(
                Wifi, m_tuning.homeWatchMs, m_tuning.watchPollMs, predicate, code, {}, false, true, true);
            // The entry may be gone by now, in which case the loop changes nothing. The refusal
            // window starts here and not at queueing, so time spent waiting in the queue does not
            // use it up.
            for (PendingHome &pending : m_pendingHomes) {
                if (pending.id == id) {
                    pending.watchSerial = m_watchSerial;
                    pending.sinceArmed.start();
                }
            }
            m_receive.setMachineState(MachineState::Home);
        },
        "sendHome HTTP failed:",
        [this, id] { m_pendingHomes.removeIf([id](const PendingHome &home) { return home.id == id; }); });
}

// Works in three timed steps: start on the next pass of the event loop, ask for a status after
// windowMs, and report a failure pollMs later if nothing has settled the watch. With a window of
// 3000 and a poll of 500, the question goes out at about 3000 ms and silence is reported at about
// 3500 ms. watchFromStart lets reports during the window count, dropDuringTransfer gives up
// silently if a transfer is running at the poll, and failFast makes the first wrong status final.
void MachineControl::armConfirmationWatch(Transport transport, int windowMs, int pollMs,
    std::function<bool(const QString &)> predicate, int errorCode, std::function<void()> onFailure,
    bool watchFromStart, bool dropDuringTransfer, bool failFast)
{
    // Advanced at once, not when the watch is armed, so an older watch stops counting as soon as
    // this method is called.
    const int serial = ++m_watchSerial;
    const auto arm = [this, serial, transport, predicate, errorCode, onFailure, failFast] {
        m_watch = ConfirmationWatch {true, serial, transport, predicate, errorCode, onFailure, failFast, {}};
    };
    const auto report = [this, serial, pollMs] {
        if (m_watchSerial != serial || !m_watch.armed || m_watch.serial != serial)
            return;
        m_watch.armed = false;
        // The text names pollMs because silence is measured from the status request, not from the
        // command.
        const QString detail = m_watch.lastMismatch.isEmpty()
            ? QStringLiteral("no response within %1ms").arg(pollMs)
            : QStringLiteral("status is %1").arg(m_watch.lastMismatch);
        // Copied out before the signal, since a slot that runs an event loop could let a newer
        // watch overwrite m_watch.
        const std::function<void()> onFailure = m_watch.onFailure;
        Q_EMIT errorFound(m_watch.errorCode, detail, m_watch.transport);
        if (onFailure)
            onFailure();
    };
    const auto poll = [this, serial, arm, report, watchFromStart, dropDuringTransfer, pollMs, transport] {
        if (m_watchSerial != serial)
            return;
        // A late watch starts only now, so reports from the window were ignored. An early watch
        // that is no longer armed has been answered already and needs no poll.
        if (!watchFromStart)
            arm();
        else if (!m_watch.armed)
            return;
        if (dropDuringTransfer && m_connection.transferInProgress()) {
            m_watch.armed = false;
            return;
        }
        // With the link gone no answer can come, so the watch ends without an error on either
        // transport.
        if (transport == Wifi) {
            if (!m_wifiChannel.isConnected()) {
                m_watch.armed = false;
                return;
            }
            Q_EMIT wifiStatusWanted();
        } else {
            if (!m_connection.serialOpen()) {
                m_watch.armed = false;
                return;
            }
            m_usb.queryStatus();
        }
        QTimer::singleShot(pollMs, this, report);
    };
    QTimer::singleShot(0, this, [this, serial, arm, poll, watchFromStart, windowMs] {
        if (m_watchSerial != serial)
            return;
        if (watchFromStart)
            arm();
        QTimer::singleShot(windowMs, this, poll);
    });
}

// A report counts only if it came over the watch's own transport. Without failFast a wrong status
// is just remembered: after a pause, "Run" may be followed by "Hold", which settles the watch, and
// only if no match comes does the final report quote the last wrong word.
void MachineControl::offerStatusToWatch(const QString &status, Transport transport)
{
    if (!m_watch.armed || m_watch.serial != m_watchSerial || m_watch.transport != transport)
        return;
    if (m_watch.predicate(status)) {
        m_watch.armed = false;
        return;
    }
    if (!m_watch.failFast) {
        m_watch.lastMismatch = status;
        return;
    }
    m_watch.armed = false;
    const std::function<void()> onFailure = m_watch.onFailure;
    Q_EMIT errorFound(m_watch.errorCode, QStringLiteral("status is %1").arg(status), transport);
    if (onFailure)
        onFailure();
}

// Advancing the serial also makes the watch's outstanding timers return early. A watch still
// waiting to be armed is not touched here; its poll checks the link itself.
void MachineControl::dropWatch(Transport transport)
{
    if (!m_watch.armed || m_watch.transport != transport)
        return;
    m_watch.armed = false;
    if (m_watch.serial == m_watchSerial)
        ++m_watchSerial;
}

// Unlike dropWatch, this also stops a watch that is still in its window and not armed yet, which
// is the usual case for a home refused right after it was sent.
void MachineControl::silenceWatch()
{
    if (m_watch.armed && m_watch.serial == m_watchSerial)
        m_watch.armed = false;
    ++m_watchSerial;
}

void MachineControl::offerLineToHomingWatch(const QByteArray &line, Transport transport)
{
    const bool httpIdle = !m_httpQueue || m_httpQueue->size() == 0;
    // Forgets homes that a refusal can no longer belong to: those whose refusal window has run
    // out, and Wi-Fi homes that never got a reply although the HTTP queue is empty. Without this,
    // a later "error:120" for something else would be blamed on an old home.
    m_pendingHomes.removeIf([&](const PendingHome &home) {
        if (home.sinceArmed.isValid() && home.sinceArmed.elapsed() > m_tuning.homeRefusalWindowMs)
            return true;
        return httpIdle && home.transport == Wifi && !home.sinceArmed.isValid();
    });
    const auto found = std::find_if(m_pendingHomes.begin(), m_pendingHomes.end(),
        [transport](const PendingHome &home) { return home.transport == transport; });
    if (found == m_pendingHomes.end() || line.trimmed() != "error:120")
        return;
    // The refusal answers a queued command or the run of a plot start, not the home.
    if (transport == Usb && m_usbQueue && (m_usbQueue->size() > 0 || m_usbQueue->lateReplyOwed()))
        return;
    if (m_plotStarter.attempt().attemptId != 0)
        return;
    // Copied because erase invalidates the iterator, and the fields are still needed below.
    const PendingHome home = *found;
    m_pendingHomes.erase(found);
    // Three cases: the home's watch is the newest and is silenced; a newer command's watch has
    // replaced it and is left alone; or the HTTP reply is still due, and the remembered id keeps
    // its callback from arming a watch.
    if (home.watchSerial != 0 && home.watchSerial == m_watchSerial) {
        silenceWatch();
    } else if (home.watchSerial == 0) {
        m_refusedHomeId = home.id;
    }
    qCWarning(logNetworking).noquote() << "sendHome: refused with error:120 (another interface busy);"
                                       << "homing did not start";
    // The state may have been set to Home when the command was sent, so a fresh report is
    // requested to show what the machine is really doing.
    if (transport == Wifi) {
        if (m_wifiChannel.isConnected())
            Q_EMIT wifiStatusWanted();
    } else if (m_connection.serialOpen()) {
        m_usb.queryStatus();
    }
    Q_EMIT errorFound(int(ConnectionError::Code::HomeRefusedBusy),
        QStringLiteral("plotter busy (error:120): homing did not start, try again"), transport);
}

void MachineControl::filePause()
{
    // "Run" also counts as paused while the receive path reports pin Q. The flag is read when the
    // status is offered, so it must be up to date before offerStatusToWatch is called.
    const auto predicate = [this](const QString &status) {
        return status == QLatin1String("Hold") || (status == QLatin1String("Run") && m_receive.statusPinQ());
    };
    const int code = int(ConnectionError::Code::PauseRefused);
    if (m_connection.serialOpen()) {
        if (m_lineGate.write(QStringLiteral("!\n"), UsbLineGate::Pause))
            armConfirmationWatch(Usb, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code, {},
                true, false, false);
        return;
    }
    if (!httpCommandsPossible())
        return;
    m_wifiChannel.holdKeepAlive();
    enqueueHttpControl(
        QStringLiteral("!"), QStringLiteral("Pause"), true,
        [this, predicate, code](const QByteArray &) {
            armConfirmationWatch(Wifi, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code, {},
                true, false, false);
        },
        "filePause HTTP failed:", [this, code] { reportNotDelivered(code); });
}

void MachineControl::fileResume()
{
    // Lists what does not count as resumed instead of expecting "Run", since a short rest of the
    // job may already have ended in "Idle" by the time a report arrives.
    const auto predicate = [](const QString &status) {
        return status != QLatin1String("Unknown") && status != QLatin1String("Alarm")
            && status != QLatin1String("Hold");
    };
    const auto onFailure = [this] {
        qCInfo(logNetworking).noquote() << "fileResume: resumeRefused emitted — verifier reported failure.";
        Q_EMIT resumeRefused();
    };
    const int code = int(ConnectionError::Code::ResumeRefused);
    if (m_connection.serialOpen()) {
        if (m_lineGate.write(QStringLiteral("~\n"), UsbLineGate::Resume))
            armConfirmationWatch(Usb, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code,
                onFailure, true, false, false);
        return;
    }
    enqueueHttpControl(
        QStringLiteral("~"), QStringLiteral("Resume"), true,
        [this, predicate, code, onFailure](const QByteArray &) {
            armConfirmationWatch(Wifi, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code,
                onFailure, true, false, false);
        },
        "fileResume HTTP failed:", [this, code] { reportNotDelivered(code); });
}

// Whatever could still start a plot is settled or dropped before the cancel goes out. Over USB
// cancelSent follows within this call; over Wi-Fi it waits for the outcome of the queued command.
void MachineControl::cancelJob()
{
    if (const quint64 pending = m_plotStarter.attempt().attemptId; pending != 0) {
        m_plotStarter.settlePendingPlotStart(
            pending, tr("The plot was cancelled before the plot start could be confirmed."));
    }
    // A run command still waiting behind another would reach the controller
    // after the cancel and start the plot the user just cancelled.
    if (m_usbQueue)
        m_usbQueue->dropWaiting(kRunFileCommandLabel);
    if (m_httpQueue)
        m_httpQueue->dropWaiting(kRunFileCommandLabel);
    const auto predicate = [](const QString &status) { return isIdleOrAlarm(status); };
    const int code = int(ConnectionError::Code::CancelUnconfirmed);
    if (m_connection.serialOpen()) {
        // The cancel byte bypasses the queue and the busy gate.
        const int written = m_channel.writeCancel();
        m_channel.flush();
        if (written != 1) {
            // No cancel went out, so an earlier command's watch is ended too and does not add a
            // second error to this one.
            dropWatch(Usb);
            Q_EMIT errorFound(int(ConnectionError::Code::UsbSerialError),
                QStringLiteral("writeCancel returned %1, expected 1 byte").arg(written), Usb);
            Q_EMIT cancelSent(false);
            return;
        }
        // The controller resets its job and prints its banner again.
        m_receive.setMachineState(MachineState::Reboot);
        m_receive.expectReboot();
        // Armed only after the window, because with failFast a report from before the reset has
        // taken effect, such as "Run", would count as a failed cancel.
        armConfirmationWatch(
            Usb, m_tuning.cancelUsbWatchMs, m_tuning.watchPollMs, predicate, code, {}, false, false, true);
        Q_EMIT cancelSent(true);
        return;
    }
    const bool queued = enqueueHttpControl(
        QStringLiteral("%18"), QStringLiteral("Cancel"), true,
        [this, predicate, code](const QByteArray &) {
            armConfirmationWatch(Wifi, m_tuning.cancelWifiWatchMs, m_tuning.watchPollMs, predicate, code, {},
                true, false, true);
            Q_EMIT cancelSent(true);
        },
        "cancelJob HTTP failed:",
        [this, code] {
            reportNotDelivered(code);
            Q_EMIT cancelSent(false);
        });
    // When nothing was queued neither callback will run, so the one cancelSent signal for this
    // cancel has to come from here.
    if (!queued)
        Q_EMIT cancelSent(false);
}

// Arms no watch: a USB failure is logged and raised as an error, an HTTP failure is only logged
// here. The USB line needs its newline, the HTTP text goes without.
void MachineControl::clearAlarmState()
{
    if (m_connection.serialOpen()) {
        if (!m_usbQueue)
            return;
        QueuedCommand command = usbLineCommand("$X\n", QStringLiteral("ClearAlarm"));
        command.onError = [this](const QString &text) {
            qCWarning(logNetworking).noquote() << "clearAlarmState USB failed:" << peerTextForLog(text);
            Q_EMIT errorFound(int(ConnectionError::Code::UsbCommandFailed),
                QStringLiteral("ClearAlarm: %1").arg(text), Usb);
        };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    enqueueHttpControl(
        QStringLiteral("$X"), QStringLiteral("ClearAlarm"), false, {}, "clearAlarmState HTTP failed:");
}

void MachineControl::applyHomedReply(const QByteArray &body)
{
    // '1' is looked for first, so a body holding both digits counts as homed. A body with neither
    // leaves the flag as it was.
    if (body.contains('1'))
        m_receive.setHomed(true);
    else if (body.contains('0'))
        m_receive.setHomed(false);
}

// Skipped during an upload or transfer. A failed query is only logged, and the homed flag keeps
// its last value.
void MachineControl::checkHomed()
{
    if (m_upload.state() != UploadStatus::State::Idle || m_connection.transferInProgress())
        return;
    if (m_connection.serialOpen()) {
        if (!m_usbQueue)
            return;
        QueuedCommand command = usbLineCommand("$ESP903\n", QString(), m_tuning.checkHomedTimeoutMs);
        command.onSuccess = [this](const QByteArray &reply) { applyHomedReply(reply); };
        command.onError = [](const QString &text) {
            qCWarning(logNetworking).noquote() << "checkHomed failed:" << peerTextForLog(text);
        };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    if (!httpCommandsPossible())
        return;
    QueuedCommand command;
    command.payload = HttpGetPayload {commandUrl(m_settings.wifiAddress(), QStringLiteral("[ESP903]"))};
    command.label = QStringLiteral("CheckHomed");
    command.onSuccess = [this](const QByteArray &reply) { applyHomedReply(reply); };
    command.onError = [](const QString &text) {
        qCWarning(logNetworking).noquote() << "checkHomed HTTP failed:" << peerTextForLog(text);
    };
    m_httpQueue->enqueue(std::move(command));
}

void MachineControl::restartMachine()
{
    if (m_connection.serialOpen()) {
        if (!m_usbQueue)
            return;
        // Complete once written: the controller restarts instead of answering.
        QueuedCommand command = usbLineCommand("$ESP444=Restart\n", QStringLiteral("Restart"));
        std::get<UsbPayload>(command.payload).fireAndForget = true;
        // Runs when the queue completes the command, not when it is queued, so the state does not
        // turn to Reboot while the restart is still waiting behind other commands.
        command.onSuccess = [this](const QByteArray &) {
            m_usb.armBootQuiet("restartMachine");
            m_receive.setMachineState(MachineState::Reboot);
            m_receive.expectReboot();
        };
        command.onError = [this](const QString &text) {
            qCWarning(logNetworking).noquote() << "restartMachine: restart not sent:" << peerTextForLog(text);
            Q_EMIT errorFound(
                int(ConnectionError::Code::UsbCommandFailed), QStringLiteral("Restart: %1").arg(text), Usb);
        };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    if (httpCommandsPossible()) {
        QueuedCommand command;
        command.payload
            = HttpGetPayload {commandUrl(m_settings.wifiAddress(), QStringLiteral("[ESP444]RESTART"))};
        command.label = QStringLiteral("Restart");
        command.onError = [this](const QString &text) {
            const QNetworkReply::NetworkError error = m_httpQueue->lastNetworkError();
            // Only these two errors prove that the request never arrived. Others, such as a
            // connection cut off by the restart itself, can follow a restart that did happen, so
            // they are not logged as failures.
            if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError) {
                qCWarning(logNetworking).noquote()
                    << "restartMachine: [ESP444]RESTART never reached the plotter (reboot did NOT happen):"
                    << peerTextForLog(text);
            }
        };
        m_httpQueue->enqueue(std::move(command));
    }
    // Kept even when nothing could be sent: the reboot window then simply runs out.
    m_receive.setMachineState(MachineState::Reboot);
    m_receive.expectReboot();
}

// A new request replaces the pending kind. Only UnresponsiveRecovery has its own text and a time
// limit; every other kind gets the reboot question, which warns of a lost job if the machine is
// busy.
void MachineControl::requestRestartConsent(int kind)
{
    m_pendingRestartKind = kind;
    QString title;
    QString message;
    if (kind == UnresponsiveRecovery) {
        title = tr("Plotter not responding");
        message
            = tr("The plotter is connected but not answering. Reset its controller board to recover it? If a "
                 "plot was running, the reset will abort it. Declining leaves the port alone until you "
                 "reconnect the plotter.");
    } else {
        title = tr("Reboot plotter?");
        message = isMachineBusy(m_receive.machineState())
            ? tr("The plotter is busy (running, paused, or homing). Rebooting now will abort the job in "
                 "progress.")
            : tr(
                "This restarts the plotter's controller board. The connection will drop and recover in about "
                "15 seconds.");
    }
    qCInfo(logNetworking).noquote() << "restart consent requested: kind=" << kind << "machineStat="
                                    << machineStateDisplayText(m_receive.machineState());
    Q_EMIT restartPermissionRequested(title, message);
    // Started even if a slot has already answered during the signal; the timeout then finds no
    // recovery pending and does nothing.
    if (kind == UnresponsiveRecovery)
        m_recoveryConsentTimer.start(m_tuning.recoveryConsentMs);
}

void MachineControl::confirmPendingRestart()
{
    m_recoveryConsentTimer.stop();
    if (m_pendingRestartKind < 0)
        return;
    // Cleared before the signal, so a second confirmation does nothing and a slot may ask for a
    // new consent.
    const int kind = std::exchange(m_pendingRestartKind, -1);
    Q_EMIT restartConfirmed(kind);
}

void MachineControl::declinePendingRestart()
{
    if (m_pendingRestartKind < 0)
        return;
    const int kind = std::exchange(m_pendingRestartKind, -1);
    qCInfo(logNetworking).noquote() << "restart declined: kind=" << kind;
    // Declining any other kind needs no signal, as nothing was started that would have to be
    // undone.
    if (kind == UnresponsiveRecovery)
        Q_EMIT recoveryDeclined();
}

void MachineControl::onRecoveryConsentTimeout()
{
    if (m_pendingRestartKind != UnresponsiveRecovery)
        return;
    qCInfo(logNetworking).noquote() << "unresponsive-recovery consent timed out after"
                                    << m_tuning.recoveryConsentMs << "ms — auto-declining + quarantining";
    Q_EMIT recoveryDeclined();
}

// Takes the question back without an answer: the prompt closes, but recoveryDeclined is not
// emitted, so this does not count as a refusal by the user.
void MachineControl::withdrawRestartConsent()
{
    m_recoveryConsentTimer.stop();
    if (m_pendingRestartKind < 0)
        return;
    m_pendingRestartKind = -1;
    Q_EMIT restartPromptDismissed();
}

}  // namespace rv::plotter
