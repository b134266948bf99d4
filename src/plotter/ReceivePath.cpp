#include "plotter/ReceivePath.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <utility>

#include "plotter/ConnectionError.h"
#include "plotter/FirmwareLine.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/PlotStarter.h"

namespace rv::plotter {

namespace {

// A short stable id for a card file name in traces, so traces carry no names.
QString fileId(const QString &name)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

}  // namespace

ReceivePath::ReceivePath(std::unique_ptr<Link> link, const LinkTuning &tuning, QObject *parent)
    : QObject(parent)
    , m_linkOwner(std::move(link))
    , m_link(*m_linkOwner)
    , m_tuning(tuning)
{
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
    m_link.noteUsbInbound();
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
    if (transport == Usb && m_link.usbBootQuiet() && parsed.kind != FirmwareLineKind::Unrecognised) {
        // Application output ends the boot; ROM noise of a rebooting
        // controller keeps the hold.
        const bool romNoise = parsed.kind == FirmwareLineKind::BootBanner && !line.startsWith("Grbl ");
        if (!romNoise)
            m_link.clearUsbBootQuiet("app output");
    }
    switch (parsed.kind) {
    case FirmwareLineKind::FirmwareVersion:
        m_link.firmwareVersionSeen(parsed.version, transport);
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
        m_link.cardJobStopped();
        break;
    case FirmwareLineKind::RunFileClosed:
        clearPauseInstruction();
        requestStatusReport(transport);
        break;
    case FirmwareLineKind::HomingBeforeRun:
        m_link.plotStarter().onHomingBeforeRun(parsed.text);
        break;
    case FirmwareLineKind::RunningAfterHoming:
        m_link.plotStarter().onRunningAfterHoming(parsed.text);
        break;
    case FirmwareLineKind::OpenAfterHomingFailed:
        qCWarning(logNetworking).noquote()
            << "firmware: " + peerTextForLog(m_link.redact(QString::fromUtf8(line)));
        m_link.plotStarter().onCannotOpenAfterHoming(parsed.text);
        break;
    case FirmwareLineKind::FileJobSucceeded: {
        clearPauseInstruction();
        const PlotStarter &starter = m_link.plotStarter();
        if (starter.attempt().attemptId != 0 && m_currentSdFile == starter.attempt().path)
            m_link.settlePlotStarted();
        Q_EMIT plotSucceeded(m_currentSdFile);
        if (!m_currentSdFile.isEmpty())
            setCurrentSdFile(QString());
        break;
    }
    case FirmwareLineKind::FirmwareError:
        if (const auto code = ConnectionError::fromFirmwareError(parsed.number);
            code && !parsed.unsupportedCommand) {
            m_link.reportConnectionError(int(*code), m_link.redact(QString::fromUtf8(line)));
        }
        // It also ends the queued command it answers.
        handleReplyLine(line, transport);
        break;
    case FirmwareLineKind::AlarmLine:
        if (const auto code = ConnectionError::fromAlarm(parsed.number)) {
            const QString rest = QString::fromUtf8(line.mid(6)).trimmed();
            m_link.reportConnectionError(int(*code), m_link.redact(rest));
        }
        // Any alarm stops a pending plot start, even one without a code of its own.
        if (parsed.number >= 0)
            m_link.plotStarter().onHomingAlarm(parsed.number);
        break;
    case FirmwareLineKind::BootBanner:
        handleBootBanner(line, transport);
        break;
    case FirmwareLineKind::UploadEnd:
        m_link.firmwareUploadEnded();
        break;
    case FirmwareLineKind::UploadNoSpace:
        m_link.firmwareUploadRefused(true, QString());
        break;
    case FirmwareLineKind::UploadSizeMismatch:
        m_link.firmwareUploadRefused(false, parsed.text);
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
    if (transport == Usb && m_link.verifyAwaitsFirstReply() && line.trimmed() == "ok") {
        // The controller's first word after the transfer: the card file is closed.
        m_link.startDeferredVerify();
        return;
    }
    m_link.offerLineToHomingWatch(line, transport);
    if (transport == Wifi) {
        if (PlotStarter::isWifiRunRefusalLine(line))
            m_link.plotStarter().onWifiRunRefusal(line);
        return;
    }
    QByteArray reply = line;
    if (!reply.endsWith('\n'))
        reply.append('\n');
    m_link.usbReplyLine(reply);
}

void ReceivePath::handleBootBanner(const QByteArray &line, LinkTransport transport)
{
    const MachineState before = m_machineState;
    if (transport == Usb && !line.startsWith("Grbl "))
        m_link.armUsbBootQuiet("ROM / reboot line");
    if (m_link.expectingReboot()) {
        // The restart that a command asked for.
        if (before != MachineState::Reboot)
            setMachineState(MachineState::Reboot);
        sendReportIntervalAndQuery();
        return;
    }
    if (transport == Usb && m_link.usbOpen() && before != MachineState::Unknown
        && before != MachineState::Reboot) {
        qCInfo(logNetworking).noquote() << QStringLiteral(
            "machineStatus=Reboot: unexpected FluidNC crash-reboot from boot banner (prior=%1)")
                                               .arg(int(before));
        setMachineState(MachineState::Reboot);
        sendReportIntervalAndQuery();
        m_link.startRebootPoll();
    }
}

void ReceivePath::requestStatusReport(LinkTransport transport)
{
    if (transport == Usb && m_link.usbOpen() && !m_link.usbQueryHeld())
        m_link.writeUsbStatusQuery();
}

void ReceivePath::sendReportIntervalAndQuery()
{
    if (!m_link.usbOpen() || m_link.usbQueryHeld())
        return;
    m_link.writeUsbPastBusyGate({QStringLiteral("$Report/Interval=250\n"), QStringLiteral("?\n")});
}

void ReceivePath::handleStatusFrame(const QByteArray &line, LinkTransport transport)
{
    m_sdJobActive = line.contains("|SD:");
    const qsizetype bar = line.indexOf('|');
    if (bar >= 0) {
        const QByteArray head = line.left(bar);
        if (head.contains('<')) {
            const QString stateText = QString::fromUtf8(head.mid(1));
            const MachineState state = m_link.parseMachineState(stateText);
            setMachineState(state);
            m_link.clearConnectionErrorsOf(transport);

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
            m_link.machineStillIdle();
        return;
    }
    m_machineState = state;
    if (isMachineBusy(state))
        m_link.busyStateReported();
    m_link.trace(QStringLiteral("Transport"), QStringLiteral("machineStat"),
        {{QStringLiteral("from"), m_link.machineStateWord(old)},
            {QStringLiteral("to"), m_link.machineStateWord(state)}});

    if (isMachineBusy(old) != isMachineBusy(state))
        writeReportInterval(isMachineBusy(state));

    Q_EMIT machineStateChanged(state);
    if (old == MachineState::Hold)
        clearPauseInstruction();
    if (state == MachineState::Unknown)
        return;
    if (state != MachineState::Idle) {
        if (state == MachineState::Alarm)
            m_link.plotStarter().onAlarmState();
        m_link.machineLeftIdle();
        return;
    }
    m_link.machineBecameIdle();
}

void ReceivePath::writeReportInterval(bool busy)
{
    if (!m_link.usbOpen())
        return;
    // The busy gate would drop this very switch; let it through.
    m_link.sendUsbPastBusyGate(QStringLiteral("$Report/Interval=%1\n").arg(busy ? 2000 : 250), 10);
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
    const PlotStarter &starter = m_link.plotStarter();
    if (starter.attempt().attemptId != 0 && !name.isEmpty() && name == starter.attempt().path)
        m_link.settlePlotStarted();
    if (name == m_currentSdFile)
        return;

    const QString old = m_currentSdFile;
    m_currentSdFile = name;
    Q_EMIT currentSdFileChanged(name);
    if (old.isEmpty() && !name.isEmpty()) {
        m_plotStartMs = m_link.nowMs();
        m_progressRefreshTimer.start(m_tuning.progressRefreshMs);
    } else if (name.isEmpty()) {
        m_plotStartMs = 0;
        m_progressRefreshTimer.stop();
    }
    Q_EMIT plotProgressDisplayChanged();

    if (old.isEmpty() && !name.isEmpty()) {
        m_link.trace(QStringLiteral("Job"), QStringLiteral("plotStarted"),
            {{QStringLiteral("fileId"), fileId(name)}, {QStringLiteral("ext"), sdFileTypeTag(name)}});
        Q_EMIT plotStarted(name);
    } else if (!old.isEmpty() && name.isEmpty()) {
        m_link.trace(QStringLiteral("Job"), QStringLiteral("plotEnded"),
            {{QStringLiteral("fileId"), fileId(old)}, {QStringLiteral("ext"), sdFileTypeTag(old)}});
        Q_EMIT plotEnded(old);
        clearPauseInstruction();
        m_link.cardJobEnded();
    }
}

QString ReceivePath::plotProgressText() const
{
    if (m_currentSdFile.isEmpty())
        return {};
    if (m_machineState != MachineState::Run || m_progressHold)
        return QString::number(std::lround(m_drawProgress)) + QLatin1Char('%');
    qint64 elapsed = m_plotStartMs > 0 ? m_link.nowMs() - m_plotStartMs : 0;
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
