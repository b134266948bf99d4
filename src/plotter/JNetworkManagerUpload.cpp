#include <QFileInfo>
#include <QMetaEnum>
#include <QTimer>

#include "plotter/ControllerFileUpload.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/UploadPreflight.h"
#include "plotter/UploadSessions.h"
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

rvsvg::UploadSessions::Entered sessionEntry(JNetworkManager::UploadState state)
{
    using Entered = rvsvg::UploadSessions::Entered;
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

static_assert(int(JNetworkManager::UploadSessionPhase::AwaitingAutoPlot)
    == int(rvsvg::UploadSessions::Phase::AwaitingAutoPlot));
static_assert(int(JNetworkManager::UploadOutcome::Declined) == int(rvsvg::UploadSessions::Outcome::Declined));

// What the upload sessions ask of the link.
class JNetworkManager::UploadSessionsLink final : public rvsvg::UploadSessions::Link
{
public:
    explicit UploadSessionsLink(JNetworkManager &manager)
        : m(manager)
    { }

    const rvsvg::LinkTuning &tuning() const override { return m.m_tuning; }
    quint64 connectionGeneration() const override { return m.m_connectionGeneration; }
    QList<rvsvg::SdReservation> sdReservations(const QUuid &jobId) const override
    {
        return m.sdReservations(jobId);
    }
    bool usbOpen() const override { return m.m_serialOpen; }
    int resolvedTransport() const override
    {
        return m.m_uploadTransportResolver ? m.m_uploadTransportResolver() : -1;
    }
    bool uploadIdle() const override
    {
        return !m.m_fileTransferInProgress && !m.m_verifier->isVerifying() && !m.m_verifier->isDeferred()
            && !m.m_wifiUpload->isPosting() && !m.m_wifiUpload->isWaitingForAdmission()
            && (m.m_uploadState == UploadState::Idle || m.m_uploadState == UploadState::Error);
    }
    QString uploadActivityText() const override
    {
        return QStringLiteral("uploadState= %1 transfer= %2 admission= false verify= %3 reply= false")
            .arg(enumKey(m.m_uploadState),
                m.m_fileTransferInProgress ? QStringLiteral("true") : QStringLiteral("false"),
                m.m_verifier->isVerifying() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    bool uploadSucceeded() const override { return m.m_uploadSucceeded; }
    rvsvg::SdOperationOwner &sdOperationOwner() override { return m.m_sdOperationOwner; }
    QString lastUploadError() const override { return m.m_lastUploadError; }
    quint64 pendingPlotAttemptId() const override { return m.m_plotStarter->attempt().attemptId; }

    void adoptRequest(const UploadRequest &request) override
    {
        const QString file = rvsvg::localUploadPath(request.sourcePath);
        if (file != m.m_uploadFile) {
            m.m_uploadFile = file;
            Q_EMIT m.uploadVerifySkippedForSizeChanged();
        }
        m.m_uploadTargetRelDir = request.destRelDir;
    }
    void dropAutoUploadRequest() override { m.setAutoUploadRequested(false); }
    void dispatch() override { m.dispatchUploadSession(); }
    void request(const UploadRequest &request) override { m.requestUpload(request); }
    void retryLastFile() override { m.testUploadFile(); }
    void cancelActiveOperation() override { m.cancelActiveOperation(); }
    void settlePendingPlotStartOnCancel(quint64 attemptId) override
    {
        m.settlePendingPlotStartOnCancel(attemptId);
    }
    void autoPlotKickDue() override { m.onAutoPlotKickFire(); }
    void autoPlotRequestedChanged(bool requested) override
    {
        Q_EMIT m.autoTriggerPlotRequestedChanged(requested);
    }
    void sessionStarted(quint64 id) override
    {
        Q_EMIT m.uploadSessionIdChanged();
        Q_EMIT m.uploadSessionStarted(id);
    }
    void requestRefused(quint64 id, const QString &reason) override
    {
        Q_EMIT m.uploadRequestRefused(id, reason);
    }
    void consentRequired(quint64 id, const QString &destRelPath, bool listingTrustworthy) override
    {
        Q_EMIT m.uploadOverwriteConfirmationRequired(id, destRelPath, listingTrustworthy);
    }
    void consentDismissed(quint64 id) override { Q_EMIT m.uploadConfirmationDismissed(id); }
    void sessionFinished(quint64 id, int outcome, const QString &reason) override
    {
        Q_EMIT m.uploadSessionIdChanged();
        Q_EMIT m.uploadSessionFinished(id, outcome, reason);
    }
    void replayDeferredChannelLoss() override { m.replayDeferredChannelLoss(); }

private:
    JNetworkManager &m;
};

std::unique_ptr<rvsvg::UploadSessions> JNetworkManager::makeUploadSessions()
{
    return std::make_unique<rvsvg::UploadSessions>(std::make_unique<UploadSessionsLink>(*this));
}

void JNetworkManager::bumpConnectionGeneration()
{
    ++m_connectionGeneration;
    m_sessions->invalidateConsent(tr("The connection to the plotter changed, so the file was not replaced."));
}

std::optional<JNetworkManager::UploadSessionPhase> JNetworkManager::uploadSessionPhase() const
{
    const std::optional<rvsvg::UploadSessions::Phase> phase = m_sessions->phase();
    if (!phase)
        return std::nullopt;
    return UploadSessionPhase(int(*phase));
}

quint64 JNetworkManager::uploadSessionId() const
{
    return m_sessions->currentId();
}

bool JNetworkManager::uploadSessionIsWifi() const
{
    return !m_sessions->lastWasUsb();
}

bool JNetworkManager::lastUploadReplacedExisting() const
{
    return m_sessions->lastReplacedExisting();
}

bool JNetworkManager::lastUploadOverwriteUnchecked() const
{
    return m_sessions->lastOverwriteUnchecked();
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

bool JNetworkManager::autoTriggerPlotRequested() const
{
    return m_sessions->autoPlotRequested();
}

void JNetworkManager::setAutoTriggerPlotRequested(bool requested)
{
    m_sessions->setAutoPlotRequested(requested);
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

quint64 JNetworkManager::requestUpload(UploadRequest request)
{
    return m_sessions->request(std::move(request));
}

void JNetworkManager::confirmUploadOverwrite(quint64 id)
{
    m_sessions->confirmOverwrite(id);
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
    const rvsvg::UploadSessions::Session *session = m_sessions->current();
    if (!session)
        return;
    const bool usb = session->usb;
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
        startWifiTransfer(m_uploadFile, session->destRelPath);
        return;
    }
    const QString destRelPath = session->destRelPath;
    setUploadSdRelName(destRelPath, true);
    const QString command = QStringLiteral("$Xmodem/Receive=/sd/") + destRelPath + QLatin1Char('\n');
    setUploadPercent(0);
    setLastUploadError(QString());
    sendUsbCommand(command, UsbTransferStart);
}

bool JNetworkManager::takeUploadSdGate(QString *whyNot)
{
    return m_sessions->takeSdGate(whyNot);
}

void JNetworkManager::setUploadState(UploadState state)
{
    Q_EMIT canStartPlotChanged();
    m_sessions->uploadStateEntered(sessionEntry(state));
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
    m_sessions->end(rvsvg::UploadSessions::Outcome(int(outcome)), reason);
}

void JNetworkManager::disarmAutoPlot()
{
    setAutoTriggerPlotRequested(false);
    m_uploadSdRelName.clear();
    m_sessions->stopAutoPlotKick();
    m_transfer->stopPoll();
}

void JNetworkManager::retriggerUpload()
{
    m_sessions->retrigger();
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
    request.autoPlot = autoTriggerPlotRequested();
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
    m_sessions->cancel(id);
}

void JNetworkManager::cancelActiveOperation()
{
    const quint64 pending = m_plotStarter->attempt().attemptId;
    if (m_sessions->beforeDispatch()) {
        qCInfo(logNetworking).noquote()
            << "cancelActiveOperation: retiring upload session" << m_sessions->currentId() << "in phase"
            << enumKey(*uploadSessionPhase()) << "-- nothing is on the wire for it yet";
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
