#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "plotter/ConnectionError.h"
#include "plotter/FirmwareLine.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStartReconciler.h"
#include "plotter/ReplyValidators.h"
#include "plotter/SdCardFiles.h"
#include "settings/JSettings.h"

using rvsvg::MachineState;
using rvsvg::PlotStartOrigin;
using rvsvg::PlotStartOutcome;
using rvsvg::PlotStartResult;

namespace {

bool isRunRefusalCode(int code)
{
    return code == 8 || code == 60 || code == 66 || code == 70 || code == 120;
}

bool isHomingAlarmCode(int code)
{
    return code == 6 || code == 7 || code == 8 || code == 9 || code == 12;
}

const QRegularExpression &errorLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^error:(\\d+)\\b"));
    return pattern;
}

}  // namespace

PlotStartResult JNetworkManager::requestPlotStart(const QString &path, PlotStartOrigin origin)
{
    std::shared_ptr<rvsvg::SdOpToken> token;
    if (m_plotStart.attemptId != 0 && m_plotStart.sdToken && m_plotStart.sdToken->isLive()) {
        token = m_plotStart.sdToken;
    } else {
        QString busy;
        rvsvg::SdOpToken acquired = m_sdOperationOwner.tryAcquire(rvsvg::SdOpKind::PlotStart, &busy);
        if (!acquired)
            return refusePlotStart(busy);
        token = std::make_shared<rvsvg::SdOpToken>(std::move(acquired));
    }
    // A refusal below gives back a token taken here; a shared one stays with its attempt.
    const auto refuse = [&](const QString &reason) {
        if (token != m_plotStart.sdToken)
            token->release();
        return refusePlotStart(reason);
    };

    // A line break in the name would reach the controller as a command of its own.
    const QString unusable = rvsvg::unusableSdCommandPath(path);
    if (!unusable.isEmpty())
        return refuse(tr("Cannot start the plot: ") + unusable);

    Transport transport = USB;
    QString ip;
    if (m_serialOpen) {
        if (!m_usbQueue)
            return refuse(tr("Cannot start the plot: the USB command channel is not ready."));
        if (m_fileTransferInProgress)
            return refuse(tr("Cannot start the plot: a file transfer is in progress."));
        if (inPostTransferQuiet()) {
            return refuse(
                tr("Cannot start the plot: the plotter is restarting after an upload. Try again in a "
                   "few seconds."));
        }
    } else {
        transport = WiFi;
        ip = plotterIp();
        if (!m_settings || ip.isEmpty())
            return refuse(tr("Cannot start the plot: no plotter address is set."));
        if (!isWebSocketConnected())
            return refuse(tr("Cannot start the plot: the plotter is not connected."));
        if (m_fileTransferInProgress)
            return refuse(tr("Cannot start the plot: a file transfer is in progress."));
    }

    // A replaced attempt would otherwise never settle, and an upload session
    // waiting on it would never end.
    if (m_plotStart.attemptId != 0) {
        m_plotStart.sdToken.reset();
        settlePlotStart(int(PlotStartOutcome::Unconfirmed),
            tr("A newer plot start replaced this one before it could be confirmed."), false);
    }

    if (transport == USB)
        dispatchPlotStartOverUsb(path);
    else
        dispatchPlotStartOverHttp(path, ip);

    m_plotStart.attemptId = m_plotStartCounter;
    m_plotStart.path = path;
    m_plotStart.origin = origin;
    m_plotStart.transport = transport;
    m_plotStart.startedAtMs = nowMs();
    m_plotStart.sdToken = token;
    m_plotStart.homingBeforeRun = false;
    m_plotStart.homingDone = false;
    m_plotStart.extendedForHome = false;
    m_plotStartExpiryTimer.start(m_tuning.plotStartWindowMs);
    Q_EMIT canStartPlotChanged();
    return {true, m_plotStart.attemptId, QString()};
}

PlotStartResult JNetworkManager::refusePlotStart(const QString &reason)
{
    qCWarning(logNetworking).noquote() << "sdRun refused:" << reason;
    Q_EMIT plotStartRefused(reason);
    return {false, 0, reason};
}

void JNetworkManager::sdRun(const QString &fileName)
{
    if (!rvsvg::isPlottableSdPath(fileName)) {
        refusePlotStart(tr("Only G-Code files can be plotted."));
        return;
    }
    requestPlotStart(fileName, PlotStartOrigin::UserRun);
}

void JNetworkManager::dispatchPlotStartOverUsb(const QString &path)
{
    const quint64 id = ++m_plotStartCounter;
    QueuedCommand command = usbLineCommand(
        "$SD/Run=" + path.toUtf8() + "\n", QStringLiteral("RunFile"), m_tuning.runReplyTimeoutMs);
    command.onSuccess = [this](const QByteArray &) { m_cardFiles->startRunAcceptedHold(); };
    command.onFirmwareError = [this, id, path](int number, const QByteArray &reply) {
        if (!isPlotStartPending(id))
            return;
        qCInfo(logNetworking).noquote()
            << "sdRun USB refused by firmware: error:" << number << "-> Failed (never ran)";
        settlePlotStart(int(PlotStartOutcome::Failed),
            rvsvg::PlotStartReconciler::refusalMessage(number, QString::fromUtf8(reply), path), true);
    };
    command.onError = [this](const QString &text) {
        qCWarning(logNetworking).noquote() << "sdRun USB failed:" << text;
        reportConnectionError(int(rvsvg::ConnectionError::Code::UsbCommandFailed),
            QStringLiteral("SD/Run: %1").arg(text), transportText(USB));
    };
    m_usbQueue->enqueue(std::move(command));
    sendUsbCommand(QStringLiteral("?\n"), UsbGeneral);
}

void JNetworkManager::dispatchPlotStartOverHttp(const QString &path, const QString &ip)
{
    // The path goes percent-encoded ("/" as %2F) and the URL is taken as
    // already encoded, so nothing is encoded twice.
    const QByteArray url
        = "http://" + ip.toLatin1() + "/command?commandText=$SD/Run=" + QUrl::toPercentEncoding(path);
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl::fromEncoded(url)};
    command.label = QStringLiteral("RunFile");
    const auto rejected = std::make_shared<bool>(false);
    const quint64 id = ++m_plotStartCounter;
    command.validator = [rejected](int status, const QByteArray &body, QString &error) {
        const bool ok = rvsvg::nonEspDispatchValidator()(status, body, error);
        if (!ok)
            *rejected = true;
        return ok;
    };
    command.onSuccess = [this, id](const QByteArray &) {
        if (isPlotStartPending(id) && !m_plotStartExpiryTimer.isActive())
            return;
        m_cardFiles->startRunAcceptedHold();
    };
    command.onError = [this, id, rejected](const QString &text) {
        qCWarning(logNetworking).noquote() << "sdRun HTTP failed:" << text;
        if (*rejected && isPlotStartPending(id)) {
            settlePlotStart(int(PlotStartOutcome::Failed),
                tr("Plot start was rejected by the plotter: %1").arg(text), true);
        }
    };
    m_httpQueue->enqueue(std::move(command));
    sendWebSocketLine(QStringLiteral("?"));
}

void JNetworkManager::settlePendingPlotStart(quint64 attemptId, const QString &reason)
{
    if (!isPlotStartPending(attemptId))
        return;
    settlePlotStart(int(PlotStartOutcome::Unconfirmed), reason, false);
}

void JNetworkManager::settlePlotStart(int outcome, const QString &reason, bool neverRan)
{
    if (m_plotStart.attemptId == 0)
        return;
    m_plotStartExpiryTimer.stop();
    m_plotStartReconciler->reset();
    const quint64 id = m_plotStart.attemptId;
    if (m_uploadSession && m_uploadSession->plotAttemptId == id) {
        if (outcome == int(PlotStartOutcome::Started))
            endUploadSession(UploadOutcome::Completed, QString());
        else
            endUploadSession(UploadOutcome::Inconclusive, reason);
    }
    if (m_plotStart.sdToken)
        m_plotStart.sdToken->release();
    m_plotStart = PlotStartAttempt {};
    Q_EMIT canStartPlotChanged();
    Q_EMIT plotStartSettled(id, outcome, reason, neverRan);
    replayDeferredChannelLoss();
}

void JNetworkManager::onPlotStartReconciled(
    quint64 attemptId, int outcome, const QString &reason, bool neverRan)
{
    if (isPlotStartPending(attemptId))
        settlePlotStart(outcome, reason, neverRan);
}

void JNetworkManager::onPlotStartWindowExpired()
{
    if (m_plotStart.attemptId == 0)
        return;
    if (m_machineState == MachineState::Home && !m_plotStart.extendedForHome
        && !m_plotStart.homingBeforeRun) {
        m_plotStart.extendedForHome = true;
        qCInfo(logNetworking).noquote() << "plot start: status Home at attempt expiry --"
                                        << "extending once by" << m_tuning.plotStartHomingWindowMs << "ms";
        m_plotStartExpiryTimer.start(m_tuning.plotStartHomingWindowMs);
        return;
    }
    expirePlotStart(QString());
}

void JNetworkManager::expirePlotStart(const QString &hint)
{
    m_plotStartExpiryTimer.stop();
    m_plotStartReconciler->start(
        m_plotStart.attemptId, m_plotStart.path, m_plotStart.startedAtMs, m_tuning.plotStartWindowMs, hint);
}

void JNetworkManager::onPlotStartAlarmState()
{
    if (m_plotStart.attemptId == 0 || !m_plotStartExpiryTimer.isActive())
        return;
    if (m_plotStart.homingBeforeRun && !m_plotStart.homingDone) {
        qCInfo(logNetworking).noquote()
            << "plot start: Alarm during home-before-run --"
            << "waiting" << m_tuning.plotStartAlarmCodeWaitMs << "ms for the ALARM code";
        const quint64 id = m_plotStart.attemptId;
        QTimer::singleShot(m_tuning.plotStartAlarmCodeWaitMs, this, [this, id] {
            if (isPlotStartPending(id) && m_plotStartExpiryTimer.isActive())
                expirePlotStart(QString());
        });
        return;
    }
    if (m_plotStart.homingBeforeRun || m_plotStart.extendedForHome) {
        qCInfo(logNetworking).noquote() << "plot start: Alarm while the attempt waited on homing"
                                        << "-- reconciling now";
        expirePlotStart(QString());
    }
}

void JNetworkManager::onHomingBeforeRun(const QString &path)
{
    if (m_plotStart.attemptId == 0 || m_plotStart.homingDone || !rvsvg::sameSdPath(path, m_plotStart.path))
        return;
    m_plotStart.homingBeforeRun = true;
    if (!m_plotStartExpiryTimer.isActive())
        return;
    qCInfo(logNetworking).noquote() << "plot start: firmware homing before" << path << "-- attempt window"
                                    << m_tuning.plotStartHomingWindowMs << "ms";
    m_plotStartExpiryTimer.start(m_tuning.plotStartHomingWindowMs);
}

void JNetworkManager::onRunningAfterHoming(const QString &path)
{
    if (m_plotStart.attemptId == 0 || !m_plotStart.homingBeforeRun || m_plotStart.homingDone
        || !rvsvg::sameSdPath(path, m_plotStart.path))
        return;
    m_plotStart.homingDone = true;
    m_plotStart.startedAtMs = nowMs();
    if (m_plotStartExpiryTimer.isActive())
        m_plotStartExpiryTimer.start(m_tuning.plotStartWindowMs);
}

void JNetworkManager::onCannotOpenAfterHoming(const QString &path)
{
    if (m_plotStart.attemptId == 0)
        return;
    const bool same = rvsvg::sameSdPath(path, m_plotStart.path);
    if (!same && !(m_plotStart.homingBeforeRun && !path.trimmed().startsWith(QLatin1Char('/'))))
        return;
    const QString name = m_plotStart.path.mid(m_plotStart.path.lastIndexOf(QLatin1Char('/')) + 1);
    settlePlotStart(int(PlotStartOutcome::Failed),
        tr("The plotter homed but could not open %1 afterwards, so nothing was plotted.").arg(name), true);
}

void JNetworkManager::onHomingAlarm(int code)
{
    if (m_plotStart.attemptId == 0 || !m_plotStart.homingBeforeRun || m_plotStart.homingDone)
        return;
    if (isHomingAlarmCode(code)) {
        settlePlotStart(int(PlotStartOutcome::Failed),
            tr("Homing failed (ALARM:%1) before the plot started, so nothing was plotted. Check the plotter, "
               "clear the alarm, and try again.")
                .arg(code),
            true);
        return;
    }
    if (m_plotStartExpiryTimer.isActive())
        expirePlotStart(QString());
}

void JNetworkManager::onWifiRunRefusal(const QByteArray &line)
{
    if (m_plotStart.attemptId == 0 || m_plotStart.transport != WiFi || !m_plotStartExpiryTimer.isActive()
        || m_plotStart.homingBeforeRun || m_machineState == MachineState::Home)
        return;
    const QString text = QString::fromUtf8(line);
    QString hint;
    if (isKnownRunRefusal(line)) {
        hint = text;
    } else {
        const QRegularExpressionMatch match = errorLinePattern().match(text);
        if (match.hasMatch() && isRunRefusalCode(match.captured(1).toInt()))
            hint = text;
    }
    if (!hint.isEmpty() && m_cardFiles->isRefreshHeld()) {
        m_cardFiles->dropRefreshHold();
        Q_EMIT canRefreshChanged();
    }
    qCInfo(logNetworking).noquote() << "plot start: WiFi refusal hint" << text << "-> reconciling now";
    expirePlotStart(hint);
}

bool JNetworkManager::isWifiRunRefusalLine(const QByteArray &line)
{
    return isKnownRunRefusal(line) || errorLinePattern().match(QString::fromUtf8(line)).hasMatch();
}

void JNetworkManager::settlePlotStartOnUsbClosed(bool open)
{
    if (open || m_plotStart.attemptId == 0 || m_plotStart.transport != USB)
        return;
    settlePendingPlotStart(m_plotStart.attemptId,
        tr("The USB connection to the plotter closed before the plot start could be confirmed."));
}

bool JNetworkManager::canStartPlot() const
{
    if (m_plotStart.attemptId != 0 || m_machineState != MachineState::Idle || m_fileTransferInProgress
        || inPostTransferQuiet() || m_sdOperationOwner.busy())
        return false;
    return m_serialOpen || isWebSocketConnected();
}

void JNetworkManager::checkAutoPlot()
{
    if (!m_autoTriggerPlotRequested)
        return;
    if (m_uploadState != UploadState::Idle && m_uploadState != UploadState::Completing)
        return;
    if (m_fileTransferInProgress || m_uploadedCardName.isEmpty() || !m_uploadVerified)
        return;
    setAutoTriggerPlotRequested(false);
    m_pendingAutoPlotFile = m_uploadedCardName;
    m_autoPlotKickTimer.start(m_tuning.autoPlotKickMs);
}

void JNetworkManager::onAutoPlotKickFire()
{
    const QString name = std::exchange(m_pendingAutoPlotFile, QString());
    if (name.isEmpty())
        return;
    qCInfo(logNetworking).noquote() << "auto-plot: requesting plot start for" << name;
    const PlotStartResult result = requestPlotStart(name, PlotStartOrigin::AutoPlot);
    if (!result.accepted) {
        endUploadSession(UploadOutcome::Inconclusive, result.reason);
        return;
    }
    if (m_uploadSession) {
        m_uploadSession->plotAttemptId = result.attemptId;
        m_autoPlotBackstopTimer.stop();
    }
    Q_EMIT autoPlotTriggered(name, result.attemptId);
}
