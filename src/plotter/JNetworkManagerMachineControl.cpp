#include <QTimer>
#include <QUrl>

#include "plotter/ConnectionError.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ReplyValidators.h"
#include "settings/JSettings.h"

using rvsvg::ConnectionError;
using rvsvg::MachineState;

namespace {

bool isIdleOrAlarm(const QString &status)
{
    return status == QLatin1String("Idle") || status == QLatin1String("Alarm");
}

}  // namespace

void JNetworkManager::sendWebSocketLine(const QString &text)
{
    if (m_fileTransferInProgress || !m_webSocket->isValid())
        return;
    m_webSocket->sendTextMessage(text + QLatin1Char('\n'));
}

void JNetworkManager::requestMachineStatQuery()
{
    if (m_serialOpen) {
        if (!isUsbQueryHeld())
            m_usbChannel.writeBinary(QByteArrayLiteral("?\n"));
        return;
    }
    if (isWebSocketConnected())
        sendWebSocketLine(QStringLiteral("?"));
}

QUrl JNetworkManager::commandUrl(const QString &ip, const QString &commandText) const
{
    // Command texts go as written ("%18" is the cancel byte already encoded).
    return QUrl(m_urlPrefix + ip + QStringLiteral("/command?commandText=") + commandText);
}

bool JNetworkManager::httpCommandsPossible() const
{
    return m_settings && !plotterIp().isEmpty() && isWebSocketConnected() && !m_fileTransferInProgress;
}

bool JNetworkManager::enqueueHttpControl(const QString &commandText, const QString &label, bool front,
    std::function<void(const QByteArray &)> onSuccess, const char *failureLog,
    std::function<void()> onFailure)
{
    if (!httpCommandsPossible())
        return false;
    QueuedCommand command;
    command.payload = HttpGetPayload {commandUrl(plotterIp(), commandText)};
    command.label = label;
    command.validator = rvsvg::nonEspDispatchValidator();
    command.onSuccess = std::move(onSuccess);
    command.onError = [failureLog, onFailure](const QString &text) {
        qCWarning(logNetworking).noquote() << failureLog << text;
        if (onFailure)
            onFailure();
    };
    if (front)
        m_httpQueue->enqueueFront(std::move(command));
    else
        m_httpQueue->enqueue(std::move(command));
    sendWebSocketLine(QStringLiteral("?"));
    return true;
}

void JNetworkManager::armConfirmationWatch(Transport transport, int windowMs, int pollMs,
    std::function<bool(const QString &)> predicate, int errorCode, std::function<void()> onFailure,
    bool watchFromStart, bool dropDuringTransfer, bool failFast)
{
    const int serial = ++m_watchSerial;
    const auto arm = [this, serial, transport, predicate, errorCode, onFailure, failFast] {
        m_watch = ConfirmationWatch {true, serial, transport, predicate, errorCode, onFailure, failFast, {}};
    };
    const auto report = [this, serial, pollMs] {
        if (m_watchSerial != serial || !m_watch.armed || m_watch.serial != serial)
            return;
        m_watch.armed = false;
        const QString detail = m_watch.lastMismatch.isEmpty()
            ? QStringLiteral("no response within %1ms").arg(pollMs)
            : QStringLiteral("status is %1").arg(m_watch.lastMismatch);
        const std::function<void()> onFailure = m_watch.onFailure;
        reportConnectionError(m_watch.errorCode, detail, transportText(m_watch.transport));
        if (onFailure)
            onFailure();
    };
    const auto poll = [this, serial, arm, report, watchFromStart, dropDuringTransfer, pollMs, transport] {
        if (m_watchSerial != serial)
            return;
        if (!watchFromStart)
            arm();
        else if (!m_watch.armed)
            return;
        if (dropDuringTransfer && m_fileTransferInProgress) {
            m_watch.armed = false;
            return;
        }
        if (transport == WiFi) {
            if (!isWebSocketConnected()) {
                m_watch.armed = false;
                return;
            }
            sendWebSocketLine(QStringLiteral("?"));
        } else {
            if (!m_serialOpen) {
                m_watch.armed = false;
                return;
            }
            if (!isUsbQueryHeld())
                m_usbChannel.writeBinary(QByteArrayLiteral("?\n"));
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

void JNetworkManager::onFreshStatusReportForVerifier(QString status, JNetworkManager::Transport transport)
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
    reportConnectionError(
        m_watch.errorCode, QStringLiteral("status is %1").arg(status), transportText(transport));
    if (onFailure)
        onFailure();
}

void JNetworkManager::dropUsbWatch()
{
    if (!m_watch.armed || m_watch.transport != USB)
        return;
    m_watch.armed = false;
    if (m_watch.serial == m_watchSerial)
        ++m_watchSerial;
}

void JNetworkManager::sendHome()
{
    const auto predicate = [](const QString &status) { return isIdleOrAlarm(status); };
    const int code = int(ConnectionError::Code::HomeUnconfirmed);
    if (m_serialOpen) {
        if (!sendUsbCommand(QStringLiteral("$h\n"), UsbHome))
            return;
        armConfirmationWatch(
            USB, m_tuning.homeWatchMs, m_tuning.watchPollMs, predicate, code, {}, false, true, true);
        PendingHome home;
        home.id = ++m_homeCounter;
        home.transport = USB;
        home.watchSerial = m_watchSerial;
        home.sinceArmed.start();
        m_pendingHomes.append(home);
        setMachineStat(MachineState::Home);
        return;
    }
    if (!httpCommandsPossible())
        return;
    const quint64 id = ++m_homeCounter;
    m_pendingHomes.removeIf([](const PendingHome &home) { return home.transport == USB; });
    PendingHome home;
    home.id = id;
    home.transport = WiFi;
    m_pendingHomes.append(home);
    enqueueHttpControl(
        QStringLiteral("$h"), QStringLiteral("Home"), false,
        [this, id, predicate, code](const QByteArray &) {
            if (m_refusedHomeId == id)
                return;
            armConfirmationWatch(
                WiFi, m_tuning.homeWatchMs, m_tuning.watchPollMs, predicate, code, {}, false, true, true);
            for (PendingHome &pending : m_pendingHomes) {
                if (pending.id == id) {
                    pending.watchSerial = m_watchSerial;
                    pending.sinceArmed.start();
                }
            }
            setMachineStat(MachineState::Home);
        },
        "sendHome HTTP failed:",
        [this, id] { m_pendingHomes.removeIf([id](const PendingHome &home) { return home.id == id; }); });
}

void JNetworkManager::offerLineToHomingWatch(const QByteArray &line, Transport transport)
{
    const bool httpIdle = !m_httpQueue || m_httpQueue->size() == 0;
    m_pendingHomes.removeIf([&](const PendingHome &home) {
        if (home.sinceArmed.isValid() && home.sinceArmed.elapsed() > m_tuning.homeRefusalWindowMs)
            return true;
        return httpIdle && home.transport == WiFi && !home.sinceArmed.isValid();
    });
    const auto found = std::find_if(m_pendingHomes.begin(), m_pendingHomes.end(),
        [transport](const PendingHome &home) { return home.transport == transport; });
    if (found == m_pendingHomes.end() || line.trimmed() != "error:120")
        return;
    // The refusal answers a queued command or the run of a plot start, not the home.
    if (transport == USB && m_usbQueue && (m_usbQueue->size() > 0 || m_usbQueue->lateReplyOwed()))
        return;
    if (m_plotStart.attemptId != 0)
        return;
    const PendingHome home = *found;
    m_pendingHomes.erase(found);
    if (home.watchSerial != 0 && home.watchSerial == m_watchSerial) {
        if (m_watch.armed && m_watch.serial == home.watchSerial)
            m_watch.armed = false;
        ++m_watchSerial;
    } else if (home.watchSerial == 0) {
        m_refusedHomeId = home.id;
    }
    qCWarning(logNetworking).noquote() << "sendHome: refused with error:120 (another interface busy);"
                                       << "homing did not start";
    if (transport == WiFi) {
        if (isWebSocketConnected())
            sendWebSocketLine(QStringLiteral("?"));
    } else if (m_serialOpen && !isUsbQueryHeld()) {
        m_usbChannel.writeBinary(QByteArrayLiteral("?\n"));
    }
    reportConnectionError(int(ConnectionError::Code::HomeRefusedBusy),
        QStringLiteral("plotter busy (error:120): homing did not start, try again"),
        transportText(transport));
}

void JNetworkManager::filePause()
{
    const auto predicate = [this](const QString &status) {
        return status == QLatin1String("Hold") || (status == QLatin1String("Run") && m_statusPinQ);
    };
    const int code = int(ConnectionError::Code::PauseRefused);
    if (m_serialOpen) {
        if (sendUsbCommand(QStringLiteral("!\n"), UsbPause))
            armConfirmationWatch(USB, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code, {},
                true, false, false);
        return;
    }
    if (!httpCommandsPossible())
        return;
    m_webSocketKeepAliveTimer.start(25000);
    enqueueHttpControl(
        QStringLiteral("!"), QStringLiteral("Pause"), true,
        [this, predicate, code](const QByteArray &) {
            armConfirmationWatch(WiFi, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code, {},
                true, false, false);
        },
        "filePause HTTP failed:");
}

void JNetworkManager::fileResume()
{
    const auto predicate = [](const QString &status) {
        return status != QLatin1String("Unknown") && status != QLatin1String("Alarm")
            && status != QLatin1String("Hold");
    };
    const auto onFailure = [this] {
        qCInfo(logNetworking).noquote() << "fileResume: resumeRefused emitted — verifier reported failure.";
        Q_EMIT resumeRefused();
    };
    const int code = int(ConnectionError::Code::ResumeRefused);
    if (m_serialOpen) {
        if (sendUsbCommand(QStringLiteral("~\n"), UsbResume))
            armConfirmationWatch(USB, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code,
                onFailure, true, false, false);
        return;
    }
    enqueueHttpControl(
        QStringLiteral("~"), QStringLiteral("Resume"), true,
        [this, predicate, code, onFailure](const QByteArray &) {
            armConfirmationWatch(WiFi, m_tuning.pauseResumeWatchMs, m_tuning.watchPollMs, predicate, code,
                onFailure, true, false, false);
        },
        "fileResume HTTP failed:");
}

void JNetworkManager::cancelJob()
{
    if (m_plotStart.attemptId != 0) {
        settlePendingPlotStart(
            m_plotStart.attemptId, tr("The plot was cancelled before the plot start could be confirmed."));
    }
    const auto predicate = [](const QString &status) { return isIdleOrAlarm(status); };
    const int code = int(ConnectionError::Code::CancelUnconfirmed);
    if (m_serialOpen) {
        // The cancel byte bypasses the queue and the busy gate.
        const int written = m_usbChannel.writeCancel();
        m_usbChannel.flush();
        if (written != 1) {
            dropUsbWatch();
            reportConnectionError(int(ConnectionError::Code::UsbSerialError),
                QStringLiteral("writeCancel returned %1, expected 1 byte").arg(written), transportText(USB));
            return;
        }
        // The controller resets its job and prints its banner again.
        setMachineStat(MachineState::Reboot);
        m_machinePollA.start(m_tuning.expectedRebootPollMs);
        armConfirmationWatch(
            USB, m_tuning.cancelUsbWatchMs, m_tuning.watchPollMs, predicate, code, {}, false, false, true);
        return;
    }
    enqueueHttpControl(
        QStringLiteral("%18"), QStringLiteral("Cancel"), true,
        [this, predicate, code](const QByteArray &) {
            armConfirmationWatch(WiFi, m_tuning.cancelWifiWatchMs, m_tuning.watchPollMs, predicate, code, {},
                true, false, true);
        },
        "cancelJob HTTP failed:");
}

void JNetworkManager::clearAlarmState()
{
    if (m_serialOpen) {
        if (!m_usbQueue)
            return;
        QueuedCommand command = usbLineCommand("$X\n", QStringLiteral("ClearAlarm"));
        command.onError = [this](const QString &text) {
            qCWarning(logNetworking).noquote() << "clearAlarmState USB failed:" << text;
            reportConnectionError(int(ConnectionError::Code::UsbCommandFailed),
                QStringLiteral("ClearAlarm: %1").arg(text), transportText(USB));
        };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    enqueueHttpControl(
        QStringLiteral("$X"), QStringLiteral("ClearAlarm"), false, {}, "clearAlarmState HTTP failed:");
}

void JNetworkManager::applyHomedReply(const QByteArray &body)
{
    if (body.contains('1'))
        m_homed = true;
    else if (body.contains('0'))
        m_homed = false;
    else
        return;
    Q_EMIT homedChanged(m_homed);
}

void JNetworkManager::checkHomed()
{
    if (m_uploadState != UploadState::Idle || m_fileTransferInProgress)
        return;
    if (m_serialOpen) {
        if (!m_usbQueue)
            return;
        QueuedCommand command = usbLineCommand("$ESP903\n", QString(), m_tuning.checkHomedTimeoutMs);
        command.onSuccess = [this](const QByteArray &reply) { applyHomedReply(reply); };
        command.onError
            = [](const QString &text) { qCWarning(logNetworking).noquote() << "checkHomed failed:" << text; };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    if (!httpCommandsPossible())
        return;
    QueuedCommand command;
    command.payload = HttpGetPayload {commandUrl(plotterIp(), QStringLiteral("[ESP903]"))};
    command.label = QStringLiteral("CheckHomed");
    command.onSuccess = [this](const QByteArray &reply) { applyHomedReply(reply); };
    command.onError = [](const QString &text) {
        qCWarning(logNetworking).noquote() << "checkHomed HTTP failed:" << text;
    };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::requestMachineRestart()
{
    requestRestartConsent(RestartKind::UserReboot);
}

void JNetworkManager::restartMachineConsented()
{
    executeMachineRestart(RestartKind::UserReboot);
}

void JNetworkManager::restartMachine()
{
    if (m_serialOpen) {
        if (!m_usbQueue)
            return;
        // Complete once written: the controller restarts instead of answering.
        QueuedCommand command = usbLineCommand("$ESP444=Restart\n", QStringLiteral("Restart"));
        std::get<UsbPayload>(command.payload).fireAndForget = true;
        command.onSuccess = [this](const QByteArray &) {
            armUsbBootQuiet("restartMachine");
            setMachineStat(MachineState::Reboot);
            m_machinePollA.start(m_tuning.expectedRebootPollMs);
        };
        command.onError = [this](const QString &text) {
            qCWarning(logNetworking).noquote() << "restartMachine: restart not sent:" << text;
            reportConnectionError(int(ConnectionError::Code::UsbCommandFailed),
                QStringLiteral("Restart: %1").arg(text), transportText(USB));
        };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    if (httpCommandsPossible()) {
        QueuedCommand command;
        command.payload = HttpGetPayload {commandUrl(plotterIp(), QStringLiteral("[ESP444]RESTART"))};
        command.label = QStringLiteral("Restart");
        command.onError = [this](const QString &text) {
            const QNetworkReply::NetworkError error = m_httpQueue->lastNetworkError();
            if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError) {
                qCWarning(logNetworking).noquote()
                    << "restartMachine: [ESP444]RESTART never reached the plotter (reboot did NOT happen):"
                    << text;
            }
        };
        m_httpQueue->enqueue(std::move(command));
    }
    // Kept even when nothing could be sent: the reboot window then simply runs out.
    setMachineStat(MachineState::Reboot);
    m_machinePollA.start(m_tuning.expectedRebootPollMs);
}
