#include <QFileInfo>
#include <QMetaEnum>
#include <QTimer>

#include "plotter/ControllerFileUpload.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/UploadPreflight.h"
#include "plotter/UploadVerifier.h"
#include "plotter/WifiProvisioning.h"
#include "plotter/WifiUpload.h"
#include "plotter/XModemTransfer.h"

using rvsvg::MachineState;
using rvsvg::OverwritePolicy;
using rvsvg::UploadRequest;

namespace {

template <typename E> QString enumKey(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

}  // namespace

void JNetworkManager::bumpConnectionGeneration()
{
    ++m_connectionGeneration;
    invalidateOverwriteConsent(tr("The connection to the plotter changed, so the file was not replaced."));
}

void JNetworkManager::invalidateOverwriteConsent(const QString &reason)
{
    if (!m_uploadSession || m_uploadSession->phase != UploadSessionPhase::AwaitingConsent)
        return;
    qCInfo(logNetworking).noquote() << "upload session" << m_uploadSession->id
                                    << "overwrite consent invalidated:" << reason;
    endUploadSession(UploadOutcome::Cancelled, reason);
}

std::optional<JNetworkManager::UploadSessionPhase> JNetworkManager::uploadSessionPhase() const
{
    if (!m_uploadSession)
        return std::nullopt;
    return m_uploadSession->phase;
}

QString JNetworkManager::uploadStateMessage() const
{
    switch (m_uploadState) {
    case UploadState::Idle:
        return tr("Ready to upload");
    case UploadState::Connecting:
        return tr("Connecting to plotter...");
    case UploadState::WaitingForMachine:
        return tr("Waiting for machine to be ready...");
    case UploadState::Scanning:
        return tr("Scanning SD card...");
    case UploadState::CleanupPrompt:
        return tr("Cleanup recommended");
    case UploadState::Cleaning:
        return tr("Cleaning up old files...");
    case UploadState::Uploading:
        return tr("Uploading file...");
    case UploadState::Verifying:
        return tr("Verifying upload\u2026");
    case UploadState::Completing:
        if (!m_uploadSucceeded)
            return tr("Upload cancelled");
        if (!m_unverifiedReason.isEmpty())
            return tr("Upload finished but could not be verified \u2014 press Plot to start");
        return tr("Upload complete!");
    case UploadState::Error:
        return tr("Upload to plotter");
    case UploadState::Resetting:
        return tr("Resetting machine...");
    }
    return tr("Unknown state");
}

bool JNetworkManager::uploadActive() const
{
    return m_uploadState != UploadState::Idle && m_uploadState != UploadState::Completing
        && m_uploadState != UploadState::Error;
}

QString JNetworkManager::uploadBlockedReason() const
{
    switch (machineState()) {
    case MachineState::Unknown:
        return tr("Not connected to plotter - waiting for machine status");
    case MachineState::Idle:
        return {};
    case MachineState::Home:
        return tr("Machine is currently homing - please wait");
    case MachineState::Alarm:
        return tr("Machine is in alarm state - please clear alarm first");
    case MachineState::Run:
        return tr("Machine is currently plotting - please wait for job to complete");
    case MachineState::Hold:
        return tr("Machine is paused - please resume or cancel current job");
    case MachineState::Reboot:
        return tr("Machine is rebooting - please wait");
    default:
        return tr("Machine is busy");
    }
}

QString JNetworkManager::lastCompletedUploadName() const
{
    return m_uploadSdRelName.isEmpty() ? QFileInfo(m_uploadFile).fileName() : m_uploadSdRelName;
}

void JNetworkManager::setAutoUploadRequested(bool requested)
{
    if (requested == m_autoUploadRequested)
        return;
    m_autoUploadRequested = requested;
    Q_EMIT autoUploadRequestedChanged(requested);
}

void JNetworkManager::setAutoTriggerPlotRequested(bool requested)
{
    if (requested == m_autoTriggerPlotRequested)
        return;
    m_autoTriggerPlotRequested = requested;
    Q_EMIT autoTriggerPlotRequestedChanged(requested);
}

void JNetworkManager::setLastUploadError(const QString &message)
{
    m_lastUploadError = message;
    Q_EMIT uploadErrorChanged();
}

void JNetworkManager::setUploadPercent(float percent)
{
    m_uploadPercent = percent;
    Q_EMIT uploadPercentChanged(percent);
}

void JNetworkManager::setUploadSdRelName(const QString &name, bool notify)
{
    m_uploadSdRelName = name;
    if (notify)
        Q_EMIT uploadSdRelNameChanged();
}

quint64 JNetworkManager::requestUploadFromMap(const QVariantMap &request)
{
    return requestUpload(rvsvg::uploadRequestFromMap(request));
}

bool JNetworkManager::uploadSessionOutlivedItsUpload() const
{
    return m_uploadSession && m_uploadSession->phase == UploadSessionPhase::Dispatched
        && !m_fileTransferInProgress && !m_verifier->isVerifying() && !m_verifier->isDeferred()
        && !m_wifiUpload->isPosting() && !m_wifiUpload->isWaitingForAdmission()
        && !m_autoPlotBackstopTimer.isActive()
        && (m_uploadState == UploadState::Idle || m_uploadState == UploadState::Error);
}

quint64 JNetworkManager::requestUpload(UploadRequest request)
{
    const quint64 id = ++m_lastUploadRequestId;
    if (uploadSessionOutlivedItsUpload()) {
        qCWarning(logNetworking).noquote() << "upload session" << m_uploadSession->id
                                           << "outlived its upload (uploadState=" << enumKey(m_uploadState)
                                           << "transfer=" << m_fileTransferInProgress << "admission=" << false
                                           << "verify=" << m_verifier->isVerifying() << "reply=" << false
                                           << ") -- reaping it so request" << id << "can proceed";
        endUploadSession(
            UploadOutcome::Failed, QStringLiteral("internal: upload session outlived its upload"));
    }
    if (m_uploadSession) {
        const QString name = m_uploadSession->request.destBasename;
        refuseUploadRequest(id,
            m_uploadSession->phase == UploadSessionPhase::AwaitingConsent
                ? tr("Answer the question about replacing %1 first, then try again.").arg(name)
                : tr("Still uploading %1. Wait for it to finish, then try again.").arg(name));
        return id;
    }
    QString blocked = replaceBlockedReason(request);
    if (blocked.isEmpty()) {
        const QString basename = request.destBasename.isEmpty()
            ? rvsvg::lastPathComponent(rvsvg::localUploadPath(request.sourcePath))
            : request.destBasename;
        blocked = rvsvg::unusableCardPathReason(request.destRelDir, basename);
    }
    if (!blocked.isEmpty()) {
        setAutoUploadRequested(false);
        refuseUploadRequest(id, blocked);
        return id;
    }
    beginUploadSession(id, request);

    bool usb = request.transport == rvsvg::RequestedTransport::Usb;
    if (request.transport == rvsvg::RequestedTransport::Auto) {
        usb = m_serialOpen;
        const int resolved = m_uploadTransportResolver ? m_uploadTransportResolver() : -1;
        if (resolved == 0)
            usb = true;
        else if (resolved == 1)
            usb = false;
    }
    m_uploadSession->usb = usb;
    m_uploadSessionIsUsb = usb;

    if (m_uploadPreflight) {
        m_uploadPreflight->start(id, m_uploadSession->destRelPath);
    } else {
        qCWarning(logNetworking).noquote()
            << "upload session" << id << "has no preflight; dispatching unchecked";
        m_uploadSession->overwriteUnchecked = true;
        m_uploadSession->phase = UploadSessionPhase::Dispatched;
        dispatchUploadSession();
    }
    return id;
}

void JNetworkManager::refuseUploadRequest(quint64 id, const QString &reason)
{
    qCWarning(logNetworking).noquote() << "upload request" << id << "refused:" << reason;
    QTimer::singleShot(0, this, [this, id, reason] { Q_EMIT uploadRequestRefused(id, reason); });
}

QString JNetworkManager::replaceBlockedReason(const UploadRequest &request) const
{
    if (!m_sdReservations)
        return {};
    // Queued jobs hold names, not folders: the same name elsewhere on the card collides too.
    const QString name = request.destBasename.isEmpty() ? rvsvg::lastPathComponent(request.sourcePath)
                                                        : request.destBasename;
    if (name.isEmpty())
        return {};
    const QList<rvsvg::SdReservation> reservations = m_sdReservations(request.jobId);
    const auto counts = [&](const rvsvg::SdReservation &entry) {
        return rvsvg::lastPathComponent(entry.fileName) == name
            && (request.jobId.isNull() || entry.jobId != request.jobId);
    };
    for (const rvsvg::SdReservation &entry : reservations) {
        if (entry.hold == rvsvg::SdReservation::Hold::InUse && counts(entry)) {
            return entry.plotting ? tr("\"%1\" is plotting now and can't be replaced.").arg(name)
                                  : tr("\"%1\" is being uploaded now and can't be replaced.").arg(name);
        }
    }
    for (const rvsvg::SdReservation &entry : reservations) {
        if (counts(entry))
            return tr("\"%1\" is waiting in the queue. Remove it from the queue or rename the file.")
                .arg(name);
    }
    return {};
}

void JNetworkManager::beginUploadSession(quint64 id, const UploadRequest &request)
{
    m_parkedUploadRequest.reset();
    UploadSession session;
    session.id = id;
    session.request = request;
    if (session.request.destBasename.isEmpty())
        session.request.destBasename = rvsvg::lastPathComponent(request.sourcePath);
    session.destRelPath = request.destRelDir.isEmpty()
        ? session.request.destBasename
        : request.destRelDir + QLatin1Char('/') + session.request.destBasename;
    const bool keepsConfirmation
        = request.overwrite == OverwritePolicy::ReplaceConfirmed && !request.jobId.isNull();
    if (!keepsConfirmation) {
        const OverwritePolicy decided = rvsvg::overwritePolicyForOrigin(request.origin);
        if (decided != request.overwrite) {
            qCInfo(logNetworking).noquote()
                << "upload session" << id << "overwrite policy is decided at admission (origin"
                << rvsvg::uploadOriginText(request.origin) << ") -- caller asked for"
                << rvsvg::overwritePolicyText(request.overwrite) << "and gets"
                << rvsvg::overwritePolicyText(decided);
        }
        session.request.overwrite = decided;
    }
    session.connectionGeneration
        = request.connectionGeneration != 0 ? request.connectionGeneration : m_connectionGeneration;
    m_lastReplacedExisting = false;
    m_lastOverwriteUnchecked = false;
    m_uploadSession = session;

    const QString file = rvsvg::localUploadPath(request.sourcePath);
    if (file != m_uploadFile) {
        m_uploadFile = file;
        Q_EMIT uploadVerifySkippedForSizeChanged();
    }
    m_uploadTargetRelDir = request.destRelDir;
    setAutoTriggerPlotRequested(request.autoPlot);
    qCInfo(logNetworking).noquote() << "upload session" << id << "admitted:"
                                    << "dest=" << session.destRelPath
                                    << "origin=" << rvsvg::uploadOriginText(request.origin)
                                    << "transport=" << rvsvg::requestedTransportText(request.transport)
                                    << "autoPlot=" << request.autoPlot
                                    << "overwrite=" << rvsvg::overwritePolicyText(session.request.overwrite)
                                    << "connGen=" << session.connectionGeneration;
    Q_EMIT uploadSessionIdChanged();
    Q_EMIT uploadSessionStarted(id);
}

void JNetworkManager::onUploadPreflightFinished(
    quint64 sessionId, bool collision, bool unchecked, quint64 listingId)
{
    if (!m_uploadSession || m_uploadSession->id != sessionId)
        return;
    UploadSession &session = *m_uploadSession;
    if (session.phase != UploadSessionPhase::Preflight) {
        qCWarning(logNetworking).noquote() << "UploadPreflight verdict for session" << sessionId
                                           << "arrived with the session already past Preflight; ignoring";
        return;
    }
    session.replacedExisting = collision;
    session.overwriteUnchecked = unchecked;
    session.listingId = listingId;
    qCInfo(logNetworking).noquote() << "upload session" << sessionId << "preflight done:"
                                    << "dest=" << session.destRelPath << "replacedExisting=" << collision
                                    << "overwriteUnchecked=" << unchecked << "listingId=" << listingId;
    if (session.request.overwrite == OverwritePolicy::AskUser && (collision || unchecked)) {
        if (session.connectionGeneration != m_connectionGeneration) {
            qCWarning(logNetworking).noquote()
                << "upload session" << sessionId << "would need consent but the connection changed during the"
                << "preflight (session gen" << session.connectionGeneration << "vs" << m_connectionGeneration
                << ") -- cancelling instead of asking";
            endUploadSession(UploadOutcome::Cancelled,
                tr("The connection to the plotter changed before the upload could be confirmed."));
            return;
        }
        session.phase = UploadSessionPhase::AwaitingConsent;
        qCInfo(logNetworking).noquote()
            << "upload session" << sessionId << "is awaiting overwrite consent for" << session.destRelPath
            << "listingTrustworthy=" << !unchecked;
        Q_EMIT uploadOverwriteConfirmationRequired(sessionId, session.destRelPath, !unchecked);
        return;
    }
    if (session.request.overwrite == OverwritePolicy::ReplaceConfirmed) {
        const QString reason = replaceBlockedReason(session.request);
        if (!reason.isEmpty()) {
            qCWarning(logNetworking).noquote()
                << "upload session" << sessionId << "replacement refused before dispatch --" << reason;
            endUploadSession(UploadOutcome::Cancelled, reason);
            return;
        }
    }
    session.phase = UploadSessionPhase::Dispatched;
    dispatchUploadSession();
}

void JNetworkManager::confirmUploadOverwrite(quint64 id)
{
    if (!m_uploadSession || m_uploadSession->id != id)
        return;
    UploadSession &session = *m_uploadSession;
    if (session.phase != UploadSessionPhase::AwaitingConsent) {
        qCWarning(logNetworking).noquote()
            << "confirmUploadOverwrite: session" << id << "is not awaiting consent"
            << "(phase" << enumKey(session.phase) << "); ignoring";
        return;
    }
    const QString reason = replaceBlockedReason(session.request);
    if (!reason.isEmpty()) {
        qCWarning(logNetworking).noquote()
            << "confirmUploadOverwrite: session" << id << "refused on revalidation --" << reason;
        endUploadSession(UploadOutcome::Cancelled, reason);
        return;
    }
    if (session.connectionGeneration != m_connectionGeneration) {
        qCWarning(logNetworking).noquote()
            << "confirmUploadOverwrite: session" << id << "is stale (gen" << session.connectionGeneration
            << "vs" << m_connectionGeneration << ") -- cancelling instead of uploading";
        endUploadSession(UploadOutcome::Cancelled,
            tr("The connection to the plotter changed while the confirmation was open, so the file was not "
               "replaced."));
        return;
    }
    qCInfo(logNetworking).noquote() << "upload session" << id << "overwrite confirmed; replacing"
                                    << session.destRelPath;
    session.phase = UploadSessionPhase::Dispatched;
    Q_EMIT uploadConfirmationDismissed(id);
    dispatchUploadSession();
}

void JNetworkManager::failUpload(const QString &message, bool emitUploadError)
{
    m_lastUploadError = message;
    m_uploadSucceeded = false;
    if (emitUploadError)
        Q_EMIT uploadError(message);
    Q_EMIT uploadErrorChanged();
    setUploadState(UploadState::Error);
    Q_EMIT uploadCompleted(false);
}

void JNetworkManager::dispatchUploadSession()
{
    if (!m_uploadSession)
        return;
    const bool usb = m_uploadSession->usb;
    if ((!usb || m_serialOpen) && machineState() != MachineState::Idle) {
        m_lastUploadError = uploadBlockedReason();
        m_uploadSucceeded = false;
        const bool unknown = machineState() == MachineState::Unknown;
        setUploadState(unknown ? UploadState::WaitingForMachine : UploadState::Error);
        if (usb)
            Q_EMIT uploadError(m_lastUploadError);
        if (usb || !unknown) {
            Q_EMIT uploadErrorChanged();
            Q_EMIT uploadCompleted(false);
        }
        return;
    }
    if (usb && !m_serialOpen) {
        // Nothing would be written and nothing would ever end the session.
        qCWarning(logNetworking).noquote()
            << "testUploadFile: USB upload dispatched with the port closed -- failing the session";
        failUpload(tr("USB connection lost"), true);
        return;
    }
    QByteArray hex;
    if (!rvsvg::UploadPreflight::sha256HexOfFile(m_uploadFile, hex)) {
        if (usb) {
            qCWarning(logNetworking).noquote()
                << "testUploadFile: cannot read upload source for SHA-256, failing closed";
            failUpload(tr("Upload source file unreadable"), true);
        } else {
            failUpload(tr("Could not read the file to upload."), false);
        }
        return;
    }
    m_verifier->setSource(hex, QFileInfo(m_uploadFile).size());
    if (!usb) {
        startWifiTransfer(m_uploadFile, m_uploadSession->destRelPath);
        return;
    }
    setUploadSdRelName(m_uploadSession->destRelPath, true);
    const QString command
        = QStringLiteral("$Xmodem/Receive=/sd/") + m_uploadSession->destRelPath + QLatin1Char('\n');
    setUploadPercent(0);
    setLastUploadError(QString());
    sendUsbCommand(command, UsbTransferStart);
}

bool JNetworkManager::takeUploadSdGate(QString *whyNot)
{
    if (m_uploadSdToken && m_uploadSdToken->isLive()) {
        qCWarning(logNetworking).noquote() << "upload gate: refusing a second upload start"
                                           << "while one is still held";
        *whyNot = tr("Another upload is still finishing. Wait for it to complete, then try again.");
        return false;
    }
    QString reason;
    rvsvg::SdOpToken token = m_sdOperationOwner.tryAcquire(rvsvg::SdOpKind::Upload, &reason);
    if (!token.isLive()) {
        qCWarning(logNetworking).noquote() << "upload could not take the SD gate:" << reason;
        *whyNot = reason;
        return false;
    }
    m_uploadSdToken = std::make_shared<rvsvg::SdOpToken>(std::move(token));
    whyNot->clear();
    return true;
}

void JNetworkManager::setUploadState(UploadState state)
{
    Q_EMIT canStartPlotChanged();
    if (state == UploadState::Idle || state == UploadState::Completing || state == UploadState::Error
        || state == UploadState::Resetting) {
        if (m_uploadSdToken)
            m_uploadSdToken->release();
        m_uploadSdToken.reset();
    }
    if (m_uploadSession) {
        switch (state) {
        case UploadState::Idle:
            endUploadSession(UploadOutcome::Cancelled, tr("The upload returned to idle before it finished."));
            break;
        case UploadState::WaitingForMachine:
            m_parkedUploadRequest = m_uploadSession->request;
            endUploadSession(UploadOutcome::Inconclusive, tr("Waiting for the plotter to be ready."));
            break;
        case UploadState::Completing:
            if (m_uploadSucceeded && m_autoTriggerPlotRequested) {
                m_uploadSession->phase = UploadSessionPhase::AwaitingAutoPlot;
                m_autoPlotBackstopTimer.start(m_tuning.autoPlotSettleMs);
            } else if (m_uploadSucceeded) {
                endUploadSession(UploadOutcome::Completed, QString());
            } else {
                endUploadSession(UploadOutcome::Cancelled,
                    m_lastUploadError.isEmpty() ? tr("Upload cancelled") : m_lastUploadError);
            }
            break;
        case UploadState::Error:
            endUploadSession(
                UploadOutcome::Failed, m_lastUploadError.isEmpty() ? tr("Upload failed") : m_lastUploadError);
            break;
        case UploadState::Resetting:
            m_parkedUploadRequest = m_uploadSession->request;
            endUploadSession(UploadOutcome::Cancelled, tr("Restarting the plotter to retry the upload."));
            break;
        default:
            break;
        }
    }
    if (state == UploadState::Error || state == UploadState::Idle)
        m_parkedUploadRequest.reset();
    if (state == m_uploadState)
        return;
    trace(QStringLiteral("Upload"), QStringLiteral("uploadState"),
        {{QStringLiteral("from"), enumKey(m_uploadState)}, {QStringLiteral("to"), enumKey(state)}});
    switch (state) {
    case UploadState::Connecting:
        m_usbDetectionTimeoutTimer.start(m_tuning.usbConnectTimeoutMs);
        if (!m_usbStatusPollTimer.isActive())
            m_usbStatusPollTimer.start(m_tuning.usbStatusPollMs);
        m_uploadVerified = false;
        break;
    case UploadState::WaitingForMachine:
        m_usbDetectionTimeoutTimer.stop();
        m_uploadVerified = false;
        break;
    case UploadState::Completing:
        m_usbDetectionTimeoutTimer.stop();
        m_usbStatusPollTimer.stop();
        setAutoUploadRequested(false);
        break;
    case UploadState::Error:
        m_usbDetectionTimeoutTimer.stop();
        m_usbStatusPollTimer.stop();
        m_uploadVerified = false;
        disarmAutoPlot();
        setAutoUploadRequested(false);
        break;
    case UploadState::Idle:
        m_usbDetectionTimeoutTimer.stop();
        m_usbStatusPollTimer.stop();
        m_uploadVerified = false;
        m_unverifiedReason.clear();
        break;
    default:
        m_usbDetectionTimeoutTimer.stop();
        m_usbStatusPollTimer.stop();
        m_uploadVerified = false;
        break;
    }
    m_uploadState = state;
    Q_EMIT uploadStateChanged();
    replayDeferredChannelLoss();
}

void JNetworkManager::endUploadSession(UploadOutcome outcome, const QString &reason)
{
    if (!m_uploadSession)
        return;
    const UploadSession session = *m_uploadSession;
    if (session.phase == UploadSessionPhase::AwaitingConsent) {
        m_uploadSession->phase = UploadSessionPhase::Dispatched;
        Q_EMIT uploadConfirmationDismissed(session.id);
    }
    m_lastReplacedExisting = session.replacedExisting;
    m_lastOverwriteUnchecked = session.overwriteUnchecked;
    m_uploadSession.reset();
    m_autoPlotBackstopTimer.stop();
    const bool reachedDispatch = session.phase == UploadSessionPhase::Dispatched
        || session.phase == UploadSessionPhase::AwaitingAutoPlot;
    if (!reachedDispatch)
        setAutoUploadRequested(false);
    if (m_uploadPreflight)
        m_uploadPreflight->reset();
    qCInfo(logNetworking).noquote() << "upload session" << session.id << "finished:"
                                    << "outcome=" << int(outcome)
                                    << "replacedExisting=" << session.replacedExisting
                                    << "overwriteUnchecked=" << session.overwriteUnchecked
                                    << "reason=" << reason;
    const int emitted
        = outcome == UploadOutcome::Completed ? (session.replacedExisting ? 1 : 0) : int(outcome);
    Q_EMIT uploadSessionIdChanged();
    Q_EMIT uploadSessionFinished(session.id, emitted, reason);
    replayDeferredChannelLoss();
}

void JNetworkManager::disarmAutoPlot()
{
    setAutoTriggerPlotRequested(false);
    m_uploadSdRelName.clear();
    m_autoPlotKickTimer.stop();
    m_transfer->stopPoll();
}

void JNetworkManager::retriggerUpload()
{
    if (m_uploadSession && !uploadSessionOutlivedItsUpload())
        return;
    if (m_parkedUploadRequest) {
        const UploadRequest request = *std::exchange(m_parkedUploadRequest, std::nullopt);
        requestUpload(request);
        return;
    }
    testUploadFile();
}

void JNetworkManager::testUploadFile()
{
    if (m_uploadFile.isEmpty()) {
        setUploadState(UploadState::Idle);
        return;
    }
    UploadRequest request;
    request.sourcePath = m_uploadFile;
    request.destRelDir = m_uploadTargetRelDir;
    request.autoPlot = m_autoTriggerPlotRequested;
    requestUpload(request);
}

void JNetworkManager::failUploadOnLinkLoss(const QString &reason)
{
    if (m_fileTransferInProgress || m_uploadState == UploadState::Idle || m_uploadState == UploadState::Error)
        return;
    if (m_uploadState == UploadState::Verifying) {
        stopVerification();
        finishVerifyUnverified(QStringLiteral("link lost during verify"), false);
        return;
    }
    abandonUploadAdmission();
    m_lastUploadError = reason;
    setUploadState(UploadState::Error);
    Q_EMIT uploadError(reason);
    Q_EMIT uploadErrorChanged();
}

void JNetworkManager::settlePendingPlotStartOnCancel(quint64 pendingAttemptId)
{
    settlePendingPlotStart(
        pendingAttemptId, tr("The plot start was cancelled before it could be confirmed."));
}

void JNetworkManager::cancelUploadRequest(quint64 id)
{
    if (!m_uploadSession || m_uploadSession->id != id)
        return;
    const quint64 pending = m_plotStarter->attempt().attemptId;
    if (m_uploadSession->phase == UploadSessionPhase::AwaitingConsent) {
        setAutoUploadRequested(false);
        endUploadSession(UploadOutcome::Declined, tr("Upload cancelled"));
        settlePendingPlotStartOnCancel(pending);
        return;
    }
    cancelActiveOperation();
    if (m_uploadSession && m_uploadSession->id == id)
        endUploadSession(UploadOutcome::Cancelled, tr("Upload cancelled"));
}

void JNetworkManager::cancelActiveOperation()
{
    const quint64 pending = m_plotStarter->attempt().attemptId;
    if (m_uploadSession
        && (m_uploadSession->phase == UploadSessionPhase::Preflight
            || m_uploadSession->phase == UploadSessionPhase::AwaitingConsent)) {
        qCInfo(logNetworking).noquote()
            << "cancelActiveOperation: retiring upload session" << m_uploadSession->id << "in phase"
            << enumKey(m_uploadSession->phase) << "-- nothing is on the wire for it yet";
        m_lastUploadError = tr("Upload cancelled");
        endUploadSession(UploadOutcome::Cancelled, m_lastUploadError);
    } else if (m_serialOpen && m_fileTransferInProgress) {
        cancelUSBUpload();
    } else if (m_wifiUpload->isPosting() || m_wifiUpload->isWaitingForAdmission()) {
        cancelWifiUpload();
    } else if (m_uploadState == UploadState::Connecting || m_uploadState == UploadState::WaitingForMachine
        || m_uploadState == UploadState::Scanning) {
        m_lastUploadError = tr("Upload cancelled");
        setAutoUploadRequested(false);
        endUploadSession(UploadOutcome::Cancelled, m_lastUploadError);
        setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
    } else if (m_uploadState == UploadState::Verifying || m_uploadState == UploadState::Completing) {
        if (m_uploadState == UploadState::Verifying) {
            stopVerification();
            m_usbQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
            m_httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
        }
        m_lastUploadError = tr("Upload cancelled");
        endUploadSession(UploadOutcome::Cancelled, m_lastUploadError);
        setUploadState(UploadState::Error);
    }
    settlePendingPlotStartOnCancel(pending);
}

void JNetworkManager::resetUploadState()
{
    endUploadSession(UploadOutcome::Cancelled, tr("The upload was closed out before it finished."));
    m_uploadSucceeded = false;
    m_lastUploadError.clear();
    m_wifiUpload->clearRefusal();
    m_autoUploadRequested = false;
    disarmAutoPlot();
    m_uploadSdRelName.clear();
    Q_EMIT uploadSdRelNameChanged();
    abortUploadReply();
    abandonUploadAdmission();
    m_fileTransferInProgress = false;
    stopVerification();
    setUploadPercent(-1);
    m_controllerFiles->setLastUploadFileName(QString());
    setUploadState(UploadState::Idle);
    Q_EMIT uploadErrorChanged();
    Q_EMIT autoUploadRequestedChanged(false);
    m_provisioning->removeTempSetupFile();
}

void JNetworkManager::resetAndRetryUpload()
{
    if (plotterBusy())
        requestRestartConsent(RestartKind::UploadRetry);
    else
        executeMachineRestart(RestartKind::UploadRetry);
}

void JNetworkManager::doResetAndRetryUpload()
{
    setUploadState(UploadState::Resetting);
    if (m_fileTransferInProgress) {
        // The retry replaces the cancel's own ending (state Completing, USB
        // close): the sender's signals are cut before it cancels.
        m_transfer->cancelUnheard();
        m_fileTransferInProgress = false;
    }
    setLastUploadError(QString());
    if (!m_serialOpen) {
        closePortForRetry();
        return;
    }
    armUsbBootQuiet("reset and retry");
    m_usbChannel.pulseReset([this] { closePortForRetry(); });
}

void JNetworkManager::closePortForRetry()
{
    dropUsbLinkWiring();
    m_usbQueue->cancelAll(QStringLiteral("USB reset and retry"));
    dropPartialUsbLine();
    m_usbChannel.close();
    m_serialOpen = false;
    clearUsbBootQuiet("port closed for reset and retry");
    setMachineStat(MachineState::Unknown);
    Q_EMIT serialStatusChanged(false);
    QTimer::singleShot(m_tuning.resetRetryReopenMs, this, &JNetworkManager::initSerialConnection);
}
