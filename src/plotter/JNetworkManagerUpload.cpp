/*
 * Carries an upload from request to end. A request gets an id and goes to the sessions, which
 * announce its admission, its dispatch and its finish; the dispatch checks the machine, hashes the
 * file and hands it to WiFi or to the USB line. The upload status holds the state that the link's
 * signals and timers follow, and each state written is passed back to the sessions. A request can
 * be parked while the plotter isn't ready and is sent again under a new id, unless it is withdrawn
 * first. Cancelling, loss of the link and reset-and-retry each end the running part before they
 * set the next state.
 */
#include <QFileInfo>
#include <QMetaEnum>
#include <QTimer>

#include "plotter/ConnectionState.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/ReceivePath.h"
#include "plotter/UploadPreflight.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiProvisioning.h"
#include "plotter/WifiUpload.h"
#include "plotter/XModemTransfer.h"

namespace rv::plotter {

namespace {

// The enum must be known to Qt's meta-object system. A value without a key gives an empty string.
template <typename E> QString enumKey(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// Reduces the link's states to those the sessions react to. Uploading and Verifying, for instance,
// both arrive as Other.
UploadSessions::Entered sessionEntry(JNetworkManager::UploadState state)
{
    using Entered = UploadSessions::Entered;
    using State = JNetworkManager::UploadState;
    switch (state) {
    case State::Idle:
        return Entered::Idle;
    case State::WaitingForMachine:
        return Entered::WaitingForMachine;
    case State::Completing:
        return Entered::Completing;
    case State::Error:
        return Entered::Error;
    case State::Resetting:
        return Entered::Resetting;
    default:
        return Entered::Other;
    }
}

}  // namespace

// These enums are converted by number, as in endUploadSession, so their order must agree. A value
// inserted ahead of the compared one in just one of the two enums stops the build.
static_assert(int(JNetworkManager::UploadSessionPhase::AwaitingAutoPlot)
    == int(UploadSessions::Phase::AwaitingAutoPlot));
static_assert(int(JNetworkManager::UploadOutcome::Declined) == int(UploadSessions::Outcome::Declined));

std::unique_ptr<UploadSessions> JNetworkManager::Private::makeUploadSessions()
{
    return std::make_unique<UploadSessions>(tuning, *connection, uploadStatus, sdOperationOwner);
}

// What the sessions announce: the admitted request becomes the upload's, the
// dispatch starts the transfer and the rest reaches the link's signals.
void JNetworkManager::Private::wireUploadSessions()
{
    UploadSessions *s = sessions.get();
    // Everything the dispatch later reads is set here, on admission: the local file and the target
    // folder. The signal goes out just when the path differs, so sending the same file again
    // doesn't raise it.
    QObject::connect(s, &UploadSessions::admitted, &q, [this](const UploadRequest &request) {
        const QString file = localUploadPath(request.sourcePath);
        if (file != uploadFile) {
            uploadFile = file;
            Q_EMIT q.uploadVerifySkippedForSizeChanged();
        }
        uploadStatus.setTargetRelDir(request.destRelDir);
        // The last upload's verdict is not this one's: a session that ends
        // before its own verification must not read as unverified.
        uploadStatus.setUnverifiedReason(QString());
    });
    QObject::connect(s, &UploadSessions::started, &q, [this](quint64 id) {
        Q_EMIT q.uploadSessionIdChanged();
        Q_EMIT q.uploadSessionStarted(id);
    });
    QObject::connect(s, &UploadSessions::refused, &q, &JNetworkManager::uploadRequestRefused);
    QObject::connect(
        s, &UploadSessions::consentRequired, &q, &JNetworkManager::uploadOverwriteConfirmationRequired);
    QObject::connect(s, &UploadSessions::consentDismissed, &q, &JNetworkManager::uploadConfirmationDismissed);
    QObject::connect(s, &UploadSessions::dispatched, &q, [this] { dispatchUploadSession(); });
    // The loss of WiFi held back during the session is replayed last, after the listeners have
    // heard how the session ended.
    QObject::connect(
        s, &UploadSessions::finished, &q, [this](quint64 id, int outcome, const QString &reason) {
            Q_EMIT q.uploadSessionIdChanged();
            Q_EMIT q.uploadSessionFinished(id, outcome, reason);
            wifiChannel->replayDeferredLoss();
        });
    QObject::connect(
        s, &UploadSessions::autoPlotRequestedChanged, &q, &JNetworkManager::autoTriggerPlotRequestedChanged);
    QObject::connect(s, &UploadSessions::autoPlotKickDue, &q, [this] { q.onAutoPlotKickFire(); });
}

// Nothing of the upload runs any more: no transfer, verification or POST,
// and the upload state is idle or failed.
bool JNetworkManager::Private::uploadIdle() const
{
    // Each way an upload can still be alive is asked separately, because the state alone can
    // already read Idle or Error while a timer, a reply or a deferred check is pending.
    return !connection->transferInProgress() && !usbTransferStartWaits() && !verifier->isVerifying()
        && !verifier->isDeferred() && !wifiUpload->isPosting() && !wifiUpload->isWaitingForAdmission()
        && (q.uploadState() == UploadState::Idle || q.uploadState() == UploadState::Error);
}

// A dispatched session whose upload ended without ending it.
bool JNetworkManager::Private::sessionOutlivedItsUpload() const
{
    return sessions->dispatchedWithoutPlotWait() && uploadIdle();
}

// What a change of the upload's state sets off on the link, and its signals.
void JNetworkManager::Private::wireUploadStatus()
{
    UploadStatus *status = &uploadStatus;
    // The sessions learn of a new state here and may end themselves on it. Code that wants a
    // particular outcome must therefore end the session before it writes the state, as
    // cancelActiveOperation does.
    QObject::connect(status, &UploadStatus::stateWritten, &q, [this](UploadState state) {
        Q_EMIT q.canStartPlotChanged();
        sessions->uploadStateEntered(sessionEntry(state));
    });
    QObject::connect(status, &UploadStatus::stateLeaving, &q, [this](UploadState from, UploadState to) {
        diagnostics.trace(QStringLiteral("Upload"), QStringLiteral("uploadState"),
            {{QStringLiteral("from"), enumKey(from)}, {QStringLiteral("to"), enumKey(to)}});
        switch (to) {
        // Entering Connecting starts the detection timeout anew, but leaves a running status poll
        // alone, since restarting a QTimer would push its next tick back.
        case UploadState::Connecting:
            usbDetectionTimeoutTimer.start(tuning.usbConnectTimeoutMs);
            if (!usbStatusPollTimer.isActive())
                usbStatusPollTimer.start(tuning.usbStatusPollMs);
            break;
        // The plotter has been found but isn't ready, so the timeout stops while the status poll
        // keeps running to notice when it becomes idle.
        case UploadState::WaitingForMachine:
            usbDetectionTimeoutTimer.stop();
            break;
        // A failed upload must not lead to a plot later, so auto plot is disarmed along with both
        // timers.
        case UploadState::Error:
            usbDetectionTimeoutTimer.stop();
            usbStatusPollTimer.stop();
            disarmAutoPlot();
            break;
        default:
            usbDetectionTimeoutTimer.stop();
            usbStatusPollTimer.stop();
            break;
        }
    });
    QObject::connect(status, &UploadStatus::stateChanged, &q, [this] {
        Q_EMIT q.uploadStateChanged();
        wifiChannel->replayDeferredLoss();
        // A job may give up the request its session parked while the wait
        // was being entered: the wait is left once it is stored.
        if (sessions->takeParkedWithdrawn())
            restAfterWithdrawnUpload();
    });
    QObject::connect(status, &UploadStatus::errorChanged, &q, &JNetworkManager::uploadErrorChanged);
    QObject::connect(status, &UploadStatus::errorRaised, &q, &JNetworkManager::uploadError);
    QObject::connect(status, &UploadStatus::completed, &q, &JNetworkManager::uploadCompleted);
    QObject::connect(status, &UploadStatus::percentChanged, &q, &JNetworkManager::uploadPercentChanged);
    QObject::connect(status, &UploadStatus::sdRelNameChanged, &q, &JNetworkManager::uploadSdRelNameChanged);
    QObject::connect(
        status, &UploadStatus::autoUploadRequestedChanged, &q, &JNetworkManager::autoUploadRequestedChanged);
}

JNetworkManager::UploadState JNetworkManager::uploadState() const
{
    return d->uploadStatus.state();
}

bool JNetworkManager::isConnecting() const
{
    return uploadState() == UploadState::Connecting;
}

bool JNetworkManager::isWaitingForMachine() const
{
    return uploadState() == UploadState::WaitingForMachine;
}

bool JNetworkManager::isScanning() const
{
    return uploadState() == UploadState::Scanning;
}

bool JNetworkManager::isCleanupPrompt() const
{
    return uploadState() == UploadState::CleanupPrompt;
}

bool JNetworkManager::isCleaningUp() const
{
    return uploadState() == UploadState::Cleaning;
}

bool JNetworkManager::isUploading() const
{
    return uploadState() == UploadState::Uploading;
}

bool JNetworkManager::isVerifying() const
{
    return uploadState() == UploadState::Verifying;
}

bool JNetworkManager::isUploadComplete() const
{
    return uploadState() == UploadState::Completing;
}

bool JNetworkManager::hasUploadError() const
{
    return uploadState() == UploadState::Error;
}

bool JNetworkManager::isResetting() const
{
    return uploadState() == UploadState::Resetting;
}

bool JNetworkManager::uploadSucceeded() const
{
    return d->uploadStatus.succeeded();
}

bool JNetworkManager::uploadUnverified() const
{
    return !d->uploadStatus.unverifiedReason().isEmpty();
}

bool JNetworkManager::uploadVerifyInterrupted() const
{
    return d->uploadStatus.verifyInterrupted();
}

QString JNetworkManager::lastUploadError() const
{
    return d->uploadStatus.lastError();
}

float JNetworkManager::uploadPercent() const
{
    return d->uploadStatus.percent();
}

QString JNetworkManager::uploadSdRelName() const
{
    return d->uploadStatus.sdRelName();
}

bool JNetworkManager::autoUploadRequested() const
{
    return d->uploadStatus.autoUploadRequested();
}

UploadSessions &JNetworkManager::uploadSessions() const
{
    return *d->sessions;
}

quint64 JNetworkManager::uploadSessionId() const
{
    return d->sessions->currentId();
}

// Tells the transport of the last session, so the answer stays usable after that session has
// ended.
bool JNetworkManager::uploadSessionIsWifi() const
{
    return !d->sessions->lastWasUsb();
}

QString JNetworkManager::uploadStateMessage() const
{
    return d->uploadStatus.stateMessage();
}

bool JNetworkManager::uploadActive() const
{
    return d->uploadStatus.active();
}

QString JNetworkManager::uploadBlockedReason() const
{
    return UploadStatus::blockedReason(machineState());
}

// The name on the card wins, as it can contain folders. Without it the bare file name is used:
// /home/u/a.gcode gives a.gcode.
QString JNetworkManager::lastCompletedUploadName() const
{
    return d->uploadStatus.sdRelName().isEmpty() ? QFileInfo(d->uploadFile).fileName()
                                                 : d->uploadStatus.sdRelName();
}

void JNetworkManager::setAutoUploadRequested(bool requested)
{
    d->uploadStatus.setAutoUploadRequested(requested);
}

bool JNetworkManager::autoTriggerPlotRequested() const
{
    return d->sessions->autoPlotRequested();
}

void JNetworkManager::setAutoTriggerPlotRequested(bool requested)
{
    d->sessions->setAutoPlotRequested(requested);
}

void JNetworkManager::setUploadPercent(float percent)
{
    d->uploadStatus.setPercent(percent);
}

quint64 JNetworkManager::requestUploadFromMap(const QVariantMap &request)
{
    return requestUpload(uploadRequestFromMap(request));
}

// The id is returned whether or not the sessions admit the request; a refusal is reported through
// uploadRequestRefused.
quint64 JNetworkManager::requestUpload(UploadRequest request)
{
    const quint64 id = d->sessions->takeRequestId();
    // Told before the request is admitted: whoever follows the earlier upload
    // then hears every signal of the new session under its id.
    if (const quint64 previous = std::exchange(d->resendOf, 0))
        Q_EMIT uploadRequestResent(previous, id);
    // A session left over from an upload that has already stopped would keep holding the place, so
    // it is ended as failed before the new request is judged.
    if (d->sessionOutlivedItsUpload()) {
        qCWarning(logNetworking).noquote()
            << "upload session" << d->sessions->currentId() << "outlived its upload ("
            << QStringLiteral("uploadState= %1 transfer= %2 admission= false verify= %3 reply= false")
                   .arg(enumKey(uploadState()),
                       d->connection->transferInProgress() ? QStringLiteral("true") : QStringLiteral("false"),
                       d->verifier->isVerifying() ? QStringLiteral("true") : QStringLiteral("false"))
            << ") -- reaping it so request" << id << "can proceed";
        d->endUploadSession(
            UploadOutcome::Failed, QStringLiteral("internal: upload session outlived its upload"));
    }
    d->sessions->request(id, std::move(request));
    return id;
}

void JNetworkManager::confirmUploadOverwrite(quint64 id)
{
    d->sessions->confirmOverwrite(id);
}

// Runs when the sessions dispatch the current request. Each early return first leaves a state or a
// failure behind, except when there is no session at all; otherwise the session would stay
// dispatched with nothing running for it.
void JNetworkManager::Private::dispatchUploadSession()
{
    const UploadSessions::Session *session = sessions->current();
    if (!session)
        return;
    const bool usb = session->usb;
    // The plotter must be idle for either transport. USB with a closed port skips this check,
    // because the next one names the real cause, the lost connection.
    if ((!usb || connection->serialOpen()) && q.machineState() != MachineState::Idle) {
        uploadStatus.setLastError(q.uploadBlockedReason());
        uploadStatus.setSucceeded(false);
        const bool unknown = q.machineState() == MachineState::Unknown;
        // Unknown means that the plotter hasn't reported yet, so the upload waits and can be sent
        // again. Any other state that isn't Idle is a failure.
        setUploadState(unknown ? UploadState::WaitingForMachine : UploadState::Error);
        if (usb)
            Q_EMIT q.uploadError(uploadStatus.lastError());
        // Over WiFi an unknown state is a quiet wait and isn't announced as an ended upload. Over
        // USB the same case still raises the error and uploadCompleted(false).
        if (usb || !unknown) {
            Q_EMIT q.uploadErrorChanged();
            Q_EMIT q.uploadCompleted(false);
        }
        return;
    }
    if (usb && !connection->serialOpen()) {
        // Nothing would be written and nothing would ever end the session.
        qCWarning(logNetworking).noquote()
            << "testUploadFile: USB upload dispatched with the port closed -- failing the session";
        uploadStatus.fail(tr("USB connection lost"), true);
        return;
    }
    QByteArray hex;
    // The hash is taken before anything is sent: the verification needs it, and an unreadable file
    // is found while the card is still untouched.
    if (!UploadPreflight::sha256HexOfFile(uploadFile, hex)) {
        if (usb) {
            qCWarning(logNetworking).noquote()
                << "testUploadFile: cannot read upload source for SHA-256, failing closed";
            uploadStatus.fail(tr("Upload source file unreadable"), true);
        } else {
            uploadStatus.fail(tr("Could not read the file to upload."), false);
        }
        return;
    }
    // The verifier gets the hash, the size and whether the upload replaced a file or went out
    // without the overwrite check.
    verifier->setSource(
        hex, QFileInfo(uploadFile).size(), session->replacedExisting || session->overwriteUnchecked);
    if (!usb) {
        startWifiTransfer(uploadFile, session->destRelPath);
        return;
    }
    const QString destRelPath = session->destRelPath;
    uploadStatus.setSdRelName(destRelPath, true);
    // The session id and the command are kept because startUsbTransfer can run again from a timer.
    // For maps/a.gcode the command is $Xmodem/Receive=/sd/maps/a.gcode with a line feed.
    transferStartSession = session->id;
    transferStartCommand = QStringLiteral("$Xmodem/Receive=/sd/") + destRelPath + QLatin1Char('\n');
    // The clock starts here and not in startUsbTransfer, so the repeated attempts share one limit
    // instead of each getting a fresh one.
    transferStartWaited.start();
    q.setUploadPercent(0);
    uploadStatus.announceLastError(QString());
    startUsbTransfer();
}

// A probe, a booting controller and the controller's closing of the previous
// upload hold the line for a moment; the transfer start waits for them
// rather than being dropped, which would leave its session without an end.
void JNetworkManager::Private::startUsbTransfer()
{
    // This may be a later turn of the timer. If the session was cancelled, replaced or moved on
    // meanwhile, its command must not go out.
    const UploadSessions::Session *session = sessions->current();
    if (!session || session->id != transferStartSession
        || session->phase != UploadSessions::Phase::Dispatched)
        return;
    // The port can close during the wait, so it is checked on each attempt.
    if (!connection->serialOpen()) {
        uploadStatus.fail(tr("USB connection lost"), true);
        return;
    }
    const bool held = usb->isQueryHeld() || connection->transferInProgress() || inPostTransferQuiet();
    // With a limit of 1000 ms and a retry of 100 ms, a line held at 950 ms is tried again, while
    // at 1050 ms the command goes to the gate even though the line is held. The gate then decides.
    if (held && transferStartWaited.elapsed() < tuning.transferStartWaitMs) {
        transferStartTimer.start(tuning.transferStartRetryMs);
        return;
    }
    const bool sent = lineGate->write(transferStartCommand, UsbLineGate::TransferStart);
    // The write can set off handlers that end the session, so the current one is asked for again
    // and the earlier pointer isn't used. A session that is gone or replaced needs no failure from
    // here.
    const UploadSessions::Session *after = sessions->current();
    if (sent || !after || after->id != transferStartSession)
        return;
    qCWarning(logNetworking).noquote()
        << "testUploadFile: the transfer start was not sent (line held=" << held
        << ") -- failing the session";
    uploadStatus.fail(
        tr("The plotter's USB line stayed busy, so the upload did not start. Try again."), true);
}

// The timer by itself isn't enough: it may still be running for a session that has since been
// replaced.
bool JNetworkManager::Private::usbTransferStartWaits() const
{
    const UploadSessions::Session *session = sessions->current();
    return transferStartTimer.isActive() && session && session->id == transferStartSession;
}

void JNetworkManager::Private::setUploadState(UploadState state)
{
    uploadStatus.setState(state);
}

void JNetworkManager::Private::endUploadSession(UploadOutcome outcome, const QString &reason)
{
    sessions->end(UploadSessions::Outcome(int(outcome)), reason);
}

// Takes back everything that could start a plot after the upload: the request, the name on the
// card, the pending kick and the poll. With the name cleared, lastCompletedUploadName falls back
// to the local file's name.
void JNetworkManager::Private::disarmAutoPlot()
{
    q.setAutoTriggerPlotRequested(false);
    uploadStatus.setSdRelName(QString(), false);
    sessions->stopAutoPlotKick();
    transfer->stopPoll();
}

// The parked request, else the last file, is asked again unless a live
// session holds the upload, or the upload no longer waits: a cancel may come
// between the plotter's ready report and this later turn.
void JNetworkManager::retriggerUpload()
{
    // A live session keeps the upload to itself. One that outlived its upload doesn't count, as
    // requestUpload clears it away.
    if (d->sessions->active() && !d->sessionOutlivedItsUpload())
        return;
    if (!d->uploadWaitsForLink() && !d->uploadWaitsToResend())
        return;
    // Taking the parked request removes it from the sessions, so it is sent once. Both ways run
    // inside resendLastUpload, which ties the new id to the old one.
    d->resendLastUpload([this] {
        if (const std::optional<UploadRequest> parked = d->sessions->takeParked())
            requestUpload(*parked);
        else
            testUploadFile();
    });
}

// The request that send makes carries on the last session's upload under a
// new id: whoever stands for that upload is told which request to follow.
void JNetworkManager::Private::resendLastUpload(const std::function<void()> &send)
{
    // Holds just while send runs, and requestUpload takes it with the first request. The reset
    // afterwards covers a send that makes no request, such as testUploadFile without a file, so
    // that a later unrelated upload isn't taken for a resend.
    resendOf = sessions->lastSessionId();
    send();
    resendOf = 0;
}

// Another job's parked request stays untouched, and so does the upload state if nothing of this
// job was parked.
void JNetworkManager::withdrawParkedUpload(const QUuid &jobId)
{
    if (!d->sessions->dropParkedOf(jobId))
        return;
    qCInfo(logNetworking).noquote() << "the parked upload of job" << jobId.toString() << "was withdrawn";
    d->restAfterWithdrawal();
}

void JNetworkManager::Private::withdrawParkedSetupFileUpload()
{
    if (!sessions->dropParkedOfKind(UploadKind::WifiSetupText))
        return;
    qCInfo(logNetworking).noquote() << "the parked upload of the WiFi setup file was withdrawn";
    restAfterWithdrawal();
}

void JNetworkManager::Private::restAfterWithdrawal()
{
    // The order of the two tests matters. While the wait is still being entered, the withdrawn
    // mark is left in place, and the stateChanged handler in wireUploadStatus takes it once the
    // state is stored.
    if (uploadWaitsToResend() && sessions->takeParkedWithdrawn())
        restAfterWithdrawnUpload();
}

// Waiting for the plotter, or for its restart to come back, the link sends
// the last upload again once the plotter is idle.
bool JNetworkManager::Private::uploadWaitsToResend() const
{
    const UploadState state = q.uploadState();
    return state == UploadState::WaitingForMachine || state == UploadState::Resetting
        || state == UploadState::Connecting;
}

// Left waiting, the link would send the withdrawn file again, as the last
// file, and plot it if that was asked. A restart under way goes on.
void JNetworkManager::Private::restAfterWithdrawnUpload()
{
    // A session that has become active owns the state, and an upload that no longer waits has
    // nothing to be sent again.
    if (sessions->active() || !uploadWaitsToResend())
        return;
    q.setAutoUploadRequested(false);
    disarmAutoPlot();
    setUploadState(UploadState::Idle);
}

// Asks for the last file again, with its earlier target folder and the present auto plot wish, as
// an ordinary request with a new id. Without a file the state goes back to Idle.
void JNetworkManager::testUploadFile()
{
    if (d->uploadFile.isEmpty()) {
        d->setUploadState(UploadState::Idle);
        return;
    }
    UploadRequest request;
    request.sourcePath = d->uploadFile;
    request.destRelDir = d->uploadStatus.targetRelDir();
    request.autoPlot = autoTriggerPlotRequested();
    requestUpload(request);
}

void JNetworkManager::Private::failUploadOnLinkLoss(const QString &reason)
{
    cardCheck->interrupt();
    // A running transfer is left to its own ending, and an idle or failed upload has nothing more
    // to lose.
    if (connection->transferInProgress() || q.uploadState() == UploadState::Idle
        || q.uploadState() == UploadState::Error)
        return;
    // The file has already been sent at this point, so the verification is closed as interrupted
    // instead of the whole upload being failed.
    if (q.uploadState() == UploadState::Verifying) {
        finishVerifyInterrupted(QStringLiteral("link lost during verify"));
        return;
    }
    abandonUploadAdmission();
    uploadStatus.setLastError(reason);
    uploadStatus.setSucceeded(false);
    setUploadState(UploadState::Error);
    Q_EMIT q.uploadError(reason);
    Q_EMIT q.uploadErrorChanged();
}

void JNetworkManager::Private::settlePendingPlotStartOnCancel(quint64 pendingAttemptId)
{
    q.settlePendingPlotStart(
        pendingAttemptId, tr("The plot start was cancelled before it could be confirmed."));
}

// An id that isn't the active session's is ignored, so a late cancel for an earlier upload can't
// stop the present one.
void JNetworkManager::cancelUploadRequest(quint64 id)
{
    if (!d->sessions->active() || d->sessions->currentId() != id)
        return;
    const quint64 pending = d->plotStarter->attempt().attemptId;
    // If declining settles the request, no transfer has to be stopped and just the pending plot
    // start remains.
    if (d->sessions->decline(id)) {
        d->settlePendingPlotStartOnCancel(pending);
        return;
    }
    cancelActiveOperation();
    // Covers the cases in which cancelActiveOperation found nothing to stop, or merely asked the
    // sender to cancel, and so didn't end the session itself.
    d->sessions->endCancelled(id);
}

// Picks the first stage that applies, and the order counts: a session before its dispatch is ended
// before the checks that would reach for a transfer or a POST. The plot start's id is read first,
// because the steps in between may change the attempt.
void JNetworkManager::cancelActiveOperation()
{
    const quint64 pending = d->plotStarter->attempt().attemptId;
    if (d->sessions->beforeDispatch()) {
        qCInfo(logNetworking).noquote()
            << "cancelActiveOperation: retiring upload session" << d->sessions->currentId() << "in phase"
            << enumKey(*d->sessions->phase()) << "-- nothing is on the wire for it yet";
        d->uploadStatus.setLastError(tr("Upload cancelled"));
        d->endUploadSession(UploadOutcome::Cancelled, d->uploadStatus.lastError());
    } else if (d->connection->serialOpen() && d->connection->transferInProgress()) {
        cancelUSBUpload();
    } else if (d->wifiUpload->isPosting() || d->wifiUpload->isWaitingForAdmission()) {
        cancelWifiUpload();
    } else if (uploadState() == UploadState::Connecting || uploadState() == UploadState::WaitingForMachine
        || uploadState() == UploadState::Scanning) {
        d->uploadStatus.setLastError(tr("Upload cancelled"));
        setAutoUploadRequested(false);
        // The session ends as Cancelled before Error is written. The other way round, the sessions
        // would hear of the Error state while this session was still open.
        d->endUploadSession(UploadOutcome::Cancelled, d->uploadStatus.lastError());
        d->setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
    } else if (uploadState() == UploadState::Verifying || uploadState() == UploadState::Completing) {
        if (uploadState() == UploadState::Verifying) {
            // The check can run over either transport, so both queues are emptied; a late reply
            // would otherwise concern a file that is no longer being verified.
            d->verifier->stop();
            d->usbQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
            d->httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
        }
        d->uploadStatus.setLastError(tr("Upload cancelled"));
        d->endUploadSession(UploadOutcome::Cancelled, d->uploadStatus.lastError());
        d->setUploadState(UploadState::Error);
    }
    d->settlePendingPlotStartOnCancel(pending);
}

// Clears away the upload from whatever stage it is in. The session ends first, so its followers
// hear Cancelled with a reason; Idle is written near the end, when the error, the percentage and
// the transfer flag are already reset.
void JNetworkManager::resetUploadState()
{
    d->endUploadSession(UploadOutcome::Cancelled, tr("The upload was closed out before it finished."));
    d->uploadStatus.setSucceeded(false);
    d->uploadStatus.setLastError(QString());
    d->wifiUpload->clearRefusal();
    d->uploadStatus.setAutoUploadRequested(false, false);
    d->disarmAutoPlot();
    d->uploadStatus.setSdRelName(QString(), false);
    Q_EMIT uploadSdRelNameChanged();
    d->wifiUpload->abortReply();
    d->abandonUploadAdmission();
    d->connection->setTransferInProgress(false);
    d->verifier->stop();
    setUploadPercent(-1);
    d->controllerFiles->setLastUploadFileName(QString());
    d->setUploadState(UploadState::Idle);
    Q_EMIT uploadErrorChanged();
    Q_EMIT autoUploadRequestedChanged(false);
    d->provisioning->removeTempSetupFile();
}

// A busy plotter would lose its work to the reset, so consent is asked first. An idle one is
// restarted directly, and executeMachineRestart leads on to doResetAndRetryUpload.
void JNetworkManager::resetAndRetryUpload()
{
    if (plotterBusy())
        d->machineControl->requestRestartConsent(int(RestartKind::UploadRetry));
    else
        executeMachineRestart(RestartKind::UploadRetry);
}

// Resetting is written first: it is one of the states in which uploadWaitsToResend holds, and by
// which the upload is picked up again once the plotter is back.
void JNetworkManager::Private::doResetAndRetryUpload()
{
    setUploadState(UploadState::Resetting);
    // The failure that offered the retry let go of the upload; the reopened
    // link sends it again once the plotter reports idle.
    uploadStatus.setAutoUploadRequested(true);
    if (connection->transferInProgress()) {
        // The retry replaces the cancel's own ending (state Completing, USB
        // close): the sender's signals are cut before it cancels.
        transfer->cancelUnheard();
        connection->setTransferInProgress(false);
    }
    uploadStatus.announceLastError(QString());
    // Without an open port there is no line to pulse, so the close and the delayed reopening
    // follow at once.
    if (!connection->serialOpen()) {
        closePortForRetry();
        return;
    }
    // The boot quiet is armed before the pulse, so it already holds when the controller begins to
    // boot. The port closes in the pulse's callback, as the pulse needs it open.
    usb->armBootQuiet("reset and retry");
    usbChannel.pulseReset([this] { closePortForRetry(); });
}

void JNetworkManager::Private::closePortForRetry()
{
    // The wiring goes first, so neither errors nor bytes from the closing port reach the link's
    // handlers. initSerialConnection is scheduled to open the port again.
    dropUsbLinkWiring();
    usbQueue->cancelAll(QStringLiteral("USB reset and retry"));
    receive->dropPartialUsbLine();
    usbChannel.close();
    // The closed port is recorded first and announced after the machine state is set to Unknown,
    // so listeners don't see a closed line together with the old state.
    connection->noteSerialClosed();
    usb->clearBootQuiet("port closed for reset and retry");
    receive->setMachineState(MachineState::Unknown);
    connection->announceSerialClosed();
    QTimer::singleShot(tuning.resetRetryReopenMs, &q, &JNetworkManager::initSerialConnection);
}

}  // namespace rv::plotter
