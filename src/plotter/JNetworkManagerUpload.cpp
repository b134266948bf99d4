#include <QFileInfo>
#include <QMetaEnum>
#include <QTimer>

#include "plotter/ConnectionState.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/JNetworkManager.h"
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
    quint64 connectionGeneration() const override { return m.m_connection->generation(); }
    QList<rvsvg::SdReservation> sdReservations(const QUuid &jobId) const override
    {
        return m.sdReservations(jobId);
    }
    bool usbOpen() const override { return m.m_connection->serialOpen(); }
    int resolvedTransport() const override
    {
        return m.m_uploadTransportResolver ? m.m_uploadTransportResolver() : -1;
    }
    bool uploadIdle() const override
    {
        return !m.m_fileTransferInProgress && !m.m_verifier->isVerifying() && !m.m_verifier->isDeferred()
            && !m.m_wifiUpload->isPosting() && !m.m_wifiUpload->isWaitingForAdmission()
            && (m.uploadState() == UploadState::Idle || m.uploadState() == UploadState::Error);
    }
    QString uploadActivityText() const override
    {
        return QStringLiteral("uploadState= %1 transfer= %2 admission= false verify= %3 reply= false")
            .arg(enumKey(m.uploadState()),
                m.m_fileTransferInProgress ? QStringLiteral("true") : QStringLiteral("false"),
                m.m_verifier->isVerifying() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    bool uploadSucceeded() const override { return m.m_uploadStatus->succeeded(); }
    rvsvg::SdOperationOwner &sdOperationOwner() override { return m.m_sdOperationOwner; }
    QString lastUploadError() const override { return m.m_uploadStatus->lastError(); }
    quint64 pendingPlotAttemptId() const override { return m.m_plotStarter->attempt().attemptId; }

    void adoptRequest(const UploadRequest &request) override
    {
        const QString file = rvsvg::localUploadPath(request.sourcePath);
        if (file != m.m_uploadFile) {
            m.m_uploadFile = file;
            Q_EMIT m.uploadVerifySkippedForSizeChanged();
        }
        m.m_uploadStatus->setTargetRelDir(request.destRelDir);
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
    void replayDeferredChannelLoss() override { m.m_wifiChannel->replayDeferredLoss(); }

private:
    JNetworkManager &m;
};

std::unique_ptr<rvsvg::UploadSessions> JNetworkManager::makeUploadSessions()
{
    return std::make_unique<rvsvg::UploadSessions>(std::make_unique<UploadSessionsLink>(*this));
}

static_assert(int(JNetworkManager::UploadState::Verifying) == int(rvsvg::UploadStatus::State::Verifying));
static_assert(int(JNetworkManager::UploadState::Resetting) == int(rvsvg::UploadStatus::State::Resetting));

// What a change of the upload's state sets off on the link, and its signals.
class JNetworkManager::UploadStatusLink final : public rvsvg::UploadStatus::Link
{
public:
    explicit UploadStatusLink(JNetworkManager &manager)
        : m(manager)
    { }

    void stateWritten(rvsvg::UploadStatus::State state) override
    {
        Q_EMIT m.canStartPlotChanged();
        m.m_sessions->uploadStateEntered(sessionEntry(UploadState(int(state))));
    }
    void stateLeaving(rvsvg::UploadStatus::State from, rvsvg::UploadStatus::State to) override
    {
        const UploadState state = UploadState(int(to));
        m.trace(QStringLiteral("Upload"), QStringLiteral("uploadState"),
            {{QStringLiteral("from"), enumKey(UploadState(int(from)))},
                {QStringLiteral("to"), enumKey(state)}});
        switch (state) {
        case UploadState::Connecting:
            m.m_usbDetectionTimeoutTimer.start(m.m_tuning.usbConnectTimeoutMs);
            if (!m.m_usbStatusPollTimer.isActive())
                m.m_usbStatusPollTimer.start(m.m_tuning.usbStatusPollMs);
            break;
        case UploadState::WaitingForMachine:
            m.m_usbDetectionTimeoutTimer.stop();
            break;
        case UploadState::Error:
            m.m_usbDetectionTimeoutTimer.stop();
            m.m_usbStatusPollTimer.stop();
            m.disarmAutoPlot();
            break;
        default:
            m.m_usbDetectionTimeoutTimer.stop();
            m.m_usbStatusPollTimer.stop();
            break;
        }
    }
    void stateChanged() override
    {
        Q_EMIT m.uploadStateChanged();
        m.m_wifiChannel->replayDeferredLoss();
    }
    void errorChanged() override { Q_EMIT m.uploadErrorChanged(); }
    void errorRaised(const QString &message) override { Q_EMIT m.uploadError(message); }
    void completed(bool result) override { Q_EMIT m.uploadCompleted(result); }
    void percentChanged(float percent) override { Q_EMIT m.uploadPercentChanged(percent); }
    void sdRelNameChanged() override { Q_EMIT m.uploadSdRelNameChanged(); }
    void autoUploadRequestedChanged(bool requested) override
    {
        Q_EMIT m.autoUploadRequestedChanged(requested);
    }

private:
    JNetworkManager &m;
};

std::unique_ptr<rvsvg::UploadStatus> JNetworkManager::makeUploadStatus()
{
    return std::make_unique<rvsvg::UploadStatus>(std::make_unique<UploadStatusLink>(*this));
}

JNetworkManager::UploadState JNetworkManager::uploadState() const
{
    return UploadState(int(m_uploadStatus->state()));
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
    return m_uploadStatus->succeeded();
}

bool JNetworkManager::uploadUnverified() const
{
    return !m_uploadStatus->unverifiedReason().isEmpty();
}

QString JNetworkManager::lastUploadError() const
{
    return m_uploadStatus->lastError();
}

float JNetworkManager::uploadPercent() const
{
    return m_uploadStatus->percent();
}

QString JNetworkManager::uploadSdRelName() const
{
    return m_uploadStatus->sdRelName();
}

bool JNetworkManager::autoUploadRequested() const
{
    return m_uploadStatus->autoUploadRequested();
}

rvsvg::UploadSessions &JNetworkManager::uploadSessions() const
{
    return *m_sessions;
}

rvsvg::UploadStatus &JNetworkManager::uploadStatus() const
{
    return *m_uploadStatus;
}

quint64 JNetworkManager::uploadSessionId() const
{
    return m_sessions->currentId();
}

bool JNetworkManager::uploadSessionIsWifi() const
{
    return !m_sessions->lastWasUsb();
}

QString JNetworkManager::uploadStateMessage() const
{
    return m_uploadStatus->stateMessage();
}

bool JNetworkManager::uploadActive() const
{
    return m_uploadStatus->active();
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
    return m_uploadStatus->sdRelName().isEmpty() ? QFileInfo(m_uploadFile).fileName()
                                                 : m_uploadStatus->sdRelName();
}

void JNetworkManager::setAutoUploadRequested(bool requested)
{
    m_uploadStatus->setAutoUploadRequested(requested);
}

bool JNetworkManager::autoTriggerPlotRequested() const
{
    return m_sessions->autoPlotRequested();
}

void JNetworkManager::setAutoTriggerPlotRequested(bool requested)
{
    m_sessions->setAutoPlotRequested(requested);
}

void JNetworkManager::setUploadPercent(float percent)
{
    m_uploadStatus->setPercent(percent);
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

void JNetworkManager::dispatchUploadSession()
{
    const rvsvg::UploadSessions::Session *session = m_sessions->current();
    if (!session)
        return;
    const bool usb = session->usb;
    if ((!usb || m_connection->serialOpen()) && machineState() != MachineState::Idle) {
        m_uploadStatus->setLastError(uploadBlockedReason());
        m_uploadStatus->setSucceeded(false);
        const bool unknown = machineState() == MachineState::Unknown;
        setUploadState(unknown ? UploadState::WaitingForMachine : UploadState::Error);
        if (usb)
            Q_EMIT uploadError(m_uploadStatus->lastError());
        if (usb || !unknown) {
            Q_EMIT uploadErrorChanged();
            Q_EMIT uploadCompleted(false);
        }
        return;
    }
    if (usb && !m_connection->serialOpen()) {
        // Nothing would be written and nothing would ever end the session.
        qCWarning(logNetworking).noquote()
            << "testUploadFile: USB upload dispatched with the port closed -- failing the session";
        m_uploadStatus->fail(tr("USB connection lost"), true);
        return;
    }
    QByteArray hex;
    if (!rvsvg::UploadPreflight::sha256HexOfFile(m_uploadFile, hex)) {
        if (usb) {
            qCWarning(logNetworking).noquote()
                << "testUploadFile: cannot read upload source for SHA-256, failing closed";
            m_uploadStatus->fail(tr("Upload source file unreadable"), true);
        } else {
            m_uploadStatus->fail(tr("Could not read the file to upload."), false);
        }
        return;
    }
    m_verifier->setSource(hex, QFileInfo(m_uploadFile).size());
    if (!usb) {
        startWifiTransfer(m_uploadFile, session->destRelPath);
        return;
    }
    const QString destRelPath = session->destRelPath;
    m_uploadStatus->setSdRelName(destRelPath, true);
    const QString command = QStringLiteral("$Xmodem/Receive=/sd/") + destRelPath + QLatin1Char('\n');
    setUploadPercent(0);
    m_uploadStatus->announceLastError(QString());
    sendUsbCommand(command, UsbTransferStart);
}

void JNetworkManager::setUploadState(UploadState state)
{
    m_uploadStatus->setState(rvsvg::UploadStatus::State(int(state)));
}

void JNetworkManager::endUploadSession(UploadOutcome outcome, const QString &reason)
{
    m_sessions->end(rvsvg::UploadSessions::Outcome(int(outcome)), reason);
}

void JNetworkManager::disarmAutoPlot()
{
    setAutoTriggerPlotRequested(false);
    m_uploadStatus->setSdRelName(QString(), false);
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
    request.destRelDir = m_uploadStatus->targetRelDir();
    request.autoPlot = autoTriggerPlotRequested();
    requestUpload(request);
}

void JNetworkManager::failUploadOnLinkLoss(const QString &reason)
{
    if (m_fileTransferInProgress || uploadState() == UploadState::Idle || uploadState() == UploadState::Error)
        return;
    if (uploadState() == UploadState::Verifying) {
        m_verifier->stop();
        finishVerifyUnverified(QStringLiteral("link lost during verify"), false);
        return;
    }
    abandonUploadAdmission();
    m_uploadStatus->setLastError(reason);
    m_uploadStatus->setSucceeded(false);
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
            << enumKey(*m_sessions->phase()) << "-- nothing is on the wire for it yet";
        m_uploadStatus->setLastError(tr("Upload cancelled"));
        endUploadSession(UploadOutcome::Cancelled, m_uploadStatus->lastError());
    } else if (m_connection->serialOpen() && m_fileTransferInProgress) {
        cancelUSBUpload();
    } else if (m_wifiUpload->isPosting() || m_wifiUpload->isWaitingForAdmission()) {
        cancelWifiUpload();
    } else if (uploadState() == UploadState::Connecting || uploadState() == UploadState::WaitingForMachine
        || uploadState() == UploadState::Scanning) {
        m_uploadStatus->setLastError(tr("Upload cancelled"));
        setAutoUploadRequested(false);
        endUploadSession(UploadOutcome::Cancelled, m_uploadStatus->lastError());
        setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
    } else if (uploadState() == UploadState::Verifying || uploadState() == UploadState::Completing) {
        if (uploadState() == UploadState::Verifying) {
            m_verifier->stop();
            m_usbQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
            m_httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
        }
        m_uploadStatus->setLastError(tr("Upload cancelled"));
        endUploadSession(UploadOutcome::Cancelled, m_uploadStatus->lastError());
        setUploadState(UploadState::Error);
    }
    settlePendingPlotStartOnCancel(pending);
}

void JNetworkManager::resetUploadState()
{
    endUploadSession(UploadOutcome::Cancelled, tr("The upload was closed out before it finished."));
    m_uploadStatus->setSucceeded(false);
    m_uploadStatus->setLastError(QString());
    m_wifiUpload->clearRefusal();
    m_uploadStatus->setAutoUploadRequested(false, false);
    disarmAutoPlot();
    m_uploadStatus->setSdRelName(QString(), false);
    Q_EMIT uploadSdRelNameChanged();
    m_wifiUpload->abortReply();
    abandonUploadAdmission();
    m_fileTransferInProgress = false;
    m_verifier->stop();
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
        m_machineControl->requestRestartConsent(int(RestartKind::UploadRetry));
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
    m_uploadStatus->announceLastError(QString());
    if (!m_connection->serialOpen()) {
        closePortForRetry();
        return;
    }
    m_usb->armBootQuiet("reset and retry");
    m_usbChannel.pulseReset([this] { closePortForRetry(); });
}

void JNetworkManager::closePortForRetry()
{
    dropUsbLinkWiring();
    m_usbQueue->cancelAll(QStringLiteral("USB reset and retry"));
    m_receive->dropPartialUsbLine();
    m_usbChannel.close();
    m_connection->noteSerialClosed();
    m_usb->clearBootQuiet("port closed for reset and retry");
    m_receive->setMachineState(MachineState::Unknown);
    m_connection->announceSerialClosed();
    QTimer::singleShot(m_tuning.resetRetryReopenMs, this, &JNetworkManager::initSerialConnection);
}
