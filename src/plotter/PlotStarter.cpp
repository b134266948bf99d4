/*
 * Sends the run command for a card file over USB or HTTP and follows that one attempt until it is
 * settled. requestPlotStart() checks the link, dispatches, fills m_attempt and starts the expiry
 * timer. Replies, controller lines and state changes then settle the attempt, move its window, or
 * pass it to the reconciler through expire(). A pending attempt with a stopped timer is with the
 * reconciler, and several handlers branch on that. settlePlotStart() is the way out, which clears
 * the attempt and releases its token. buildReconciler() has to run before the first attempt.
 */
#include "plotter/PlotStarter.h"

#include <QRegularExpression>
#include <QUrl>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/FirmwareLine.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/LinkClock.h"
#include "plotter/LinkSettings.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/PlotStartReconciler.h"
#include "plotter/ReceivePath.h"
#include "plotter/ReplyValidators.h"
#include "plotter/SdOperationOwner.h"
#include "plotter/UploadSessions.h"
#include "plotter/UsbCommandQueue.h"
#include "plotter/WifiChannel.h"
#include "plotter/XModemTransfer.h"

namespace rv::plotter {

namespace {

bool isRunRefusalCode(int code)
{
    return code == 8 || code == 60 || code == 66 || code == 70 || code == 120;
}

bool isHomingAlarmCode(int code)
{
    return code == 6 || code == 7 || code == 8 || code == 9 || code == 12;
}

// Matches at the start of a line only: "error:60" captures 60, while the same text further along
// does not match. The pattern is built once, on first use.
const QRegularExpression &errorLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^error:(\\d+)\\b"));
    return pattern;
}

}  // namespace

PlotStarter::PlotStarter(const ConnectionState &connection, const LinkSettings &settings,
    const XModemTransfer &transfer, const ReceivePath &receive, SdOperationOwner &sdOwner,
    UploadSessions &sessions, WifiChannel &wifiChannel, UsbCommandQueue *usbQueue,
    HttpCommandQueue *httpQueue, const LinkClock &clock, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_settings(settings)
    , m_transfer(transfer)
    , m_receive(receive)
    , m_sdOwner(sdOwner)
    , m_sessions(sessions)
    , m_wifiChannel(wifiChannel)
    , m_usbQueue(usbQueue)
    , m_httpQueue(httpQueue)
    , m_clock(clock)
{
    m_expiryTimer.setSingleShot(true);
    connect(&m_expiryTimer, &QTimer::timeout, this, &PlotStarter::onWindowExpired);
}

PlotStarter::~PlotStarter() = default;

void PlotStarter::buildReconciler(SdCardLink *card, QObject *parent)
{
    // The finished() signal leads back into settlePlotStart(), which calls reset() on the
    // reconciler while that is still inside its finish().
    m_reconciler = new PlotStartReconciler(card, parent);
    connect(m_reconciler, &PlotStartReconciler::finished, this, &PlotStarter::onReconciled);
}

void PlotStarter::shutdown()
{
    // No attempt may expire or be settled after this, as both go through the pointer cleared
    // below.
    m_expiryTimer.stop();
    delete std::exchange(m_reconciler, nullptr);
}

PlotStartResult PlotStarter::requestPlotStart(const QString &path, PlotStartOrigin origin)
{
    std::shared_ptr<SdOpToken> token;
    // A start that replaces a pending one takes over its live token rather than acquiring another,
    // so the SD operation passes from one attempt to the next without a gap.
    if (m_attempt.attemptId != 0 && m_attempt.sdToken && m_attempt.sdToken->isLive()) {
        token = m_attempt.sdToken;
    } else {
        QString busy;
        SdOpToken acquired = m_sdOwner.tryAcquire(SdOpKind::PlotStart, &busy);
        if (!acquired)
            return refusePlotStart(busy);
        token = std::make_shared<SdOpToken>(std::move(acquired));
    }
    // A refusal below gives back a token taken here; a shared one stays with its attempt.
    const auto refuse = [&](const QString &reason) {
        if (token != m_attempt.sdToken)
            token->release();
        return refusePlotStart(reason);
    };

    // A line break in the name would reach the controller as a command of its own.
    const QString unusable = unusableSdCommandPath(path);
    if (!unusable.isEmpty())
        return refuse(tr("Cannot start the plot: ") + unusable);

    Transport transport = Usb;
    QString ip;
    // An open serial port wins over Wi-Fi, even when both links are up.
    if (m_connection.serialOpen()) {
        if (!m_usbQueue)
            return refuse(tr("Cannot start the plot: the USB command channel is not ready."));
        if (m_connection.transferInProgress())
            return refuse(tr("Cannot start the plot: a file transfer is in progress."));
        if (m_transfer.inQuiet()) {
            return refuse(
                tr("Cannot start the plot: the plotter is restarting after an upload. Try again in a "
                   "few seconds."));
        }
    } else {
        transport = Wifi;
        ip = m_settings.wifiAddress();
        if (!m_settings.given() || ip.isEmpty())
            return refuse(tr("Cannot start the plot: no plotter address is set."));
        if (!m_wifiChannel.isConnected())
            return refuse(tr("Cannot start the plot: the plotter is not connected."));
        if (m_connection.transferInProgress())
            return refuse(tr("Cannot start the plot: a file transfer is in progress."));
    }

    // A replaced attempt would otherwise never settle, and an upload session
    // waiting on it would never end.
    if (m_attempt.attemptId != 0) {
        // Dropped first so that settlePlotStart() finds no token to release: when it is shared,
        // the new attempt still needs it.
        m_attempt.sdToken.reset();
        settlePlotStart(int(PlotStartOutcome::Unconfirmed),
            tr("A newer plot start replaced this one before it could be confirmed."), false);
    }

    if (transport == Usb)
        dispatchOverUsb(path);
    else
        dispatchOverHttp(path, ip);

    // The dispatch has just raised m_counter and captured the same number in its callbacks, which
    // pass it to isPending() to learn whether their attempt is still the current one.
    m_attempt.attemptId = m_counter;
    m_attempt.path = path;
    m_attempt.origin = origin;
    m_attempt.transport = transport;
    m_attempt.startedAtMs = m_clock.nowMs();
    m_attempt.sdToken = token;
    m_attempt.homingBeforeRun = false;
    m_attempt.homingDone = false;
    m_attempt.extendedForHome = false;
    m_expiryTimer.start(m_tuning.plotStartWindowMs);
    Q_EMIT canStartPlotChanged();
    return {true, m_attempt.attemptId, QString()};
}

PlotStartResult PlotStarter::refusePlotStart(const QString &reason)
{
    qCWarning(logNetworking).noquote() << "sdRun refused:" << reason;
    Q_EMIT plotStartRefused(reason);
    return {false, 0, reason};
}

void PlotStarter::dispatchOverUsb(const QString &path)
{
    const quint64 id = ++m_counter;
    QueuedCommand command
        = usbLineCommand("$SD/Run=" + path.toUtf8() + "\n", kRunFileCommandLabel, m_tuning.runReplyTimeoutMs);
    // Acceptance does not settle the attempt; that takes a report that the file runs, or the
    // reconciler.
    command.onSuccess = [this](const QByteArray &) { Q_EMIT runAccepted(); };
    command.onFirmwareError = [this, id, path](int number, const QByteArray &reply) {
        // A late refusal of a command that was since replaced must not settle its successor.
        if (!isPending(id))
            return;
        qCInfo(logNetworking).noquote()
            << "sdRun USB refused by firmware: error:" << number << "-> Failed (never ran)";
        settlePlotStart(int(PlotStartOutcome::Failed),
            PlotStartReconciler::refusalMessage(number, QString::fromUtf8(reply), path), true);
    };
    // Reports without settling: a failed command does not show whether the file began to run, so
    // the window goes on and the reconciler has the last word.
    command.onError = [this](const QString &text) {
        qCWarning(logNetworking).noquote() << "sdRun USB failed:" << peerTextForLog(text);
        Q_EMIT errorFound(
            int(ConnectionError::Code::UsbCommandFailed), QStringLiteral("SD/Run: %1").arg(text), Usb);
    };
    m_usbQueue->enqueue(std::move(command));
    Q_EMIT statusWanted(Usb);
}

void PlotStarter::dispatchOverHttp(const QString &path, const QString &ip)
{
    // The path goes percent-encoded ("/" as %2F) and the URL is taken as
    // already encoded, so nothing is encoded twice.
    const QByteArray url
        = "http://" + ip.toLatin1() + "/command?commandText=$SD/Run=" + QUrl::toPercentEncoding(path);
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl::fromEncoded(url)};
    command.label = kRunFileCommandLabel;
    // Shared between the validator and onError, which receives just a text. The flag tells a reply
    // that was judged a rejection from a request that failed in another way; only the first proves
    // that nothing ran and settles the attempt.
    const auto rejected = std::make_shared<bool>(false);
    const quint64 id = ++m_counter;
    command.validator = [rejected](int status, const QByteArray &body, QString &error) {
        const bool ok = nonEspDispatchValidator()(status, body, error);
        if (!ok)
            *rejected = true;
        return ok;
    };
    command.onSuccess = [this, id](const QByteArray &) {
        // Once the window has run out the reconciler has the attempt, and a late acceptance is no
        // longer announced.
        if (isPending(id) && !m_expiryTimer.isActive())
            return;
        Q_EMIT runAccepted();
    };
    command.onError = [this, id, rejected](const QString &text) {
        qCWarning(logNetworking).noquote() << "sdRun HTTP failed:" << peerTextForLog(text);
        if (*rejected && isPending(id)) {
            settlePlotStart(int(PlotStartOutcome::Failed),
                tr("Plot start was rejected by the plotter: %1").arg(text), true);
        }
    };
    m_httpQueue->enqueue(std::move(command));
    Q_EMIT statusWanted(Wifi);
}

void PlotStarter::settlePendingPlotStart(quint64 attemptId, const QString &reason)
{
    // Lets a caller that holds an old id call this without touching a newer attempt.
    if (!isPending(attemptId))
        return;
    settlePlotStart(int(PlotStartOutcome::Unconfirmed), reason, false);
}

void PlotStarter::settlePlotStart(int outcome, const QString &reason, bool neverRan)
{
    if (m_attempt.attemptId == 0)
        return;
    // Both are stopped so that neither the window nor a reconciliation in progress can report on
    // this attempt again.
    m_expiryTimer.stop();
    m_reconciler->reset();
    // Copied because m_attempt is cleared before the signals that need these values.
    const quint64 id = m_attempt.attemptId;
    const PlotStartOrigin origin = m_attempt.origin;
    m_sessions.endForPlotAttempt(id, outcome == int(PlotStartOutcome::Started), reason);
    if (m_attempt.sdToken)
        m_attempt.sdToken->release();
    // Cleared, with the token already released, before anything is emitted: a slot may query
    // canStartPlot() or start the next plot straight away.
    m_attempt = PlotStartAttempt {};
    Q_EMIT canStartPlotChanged();
    Q_EMIT plotStartSettled(id, outcome, reason, neverRan);
    const bool started
        = outcome == int(PlotStartOutcome::Started) || outcome == int(PlotStartOutcome::StartedCompleted);
    if (origin == PlotStartOrigin::UserRun && !started && !reason.isEmpty()) {
        // A plot begun from the card list has no job to carry why it did not
        // start. Told after the rest of this reply's handling, so that the
        // link's error report of the same reply does not cover the reason.
        QMetaObject::invokeMethod(
            this, [this, reason] { Q_EMIT plotStartRefused(reason); }, Qt::QueuedConnection);
    }
    // Comes last so that whatever handles a replayed loss finds the attempt cleared and its
    // outcome announced.
    m_wifiChannel.replayDeferredLoss();
}

void PlotStarter::onReconciled(quint64 attemptId, int outcome, const QString &reason, bool neverRan)
{
    if (isPending(attemptId))
        settlePlotStart(outcome, reason, neverRan);
}

void PlotStarter::onWindowExpired()
{
    if (m_attempt.attemptId == 0)
        return;
    // Only homing that the controller did not announce earns this extension, since
    // onHomingBeforeRun() has already set the longer window otherwise. It is granted once, or a
    // machine that stays in Home would keep the attempt open without end.
    if (m_receive.machineState() == MachineState::Home && !m_attempt.extendedForHome
        && !m_attempt.homingBeforeRun) {
        m_attempt.extendedForHome = true;
        qCInfo(logNetworking).noquote() << "plot start: status Home at attempt expiry --"
                                        << "extending once by" << m_tuning.plotStartHomingWindowMs << "ms";
        m_expiryTimer.start(m_tuning.plotStartHomingWindowMs);
        return;
    }
    expire(QString());
}

// Hands the attempt over without settling it: it stays pending and keeps its token until
// onReconciled(). A non-empty hint is the refusal line that the reconciler quotes if it cannot
// confirm the start.
void PlotStarter::expire(const QString &hint)
{
    m_expiryTimer.stop();
    m_reconciler->start(
        m_attempt.attemptId, m_attempt.path, m_attempt.startedAtMs, m_tuning.plotStartWindowMs, hint);
}

void PlotStarter::onAlarmState()
{
    if (m_attempt.attemptId == 0 || !m_expiryTimer.isActive())
        return;
    if (m_attempt.homingBeforeRun && !m_attempt.homingDone) {
        qCInfo(logNetworking).noquote()
            << "plot start: Alarm during home-before-run --"
            << "waiting" << m_tuning.plotStartAlarmCodeWaitMs << "ms for the ALARM code";
        const quint64 id = m_attempt.attemptId;
        // Waiting lets onHomingAlarm() turn the code into a definite failure. If the code has
        // settled the attempt by then, or the window has closed, the checks inside make this a
        // no-op; otherwise the reconciler takes over.
        QTimer::singleShot(m_tuning.plotStartAlarmCodeWaitMs, this, [this, id] {
            if (isPending(id) && m_expiryTimer.isActive())
                expire(QString());
        });
        return;
    }
    // An alarm with no homing involved falls through, and the window simply runs on.
    if (m_attempt.homingBeforeRun || m_attempt.extendedForHome) {
        qCInfo(logNetworking).noquote() << "plot start: Alarm while the attempt waited on homing"
                                        << "-- reconciling now";
        expire(QString());
    }
}

void PlotStarter::onHomingBeforeRun(const QString &path)
{
    if (m_attempt.attemptId == 0 || m_attempt.homingDone || !sameSdPath(path, m_attempt.path))
        return;
    // Recorded even when the window has closed, because onHomingAlarm() and
    // onCannotOpenAfterHoming() depend on it. The timer is not restarted then, as the reconciler
    // is already at work.
    m_attempt.homingBeforeRun = true;
    if (!m_expiryTimer.isActive())
        return;
    qCInfo(logNetworking).noquote() << "plot start: firmware homing before" << path << "-- attempt window"
                                    << m_tuning.plotStartHomingWindowMs << "ms";
    m_expiryTimer.start(m_tuning.plotStartHomingWindowMs);
}

void PlotStarter::onRunningAfterHoming(const QString &path)
{
    if (m_attempt.attemptId == 0 || !m_attempt.homingBeforeRun || m_attempt.homingDone
        || !sameSdPath(path, m_attempt.path))
        return;
    m_attempt.homingDone = true;
    // The file begins only now, so the start time moves along with the window; the reconciler
    // measures its recheck from this value, and homing time would otherwise use it up.
    m_attempt.startedAtMs = m_clock.nowMs();
    if (m_expiryTimer.isActive())
        m_expiryTimer.start(m_tuning.plotStartWindowMs);
}

void PlotStarter::onCannotOpenAfterHoming(const QString &path)
{
    if (m_attempt.attemptId == 0)
        return;
    const bool same = sameSdPath(path, m_attempt.path);
    // After announced homing a path without a leading slash is accepted too: for an attempt on
    // "/sd/dir/a.nc", the report may say "a.nc". "/b.nc" is ignored, as it names another file in
    // full.
    if (!same && !(m_attempt.homingBeforeRun && !path.trimmed().startsWith(QLatin1Char('/'))))
        return;
    const QString name = m_attempt.path.mid(m_attempt.path.lastIndexOf(QLatin1Char('/')) + 1);
    settlePlotStart(int(PlotStartOutcome::Failed),
        tr("The plotter homed but could not open %1 afterwards, so nothing was plotted.").arg(name), true);
}

void PlotStarter::onHomingAlarm(int code)
{
    if (m_attempt.attemptId == 0 || !m_attempt.homingBeforeRun || m_attempt.homingDone)
        return;
    // These codes settle the attempt as failed at once; another alarm during homing does not prove
    // that nothing ran, so it goes to the reconciler.
    if (isHomingAlarmCode(code)) {
        settlePlotStart(int(PlotStartOutcome::Failed),
            tr("Homing failed (ALARM:%1) before the plot started, so nothing was plotted. Check the plotter, "
               "clear the alarm, and try again.")
                .arg(code),
            true);
        return;
    }
    if (m_expiryTimer.isActive())
        expire(QString());
}

// The line carries no attempt id, so it ends the window early but does not settle the attempt.
// Whether it is a refusal at all is not tested here; isWifiRunRefusalLine() is the filter for
// that.
void PlotStarter::onWifiRunRefusal(const QByteArray &line)
{
    if (m_attempt.attemptId == 0 || m_attempt.transport != Wifi || !m_expiryTimer.isActive()
        || m_attempt.homingBeforeRun || m_receive.machineState() == MachineState::Home)
        return;
    const QString text = QString::fromUtf8(line);
    QString hint;
    if (isKnownRunRefusal(line)) {
        hint = text;
    } else {
        const QRegularExpressionMatch match = errorLinePattern().match(text);
        // "error:60" becomes a hint and is quoted to the user, while "error:3" leaves the hint
        // empty and still leads to the reconciler.
        if (match.hasMatch() && isRunRefusalCode(match.captured(1).toInt()))
            hint = text;
    }
    if (!hint.isEmpty())
        Q_EMIT runRefused();
    qCInfo(logNetworking).noquote() << "plot start: WiFi refusal hint" << peerTextForLog(line)
                                    << "-> reconciling now";
    expire(hint);
}

void PlotStarter::onCardFileRunning(const QString &path)
{
    // There is no timer check, so a file seen running while the reconciler is at work still
    // settles the attempt as Started.
    if (m_attempt.attemptId != 0 && path == m_attempt.path)
        settlePlotStart(int(PlotStartOutcome::Started), QString(), false);
}

bool PlotStarter::isWifiRunRefusalLine(const QByteArray &line)
{
    // Wider than the hint test: an error line with any number passes.
    return isKnownRunRefusal(line) || errorLinePattern().match(QString::fromUtf8(line)).hasMatch();
}

void PlotStarter::settleOnUsbClosed(bool open)
{
    // Only the link that carried the command matters, so a Wi-Fi attempt is left alone.
    if (open || m_attempt.attemptId == 0 || m_attempt.transport != Usb)
        return;
    settlePendingPlotStart(m_attempt.attemptId,
        tr("The USB connection to the plotter closed before the plot start could be confirmed."));
}

bool PlotStarter::canStartPlot() const
{
    // Stricter than requestPlotStart(), which would replace a pending attempt and does not look at
    // the machine state.
    if (m_attempt.attemptId != 0 || m_receive.machineState() != MachineState::Idle
        || m_connection.transferInProgress() || m_transfer.inQuiet() || m_sdOwner.busy())
        return false;
    return m_connection.serialOpen() || m_wifiChannel.isConnected();
}

}  // namespace rv::plotter
