#include "plotter/ReceivePath.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <utility>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/FirmwareLine.h"
#include "plotter/LinkClock.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/PlotStarter.h"
#include "plotter/UploadVerifier.h"

namespace rv::plotter {

namespace {

// A short stable id for a card file name in traces, so traces carry no names.
QString fileId(const QString &name)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

}  // namespace

ReceivePath::ReceivePath(const ConnectionState &connection, DetectedFirmware &firmware,
    const LinkTrace &trace, const LinkClock &clock, const LinkTuning &tuning, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_firmware(firmware)
    , m_trace(trace)
    , m_clock(clock)
    , m_tuning(tuning)
{
    m_rebootTimer.setSingleShot(true);
    connect(&m_rebootTimer, &QTimer::timeout, this, &ReceivePath::rebootPollDue);
    m_progressHoldTimer.setSingleShot(true);
    m_idleCardCheckTimer.setSingleShot(true);
    m_progressRefreshTimer.setInterval(m_tuning.progressRefreshMs);
    connect(&m_idleCardCheckTimer, &QTimer::timeout, this, &ReceivePath::onIdleCardCheck);
    connect(&m_progressHoldTimer, &QTimer::timeout, this, [this] {
        m_progressHold = false;
        Q_EMIT plotProgressDisplayChanged();
    });
    connect(&m_progressRefreshTimer, &QTimer::timeout, this, &ReceivePath::plotProgressDisplayChanged);
}

ReceivePath::~ReceivePath() = default;

void ReceivePath::setTuning(const LinkTuning &tuning)
{
    m_tuning = tuning;
    m_progressRefreshTimer.setInterval(m_tuning.progressRefreshMs);
}

void ReceivePath::stopTimers()
{
    m_rebootTimer.stop();
    m_idleCardCheckTimer.stop();
    m_progressHoldTimer.stop();
    m_progressRefreshTimer.stop();
}

QString ReceivePath::sdFileTypeTag(const QString &path)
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

void ReceivePath::takeUsbData(const QByteArray &data)
{
    Q_EMIT usbInbound();
    take(data, Usb);
}

void ReceivePath::take(const QByteArray &data, LinkTransport transport)
{
    QByteArray input;
    if (transport == Usb) {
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

void ReceivePath::dispatchLine(const QByteArray &line, LinkTransport transport)
{
    const FirmwareLine parsed = classifyFirmwareLine(line, 0);
    if (transport == Usb && parsed.kind != FirmwareLineKind::Unrecognised) {
        // Application output ends a boot quiet; ROM noise of a rebooting
        // controller keeps the hold.
        const bool romNoise = parsed.kind == FirmwareLineKind::BootBanner && !line.startsWith("Grbl ");
        if (!romNoise)
            Q_EMIT usbAppOutputSeen();
    }
    switch (parsed.kind) {
    case FirmwareLineKind::FirmwareVersion:
        m_firmware.reported(parsed.version, transport);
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
        setMachineState(MachineState::Reboot);
        break;
    case FirmwareLineKind::FileStopped:
        clearPauseInstruction();
        Q_EMIT cardJobStopped();
        break;
    case FirmwareLineKind::RunFileClosed:
        clearPauseInstruction();
        requestStatusReport(transport);
        break;
    case FirmwareLineKind::HomingBeforeRun:
        Q_EMIT homingBeforeRun(parsed.text);
        break;
    case FirmwareLineKind::RunningAfterHoming:
        Q_EMIT runningAfterHoming(parsed.text);
        break;
    case FirmwareLineKind::OpenAfterHomingFailed:
        qCWarning(logNetworking).noquote()
            << "firmware: " + peerTextForLog(m_trace.redact(QString::fromUtf8(line)));
        Q_EMIT openAfterHomingFailed(parsed.text);
        break;
    case FirmwareLineKind::FileJobSucceeded: {
        m_runningWhenLost.reset();
        clearPauseInstruction();
        Q_EMIT cardFileRunning(m_currentSdFile);
        Q_EMIT plotSucceeded(m_currentSdFile);
        if (!m_currentSdFile.isEmpty())
            setCurrentSdFile(QString());
        break;
    }
    case FirmwareLineKind::FirmwareError:
        if (const auto code = ConnectionError::fromFirmwareError(parsed.number);
            code && !parsed.unsupportedCommand) {
            Q_EMIT firmwareErrorFound(int(*code), m_trace.redact(QString::fromUtf8(line)));
        }
        // It also ends the queued command it answers.
        handleReplyLine(line, transport);
        break;
    case FirmwareLineKind::AlarmLine:
        if (const auto code = ConnectionError::fromAlarm(parsed.number)) {
            const QString rest = QString::fromUtf8(line.mid(6)).trimmed();
            Q_EMIT firmwareErrorFound(int(*code), m_trace.redact(rest));
        }
        // Any alarm stops a pending plot start, even one without a code of its own.
        if (parsed.number >= 0)
            Q_EMIT alarmLine(parsed.number);
        break;
    case FirmwareLineKind::BootBanner:
        handleBootBanner(line, transport);
        break;
    case FirmwareLineKind::UploadEnd:
        Q_EMIT firmwareUploadEnded();
        break;
    case FirmwareLineKind::UploadNoSpace:
        Q_EMIT firmwareUploadRefused(true, QString());
        break;
    case FirmwareLineKind::UploadSizeMismatch:
        Q_EMIT firmwareUploadRefused(false, parsed.text);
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

void ReceivePath::handleReplyLine(const QByteArray &line, LinkTransport transport)
{
    if (transport == Usb && m_verifier && m_verifier->isDeferred() && line.trimmed() == "ok") {
        Q_EMIT transferredFileClosed();
        return;
    }
    Q_EMIT replyLine(line, transport);
    if (transport == Wifi) {
        if (PlotStarter::isWifiRunRefusalLine(line))
            Q_EMIT wifiRunRefusal(line);
        return;
    }
    QByteArray reply = line;
    if (!reply.endsWith('\n'))
        reply.append('\n');
    Q_EMIT usbReplyLine(reply);
}

void ReceivePath::handleBootBanner(const QByteArray &line, LinkTransport transport)
{
    const MachineState before = m_machineState;
    if (transport == Usb && !line.startsWith("Grbl "))
        Q_EMIT usbBootLineSeen();
    if (expectingReboot()) {
        // The restart that a command asked for.
        if (before != MachineState::Reboot)
            setMachineState(MachineState::Reboot);
        sendReportIntervalAndQuery();
        return;
    }
    if (transport == Usb && m_connection.serialOpen() && before != MachineState::Unknown
        && before != MachineState::Reboot) {
        qCInfo(logNetworking).noquote() << QStringLiteral(
            "machineStatus=Reboot: unexpected FluidNC crash-reboot from boot banner (prior=%1)")
                                               .arg(int(before));
        setMachineState(MachineState::Reboot);
        sendReportIntervalAndQuery();
        expectReboot();
        if (!m_currentSdFile.isEmpty()) {
            // Told once, as cut by the restart.
            m_runningWhenLost.reset();
            Q_EMIT cardJobCutByRestart(m_currentSdFile, int(std::lround(m_drawProgress)));
        }
    }
}

void ReceivePath::requestStatusReport(LinkTransport transport)
{
    if (transport == Usb && m_connection.serialOpen())
        Q_EMIT usbStatusQueryWanted();
}

void ReceivePath::sendReportIntervalAndQuery()
{
    if (!m_connection.serialOpen())
        return;
    Q_EMIT usbLinesWanted({QStringLiteral("$Report/Interval=250\n"), QStringLiteral("?\n")});
}

void ReceivePath::handleStatusFrame(const QByteArray &line, LinkTransport transport)
{
    m_sdJobActive = line.contains("|SD:");
    const qsizetype bar = line.indexOf('|');
    if (bar >= 0) {
        const QByteArray head = line.left(bar);
        if (head.contains('<')) {
            const QString stateText = QString::fromUtf8(head.mid(1));
            const MachineState state = parseMachineState(stateText);
            setMachineState(state);
            Q_EMIT transportAlive(transport);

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
            Q_EMIT freshStatusReport(state, int(transport));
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

void ReceivePath::handleSdField(const QByteArray &line)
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

void ReceivePath::onIdleCardCheck()
{
    if (m_machineState == MachineState::Idle && !m_currentSdFile.isEmpty())
        setCurrentSdFile(QString());
}

void ReceivePath::setMachineState(MachineState state)
{
    const MachineState old = m_machineState;
    if (state == old) {
        if (state == MachineState::Idle)
            Q_EMIT machineStillIdle();
        return;
    }
    m_machineState = state;
    if (isMachineBusy(state))
        Q_EMIT busyStateReported();
    m_trace.trace(QStringLiteral("Transport"), QStringLiteral("machineStat"),
        {{QStringLiteral("from"), machineStateWord(old)},
            {QStringLiteral("to"), machineStateWord(state)}});

    if (isMachineBusy(old) != isMachineBusy(state))
        writeReportInterval(isMachineBusy(state));

    Q_EMIT machineStateChanged(state);
    if (old == MachineState::Hold)
        clearPauseInstruction();
    if (state == MachineState::Unknown) {
        // A restart the link asked for is the user's; the plot it stops is no news.
        if (!m_currentSdFile.isEmpty() && !expectingReboot() && !m_runningWhenLost)
            m_runningWhenLost = std::pair {m_currentSdFile, int(std::lround(m_drawProgress))};
        return;
    }
    if (state != MachineState::Idle) {
        if (state == MachineState::Alarm)
            Q_EMIT alarmEntered();
        Q_EMIT machineLeftIdle();
        return;
    }
    Q_EMIT machineBecameIdle();
}

void ReceivePath::writeReportInterval(bool busy)
{
    if (!m_connection.serialOpen())
        return;
    // The busy gate would drop this very switch; let it through.
    Q_EMIT usbLinesWanted({QStringLiteral("$Report/Interval=%1\n").arg(busy ? 2000 : 250)});
}

void ReceivePath::clearPauseInstruction()
{
    if (m_pauseInstruction.isEmpty())
        return;
    m_pauseInstruction.clear();
    Q_EMIT pauseInstructionChanged(QString());
}

void ReceivePath::setDrawProgress(float progress)
{
    m_drawProgress = progress;
    Q_EMIT drawProgressChanged(progress);
}

void ReceivePath::setHomed(bool homed)
{
    m_homed = homed;
    Q_EMIT homedChanged(homed);
}

void ReceivePath::setCurrentSdFile(const QString &rawName)
{
    QString name = rawName;
    if (name.startsWith(QLatin1String("/sd/")))
        name.remove(0, 4);
    else if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    // The plotter shows the attempt's file running.
    if (!name.isEmpty())
        Q_EMIT cardFileRunning(name);
    if (name == m_currentSdFile) {
        if (!name.isEmpty() && m_machineState != MachineState::Unknown)
            m_runningWhenLost.reset();
        return;
    }

    const QString old = m_currentSdFile;
    m_currentSdFile = name;
    Q_EMIT currentSdFileChanged(name);
    if (old.isEmpty() && !name.isEmpty()) {
        m_plotStartMs = m_clock.nowMs();
        m_progressRefreshTimer.start(m_tuning.progressRefreshMs);
    } else if (name.isEmpty()) {
        m_plotStartMs = 0;
        m_progressRefreshTimer.stop();
    }
    Q_EMIT plotProgressDisplayChanged();

    if (old.isEmpty() && !name.isEmpty()) {
        m_trace.trace(QStringLiteral("Job"), QStringLiteral("plotStarted"),
            {{QStringLiteral("fileId"), fileId(name)}, {QStringLiteral("ext"), sdFileTypeTag(name)}});
        Q_EMIT plotStarted(name);
    } else if (!old.isEmpty() && name.isEmpty()) {
        m_trace.trace(QStringLiteral("Job"), QStringLiteral("plotEnded"),
            {{QStringLiteral("fileId"), fileId(old)}, {QStringLiteral("ext"), sdFileTypeTag(old)}});
        Q_EMIT plotEnded(old);
        clearPauseInstruction();
        Q_EMIT cardJobEnded();
    }
    if (m_runningWhenLost && m_runningWhenLost->first == old) {
        const auto [file, percent] = *std::exchange(m_runningWhenLost, std::nullopt);
        Q_EMIT cardJobEndedUnseen(file, percent);
    }
}

QString ReceivePath::plotProgressText() const
{
    if (m_currentSdFile.isEmpty())
        return {};
    if (m_machineState != MachineState::Run || m_progressHold)
        return QString::number(std::lround(m_drawProgress)) + QLatin1Char('%');
    qint64 elapsed = m_plotStartMs > 0 ? m_clock.nowMs() - m_plotStartMs : 0;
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

bool ReceivePath::drawProgressIndeterminate() const
{
    return !m_currentSdFile.isEmpty() && m_machineState == MachineState::Run && !m_progressHold;
}

}  // namespace rv::plotter
