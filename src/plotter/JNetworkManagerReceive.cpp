// The link's receive path members: ReceivePath reads what comes in, the link
// answers its questions, takes its reactions and relays its signals as its own.
#include <QTimer>

#include <utility>

#include "plotter/ConnectionErrorReport.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/MachineControl.h"
#include "plotter/PlotStarter.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"

using rvsvg::MachineState;

class JNetworkManager::ReceiveLink final : public rvsvg::ReceivePath::Link
{
public:
    explicit ReceiveLink(JNetworkManager &manager)
        : m(manager)
    { }

    qint64 nowMs() const override { return m.nowMs(); }
    QString redact(const QString &text) const override { return m.redact(text); }
    void trace(const QString &category, const QString &event, const QVariantMap &fields) override
    {
        m.trace(category, event, fields);
    }
    MachineState parseMachineState(const QString &text) const override
    {
        return JNetworkManager::parseMachineState(text);
    }
    QString machineStateWord(MachineState state) const override
    {
        return JNetworkManager::machineStateWord(state);
    }

    void noteUsbInbound() override { m.m_usb->noteInbound(); }
    bool usbOpen() const override { return m.m_connection->serialOpen(); }
    bool usbQueryHeld() const override { return m.m_usb->isQueryHeld(); }
    bool usbBootQuiet() const override { return m.m_usb->bootQuiet(); }
    void armUsbBootQuiet(const char *reason) override { m.m_usb->armBootQuiet(reason); }
    void clearUsbBootQuiet(const char *reason) override { m.m_usb->clearBootQuiet(reason); }
    void writeUsbStatusQuery() override { m.m_usbChannel.writeBinary(QByteArrayLiteral("?\n")); }
    void writeUsbPastBusyGate(const QStringList &lines) override
    {
        const bool bypass = std::exchange(m.m_sendGateBypass, true);
        for (const QString &line : lines)
            m.m_usbChannel.write(line);
        m.m_sendGateBypass = bypass;
    }
    void sendUsbPastBusyGate(const QString &command, int commandType) override
    {
        const bool bypass = std::exchange(m.m_sendGateBypass, true);
        m.sendUsbCommand(command, commandType);
        m.m_sendGateBypass = bypass;
    }
    void usbReplyLine(const QByteArray &reply) override
    {
        if (m.m_usbQueue)
            m.m_usbQueue->handleUsbReplyLine(reply);
    }

    bool expectingReboot() const override { return m.m_machinePollA.isActive(); }
    void startRebootPoll() override { m.m_machinePollA.start(m.m_tuning.expectedRebootPollMs); }

    void firmwareVersionSeen(const QString &version, rvsvg::LinkTransport transport) override
    {
        m.m_firmware->reported(version, transport);
    }
    void reportConnectionError(int code, const QString &detail) override
    {
        m.reportConnectionError(code, detail, QStringLiteral("firmware"));
    }
    void clearConnectionErrorsOf(rvsvg::LinkTransport transport) override
    {
        m.m_errors->clearOfTransport(transportText(Transport(transport)));
    }
    void firmwareUploadEnded() override { m.onFirmwareUploadEnd(); }
    void firmwareUploadRefused(bool noSpace, const QString &value) override
    {
        m.onFirmwareUploadRefusal(noSpace, value);
    }
    bool verifyAwaitsFirstReply() const override { return m.m_verifier->isDeferred(); }
    void startDeferredVerify() override { m.startDeferredVerify(); }
    void offerLineToHomingWatch(const QByteArray &line, rvsvg::LinkTransport transport) override
    {
        m.m_machineControl->offerLineToHomingWatch(line, transport);
    }

    rvsvg::PlotStarter &plotStarter() override { return *m.m_plotStarter; }
    void settlePlotStarted() override
    {
        m.m_plotStarter->settlePlotStart(int(rvsvg::PlotStartOutcome::Started), QString(), false);
    }
    void cardJobStopped() override
    {
        // A stopped job ends a wish to plot, except the one for the file now being uploaded.
        if (m.uploadState() != UploadState::Uploading && m.uploadState() != UploadState::Completing)
            m.setAutoTriggerPlotRequested(false);
    }
    void cardJobEnded() override
    {
        m.m_cardFiles->relistAfterSdJob();
        if (m.uploadState() == UploadState::Completing && !m.m_fileTransferInProgress)
            m.setUploadState(UploadState::Idle);
    }
    void busyStateReported() override
    {
        // The plot has visibly started: the listing hold-off is over.
        m.m_cardFiles->dropRefreshHold();
    }
    void machineLeftIdle() override
    {
        if (m.uploadState() == UploadState::Connecting) {
            m.m_uploadStatus->setLastError(m.uploadBlockedReason());
            m.setUploadState(UploadState::WaitingForMachine);
        }
    }
    void machineBecameIdle() override
    {
        if (m.m_connection->serialOpen())
            QTimer::singleShot(50, &m, &JNetworkManager::checkHomed);
        else
            m.checkHomed();
        const bool waiting = m.uploadState() == UploadState::WaitingForMachine;
        const bool resumable = waiting || m.uploadState() == UploadState::Connecting
            || m.uploadState() == UploadState::Resetting;
        if (resumable && !m.m_fileTransferInProgress && !m.m_uploadFile.isEmpty()
            && (m.m_uploadStatus->autoUploadRequested() || waiting))
            QTimer::singleShot(m.m_tuning.retriggerDelayMs, &m, &JNetworkManager::retriggerUpload);
        m.checkAutoPlot();
    }
    void machineStillIdle() override { m.checkAutoPlot(); }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildReceivePath()
{
    m_receive = std::make_unique<rvsvg::ReceivePath>(std::make_unique<ReceiveLink>(*this), m_tuning);
    const rvsvg::ReceivePath *receive = m_receive.get();
    connect(receive, &rvsvg::ReceivePath::machineStateChanged, this, [this](MachineState state) {
        Q_EMIT machineStatChanged(machineStateDisplayText(state));
        Q_EMIT canStartPlotChanged();
        Q_EMIT canRefreshChanged();
    });
    connect(receive, &rvsvg::ReceivePath::freshStatusReport, this, [this](MachineState state, int transport) {
        Q_EMIT freshStatusReportReceived(machineStateWord(state), Transport(transport));
    });
    connect(receive, &rvsvg::ReceivePath::mPosUpdated, this, &JNetworkManager::mPosUpdated);
    connect(receive, &rvsvg::ReceivePath::currentSdFileChanged, this, &JNetworkManager::currentSdFileChanged);
    connect(receive, &rvsvg::ReceivePath::plotProgressDisplayChanged, this,
        &JNetworkManager::plotProgressDisplayChanged);
    connect(receive, &rvsvg::ReceivePath::drawProgressChanged, this, &JNetworkManager::drawProgressChanged);
    connect(receive, &rvsvg::ReceivePath::plotStarted, this, &JNetworkManager::plotStarted);
    connect(receive, &rvsvg::ReceivePath::plotEnded, this, &JNetworkManager::plotEnded);
    connect(receive, &rvsvg::ReceivePath::plotSucceeded, this, &JNetworkManager::plotSucceeded);
    connect(receive, &rvsvg::ReceivePath::pauseInstructionChanged, this,
        &JNetworkManager::pauseInstructionChanged);
    connect(receive, &rvsvg::ReceivePath::homedChanged, this, &JNetworkManager::homedChanged);
}

QString JNetworkManager::sdFileTypeTag(const QString &path)
{
    return rvsvg::ReceivePath::sdFileTypeTag(path);
}

rvsvg::ReceivePath &JNetworkManager::receivePath() const
{
    return *m_receive;
}

MachineState JNetworkManager::machineState() const
{
    return m_receive->machineState();
}

QString JNetworkManager::lastStatusSdField() const
{
    return m_receive->lastStatusSdField();
}

QString JNetworkManager::currentSdFile() const
{
    return m_receive->currentSdFile();
}

float JNetworkManager::drawProgress() const
{
    return m_receive->drawProgress();
}

void JNetworkManager::setDrawProgress(float progress)
{
    m_receive->setDrawProgress(progress);
}

QString JNetworkManager::plotProgressText() const
{
    return m_receive->plotProgressText();
}

bool JNetworkManager::drawProgressIndeterminate() const
{
    return m_receive->drawProgressIndeterminate();
}

QString JNetworkManager::pauseInstruction() const
{
    return m_receive->pauseInstruction();
}

bool JNetworkManager::homed() const
{
    return m_receive->homed();
}
