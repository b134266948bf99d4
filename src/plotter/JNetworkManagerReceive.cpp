#include <QCryptographicHash>
#include <QTimer>

#include <cmath>
#include <utility>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionErrorReport.h"
#include "plotter/FirmwareLine.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"

using rvsvg::MachineState;

namespace {

// A short stable id for a card file name in traces, so traces carry no names.
QString fileId(const QString &name)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

}  // namespace

QString JNetworkManager::sdFileTypeTag(const QString &path)
{
    // Traces name the kind of file, never the file: an unusual suffix could
    // itself identify it.
    static const QStringList known = {QStringLiteral("gcode"), QStringLiteral("nc"), QStringLiteral("gc"),
        QStringLiteral("ngc"), QStringLiteral("txt"), QStringLiteral("svg")};
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
    return known.contains(suffix) ? suffix : QStringLiteral("other");
}

void JNetworkManager::onUsbDataReceived(const QByteArray &data)
{
    m_usb->noteInbound();
    handleIncomingData(data, USB);
}

void JNetworkManager::handleIncomingData(const QByteArray &data, Transport transport)
{
    QByteArray input;
    if (transport == USB) {
        input = m_usbRxAssembly + data;
        m_usbRxAssembly.clear();
        const qsizetype lastLf = input.lastIndexOf('\n');
        if (lastLf < 0) {
            if (input.size() <= m_tuning.maxUsbLineBytes) {
                m_usbRxAssembly = input;
            } else {
                qCWarning(logNetworking) << "USB RX assembly exceeded" << m_tuning.maxUsbLineBytes
                                         << "bytes with no newline — dropping" << input.size()
                                         << "bytes of unframed data (boot/crash noise?)";
            }
            return;
        }
        m_usbRxAssembly = input.mid(lastLf + 1);
        input.truncate(lastLf + 1);
    } else {
        input = data;
    }

    for (QByteArray piece : input.split('\n')) {
        if (piece.endsWith('\r'))
            piece.chop(1);
        if (!piece.isEmpty())
            dispatchLine(piece, transport);
    }
}

void JNetworkManager::dispatchLine(const QByteArray &line, Transport transport)
{
    const FirmwareLine parsed = classifyFirmwareLine(line, 0);
    if (transport == USB && m_usb->bootQuiet() && parsed.kind != FirmwareLineKind::Unrecognised) {
        // Application output ends the boot; ROM noise of a rebooting
        // controller keeps the hold.
        const bool romNoise = parsed.kind == FirmwareLineKind::BootBanner && !line.startsWith("Grbl ");
        if (!romNoise)
            clearUsbBootQuiet("app output");
    }
    switch (parsed.kind) {
    case FirmwareLineKind::FirmwareVersion:
        if (transport == USB) {
            if (!m_usbFirmwareSeen) {
                m_usbFirmwareSeen = true;
                setDetectedFirmware(parsed.version, FirmwareOverUsb);
            }
        } else if (m_detectedFirmwareTransport != FirmwareOverUsb
            && parsed.version != m_detectedFirmwareVersion) {
            setDetectedFirmware(parsed.version, FirmwareOverWifi);
        }
        break;
    case FirmwareLineKind::PauseInstruction:
        if (parsed.text != m_pauseInstruction) {
            m_pauseInstruction = parsed.text;
            Q_EMIT pauseInstructionChanged(m_pauseInstruction);
        }
        break;
    case FirmwareLineKind::PauseInstructionClear:
        clearPauseInstruction();
        break;
    case FirmwareLineKind::StatusReport:
        handleStatusFrame(line, transport);
        break;
    case FirmwareLineKind::HomingDone:
        m_homed = true;
        Q_EMIT homedChanged(true);
        break;
    case FirmwareLineKind::FileJobReset:
        setMachineStat(MachineState::Reboot);
        break;
    case FirmwareLineKind::FileStopped:
        clearPauseInstruction();
        // A stopped job ends a wish to plot, except the one for the file now being uploaded.
        if (m_uploadState != UploadState::Uploading && m_uploadState != UploadState::Completing)
            setAutoTriggerPlotRequested(false);
        break;
    case FirmwareLineKind::RunFileClosed:
        clearPauseInstruction();
        requestStatusReport(transport);
        break;
    case FirmwareLineKind::HomingBeforeRun:
        m_plotStarter->onHomingBeforeRun(parsed.text);
        break;
    case FirmwareLineKind::RunningAfterHoming:
        m_plotStarter->onRunningAfterHoming(parsed.text);
        break;
    case FirmwareLineKind::OpenAfterHomingFailed:
        qCWarning(logNetworking).noquote() << "firmware: " + redact(QString::fromUtf8(line));
        m_plotStarter->onCannotOpenAfterHoming(parsed.text);
        break;
    case FirmwareLineKind::FileJobSucceeded:
        clearPauseInstruction();
        if (m_plotStarter->attempt().attemptId != 0 && m_currentSdFile == m_plotStarter->attempt().path)
            settlePlotStart(int(rvsvg::PlotStartOutcome::Started), QString(), false);
        Q_EMIT plotSucceeded(m_currentSdFile);
        if (!m_currentSdFile.isEmpty())
            setCurrentSdFile(QString());
        break;
    case FirmwareLineKind::FirmwareError:
        if (const auto code = rvsvg::ConnectionError::fromFirmwareError(parsed.number);
            code && !parsed.unsupportedCommand) {
            reportConnectionError(int(*code), redact(QString::fromUtf8(line)), QStringLiteral("firmware"));
        }
        // It also ends the queued command it answers.
        handleReplyLine(line, transport);
        break;
    case FirmwareLineKind::AlarmLine:
        if (const auto code = rvsvg::ConnectionError::fromAlarm(parsed.number)) {
            const QString rest = QString::fromUtf8(line.mid(6)).trimmed();
            reportConnectionError(int(*code), redact(rest), QStringLiteral("firmware"));
        }
        // Any alarm stops a pending plot start, even one without a code of its own.
        if (parsed.number >= 0)
            m_plotStarter->onHomingAlarm(parsed.number);
        break;
    case FirmwareLineKind::BootBanner:
        handleBootBanner(line, transport);
        break;
    case FirmwareLineKind::UploadEnd:
        onFirmwareUploadEnd();
        break;
    case FirmwareLineKind::UploadNoSpace:
        onFirmwareUploadRefusal(true, QString());
        break;
    case FirmwareLineKind::UploadSizeMismatch:
        onFirmwareUploadRefusal(false, parsed.text);
        break;
    case FirmwareLineKind::Unrecognised:
    case FirmwareLineKind::ScanLine:
        handleReplyLine(line, transport);
        break;
    default:
        // Version, upload, homing-run and info lines belong to the
        // identification, upload and plot-start handling.
        break;
    }
}

void JNetworkManager::handleReplyLine(const QByteArray &line, Transport transport)
{
    if (transport == USB && m_verifier->isDeferred() && line.trimmed() == "ok") {
        // The controller's first word after the transfer: the card file is closed.
        startDeferredVerify();
        return;
    }
    offerLineToHomingWatch(line, transport);
    if (transport == WiFi) {
        if (rvsvg::PlotStarter::isWifiRunRefusalLine(line))
            m_plotStarter->onWifiRunRefusal(line);
        return;
    }
    if (!m_usbQueue)
        return;
    QByteArray reply = line;
    if (!reply.endsWith('\n'))
        reply.append('\n');
    m_usbQueue->handleUsbReplyLine(reply);
}

void JNetworkManager::handleBootBanner(const QByteArray &line, Transport transport)
{
    const MachineState before = m_machineState;
    if (transport == USB && !line.startsWith("Grbl "))
        armUsbBootQuiet("ROM / reboot line");
    if (m_machinePollA.isActive()) {
        // The restart that a command asked for.
        if (before != MachineState::Reboot)
            setMachineStat(MachineState::Reboot);
        sendReportIntervalAndQuery();
        return;
    }
    if (transport == USB && m_serialOpen && before != MachineState::Unknown
        && before != MachineState::Reboot) {
        qCInfo(logNetworking).noquote() << QStringLiteral(
            "machineStatus=Reboot: unexpected FluidNC crash-reboot from boot banner (prior=%1)")
                                               .arg(int(before));
        setMachineStat(MachineState::Reboot);
        sendReportIntervalAndQuery();
        m_machinePollA.start(m_tuning.expectedRebootPollMs);
    }
}

void JNetworkManager::requestStatusReport(Transport transport)
{
    if (transport == USB && m_serialOpen && !isUsbQueryHeld())
        m_usbChannel.writeBinary(QByteArrayLiteral("?\n"));
}

void JNetworkManager::sendReportIntervalAndQuery()
{
    if (!m_serialOpen || isUsbQueryHeld())
        return;
    const bool bypass = std::exchange(m_sendGateBypass, true);
    m_usbChannel.write(QStringLiteral("$Report/Interval=250\n"));
    m_usbChannel.write(QStringLiteral("?\n"));
    m_sendGateBypass = bypass;
}

void JNetworkManager::handleStatusFrame(const QByteArray &line, Transport transport)
{
    m_sdJobActive = line.contains("|SD:");
    const qsizetype bar = line.indexOf('|');
    if (bar >= 0) {
        const QByteArray head = line.left(bar);
        if (head.contains('<')) {
            const QString stateText = QString::fromUtf8(head.mid(1));
            const MachineState state = parseMachineState(stateText);
            setMachineStat(state);
            m_errors->clearOfTransport(transportText(transport));

            const qsizetype pin = line.indexOf("|Pn:");
            if (pin >= 0) {
                qsizetype end = line.size();
                for (const char stop : {'|', '>'}) {
                    const qsizetype at = line.indexOf(stop, pin + 4);
                    if (at >= 0)
                        end = std::min(end, at);
                }
                m_statusPinQ = line.mid(pin + 4, end - pin - 4).contains('Q');
            } else {
                m_statusPinQ = false;
            }
            Q_EMIT freshStatusReportReceived(machineStateWord(state), transport);
        }

        QByteArray fields = line.mid(bar + 1);
        const qsizetype next = fields.indexOf('|');
        if (next >= 0)
            fields = fields.mid(5, next - 5);
        if (fields.split(',').size() >= 3)
            Q_EMIT mPosUpdated();
    }
    handleSdField(line);
}

void JNetworkManager::handleSdField(const QByteArray &line)
{
    const qsizetype sd = line.indexOf("SD:");
    m_lastStatusSdField.clear();
    if (sd < 0) {
        if (m_machineState != MachineState::Idle) {
            m_idleWithoutSdCount = 0;
            m_idleCardCheckTimer.stop();
            return;
        }
        const int before = m_idleWithoutSdCount++;
        if (before >= 2) {
            m_idleCardCheckTimer.stop();
            setCurrentSdFile(QString());
        } else if (!m_currentSdFile.isEmpty() && !m_idleCardCheckTimer.isActive()) {
            m_idleCardCheckTimer.start(m_tuning.idleCardCheckMs);
        }
        return;
    }

    m_idleWithoutSdCount = 0;
    m_idleCardCheckTimer.stop();
    qsizetype fieldEnd = line.size();
    for (const char stop : {'>', '|'}) {
        const qsizetype at = line.indexOf(stop, sd);
        if (at >= 0)
            fieldEnd = std::min(fieldEnd, at);
    }
    m_lastStatusSdField = QString::fromUtf8(line.mid(sd, fieldEnd - sd));
    const qsizetype comma = line.indexOf(',', sd + 3);
    const QByteArray percent = comma >= 0 ? line.mid(sd + 3, comma - sd - 3) : line.mid(sd + 3);
    bool ok = false;
    const float value = percent.toFloat(&ok);
    if (ok) {
        setDrawProgress(value);
        m_progressHold = true;
        m_progressHoldTimer.start(m_tuning.progressHoldMs);
        Q_EMIT plotProgressDisplayChanged();
    } else {
        qCWarning(logNetworking) << "Float conversion failed";
    }
    if (comma < 0)
        return;
    qsizetype end = line.size();
    for (const char stop : {'>', '|'}) {
        const qsizetype at = line.indexOf(stop, comma + 1);
        if (at >= 0)
            end = std::min(end, at);
    }
    setCurrentSdFile(QString::fromUtf8(line.mid(comma + 1, end - comma - 1)));
}

void JNetworkManager::onIdleCardCheck()
{
    if (m_machineState == MachineState::Idle && !m_currentSdFile.isEmpty())
        setCurrentSdFile(QString());
}

void JNetworkManager::setMachineStat(MachineState state)
{
    const MachineState old = m_machineState;
    if (state == old) {
        if (state == MachineState::Idle)
            checkAutoPlot();
        return;
    }
    m_machineState = state;
    if (rvsvg::isMachineBusy(state)) {
        // The plot has visibly started: the listing hold-off is over.
        m_cardFiles->dropRefreshHold();
    }
    trace(QStringLiteral("Transport"), QStringLiteral("machineStat"),
        {{QStringLiteral("from"), machineStateWord(old)}, {QStringLiteral("to"), machineStateWord(state)}});

    if (rvsvg::isMachineBusy(old) != rvsvg::isMachineBusy(state))
        writeReportInterval(rvsvg::isMachineBusy(state));

    Q_EMIT machineStatChanged(machineStateDisplayText(state));
    Q_EMIT canStartPlotChanged();
    Q_EMIT canRefreshChanged();
    if (old == MachineState::Hold)
        clearPauseInstruction();
    if (state == MachineState::Unknown)
        return;
    if (state != MachineState::Idle) {
        if (state == MachineState::Alarm)
            m_plotStarter->onAlarmState();
        if (m_uploadState == UploadState::Connecting) {
            m_lastUploadError = uploadBlockedReason();
            setUploadState(UploadState::WaitingForMachine);
        }
        return;
    }
    if (m_serialOpen)
        QTimer::singleShot(50, this, &JNetworkManager::checkHomed);
    else
        checkHomed();
    const bool waiting = m_uploadState == UploadState::WaitingForMachine;
    const bool resumable
        = waiting || m_uploadState == UploadState::Connecting || m_uploadState == UploadState::Resetting;
    if (resumable && !m_fileTransferInProgress && !m_uploadFile.isEmpty()
        && (m_autoUploadRequested || waiting))
        QTimer::singleShot(m_tuning.retriggerDelayMs, this, &JNetworkManager::retriggerUpload);
    checkAutoPlot();
}

void JNetworkManager::writeReportInterval(bool busy)
{
    if (!m_serialOpen)
        return;
    // The busy gate would drop this very switch; let it through.
    sendBypassingGate(QStringLiteral("$Report/Interval=%1\n").arg(busy ? 2000 : 250), 10);
}

void JNetworkManager::clearPauseInstruction()
{
    if (m_pauseInstruction.isEmpty())
        return;
    m_pauseInstruction.clear();
    Q_EMIT pauseInstructionChanged(QString());
}

void JNetworkManager::setCurrentSdFile(const QString &rawName)
{
    QString name = rawName;
    if (name.startsWith(QLatin1String("/sd/")))
        name.remove(0, 4);
    else if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    // The plotter shows the attempt's file running.
    if (m_plotStarter->attempt().attemptId != 0 && !name.isEmpty() && name == m_plotStarter->attempt().path)
        settlePlotStart(int(rvsvg::PlotStartOutcome::Started), QString(), false);
    if (name == m_currentSdFile)
        return;

    const QString old = m_currentSdFile;
    m_currentSdFile = name;
    Q_EMIT currentSdFileChanged(name);
    if (old.isEmpty() && !name.isEmpty()) {
        m_plotStartMs = nowMs();
        m_progressRefreshTimer.start(m_tuning.progressRefreshMs);
    } else if (name.isEmpty()) {
        m_plotStartMs = 0;
        m_progressRefreshTimer.stop();
    }
    Q_EMIT plotProgressDisplayChanged();

    if (old.isEmpty() && !name.isEmpty()) {
        trace(QStringLiteral("Job"), QStringLiteral("plotStarted"),
            {{QStringLiteral("fileId"), fileId(name)}, {QStringLiteral("ext"), sdFileTypeTag(name)}});
        Q_EMIT plotStarted(name);
    } else if (!old.isEmpty() && name.isEmpty()) {
        trace(QStringLiteral("Job"), QStringLiteral("plotEnded"),
            {{QStringLiteral("fileId"), fileId(old)}, {QStringLiteral("ext"), sdFileTypeTag(old)}});
        Q_EMIT plotEnded(old);
        clearPauseInstruction();
        m_cardFiles->relistAfterSdJob();
        if (m_uploadState == UploadState::Completing && !m_fileTransferInProgress)
            setUploadState(UploadState::Idle);
    }
}

QString JNetworkManager::plotProgressText() const
{
    if (m_currentSdFile.isEmpty())
        return {};
    if (m_machineState != MachineState::Run || m_progressHold)
        return QString::number(std::lround(m_drawProgress)) + QLatin1Char('%');
    qint64 elapsed = m_plotStartMs > 0 ? nowMs() - m_plotStartMs : 0;
    if (elapsed < 1000)
        elapsed = 0;
    const qint64 seconds = elapsed / 1000;
    if (elapsed > 3599999) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool JNetworkManager::drawProgressIndeterminate() const
{
    return !m_currentSdFile.isEmpty() && m_machineState == MachineState::Run && !m_progressHold;
}
