// The link's receive path members: ReceivePath reads what comes in, the link
// answers its questions, takes its reactions and relays its signals as its own.
#include <QTimer>

#include <utility>

#include "plotter/ConnectionErrorReport.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/MachineControl.h"
#include "plotter/PlotStarter.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"

namespace rv::plotter {

class JNetworkManager::Private::ReceiveLink final : public ReceivePath::Link
{
public:
    explicit ReceiveLink(JNetworkManager &manager)
        : m(manager)
    { }

    qint64 nowMs() const override { return m.nowMs(); }
    QString redact(const QString &text) const override { return m.d->diagnostics.redact(text); }
    void trace(const QString &category, const QString &event, const QVariantMap &fields) override
    {
        m.d->diagnostics.trace(category, event, fields);
    }
    MachineState parseMachineState(const QString &text) const override
    {
        return JNetworkManager::parseMachineState(text);
    }
    QString machineStateWord(MachineState state) const override
    {
        return JNetworkManager::machineStateWord(state);
    }

    void noteUsbInbound() override { m.d->usb->noteInbound(); }
    bool usbOpen() const override { return m.d->connection->serialOpen(); }
    bool usbQueryHeld() const override { return m.d->usb->isQueryHeld(); }
    bool usbBootQuiet() const override { return m.d->usb->bootQuiet(); }
    void armUsbBootQuiet(const char *reason) override { m.d->usb->armBootQuiet(reason); }
    void clearUsbBootQuiet(const char *reason) override { m.d->usb->clearBootQuiet(reason); }
    void writeUsbStatusQuery() override { m.d->usbChannel.writeBinary(QByteArrayLiteral("?\n")); }
    void writeUsbPastBusyGate(const QStringList &lines) override
    {
        const bool bypass = std::exchange(m.d->sendGateBypass, true);
        for (const QString &line : lines)
            m.d->usbChannel.write(line);
        m.d->sendGateBypass = bypass;
    }
    void sendUsbPastBusyGate(const QString &command, int commandType) override
    {
        const bool bypass = std::exchange(m.d->sendGateBypass, true);
        m.sendUsbCommand(command, commandType);
        m.d->sendGateBypass = bypass;
    }
    void usbReplyLine(const QByteArray &reply) override
    {
        if (m.d->usbQueue)
            m.d->usbQueue->handleUsbReplyLine(reply);
    }

    bool expectingReboot() const override { return m.d->machinePollA.isActive(); }
    void startRebootPoll() override { m.d->machinePollA.start(m.d->tuning.expectedRebootPollMs); }

    void firmwareVersionSeen(const QString &version, LinkTransport transport) override
    {
        m.d->firmware->reported(version, transport);
    }
    void reportConnectionError(int code, const QString &detail) override
    {
        m.reportConnectionError(code, detail, QStringLiteral("firmware"));
    }
    void clearConnectionErrorsOf(LinkTransport transport) override
    {
        m.d->errors->clearOfTransport(transportText(Transport(transport)));
    }
    void firmwareUploadEnded() override { m.d->onFirmwareUploadEnd(); }
    void firmwareUploadRefused(bool noSpace, const QString &value) override
    {
        m.d->onFirmwareUploadRefusal(noSpace, value);
    }
    bool verifyAwaitsFirstReply() const override { return m.d->verifier->isDeferred(); }
    void startDeferredVerify() override { m.startDeferredVerify(); }
    void offerLineToHomingWatch(const QByteArray &line, LinkTransport transport) override
    {
        m.d->machineControl->offerLineToHomingWatch(line, transport);
    }

    PlotStarter &plotStarter() override { return *m.d->plotStarter; }
    void settlePlotStarted() override
    {
        m.d->plotStarter->settlePlotStart(int(PlotStartOutcome::Started), QString(), false);
    }
    void cardJobStopped() override
    {
        // A stopped job ends a wish to plot, except the one for the file now being uploaded.
        if (m.uploadState() != UploadState::Uploading && m.uploadState() != UploadState::Completing)
            m.setAutoTriggerPlotRequested(false);
    }
    void cardJobEnded() override
    {
        m.d->cardFiles->relistAfterSdJob();
        if (m.uploadState() == UploadState::Completing && !m.d->connection->transferInProgress())
            m.d->setUploadState(UploadState::Idle);
    }
    void busyStateReported() override
    {
        // The plot has visibly started: the listing hold-off is over.
        m.d->cardFiles->dropRefreshHold();
    }
    void machineLeftIdle() override
    {
        if (m.uploadState() == UploadState::Connecting) {
            m.d->uploadStatus.setLastError(m.uploadBlockedReason());
            m.d->setUploadState(UploadState::WaitingForMachine);
        }
    }
    void machineBecameIdle() override
    {
        if (m.d->connection->serialOpen())
            QTimer::singleShot(50, &m, &JNetworkManager::checkHomed);
        else
            m.checkHomed();
        const bool waiting = m.uploadState() == UploadState::WaitingForMachine;
        const bool resumable = waiting || m.uploadState() == UploadState::Connecting
            || m.uploadState() == UploadState::Resetting;
        if (resumable && !m.d->connection->transferInProgress() && !m.d->uploadFile.isEmpty()
            && (m.d->uploadStatus.autoUploadRequested() || waiting))
            QTimer::singleShot(m.d->tuning.retriggerDelayMs, &m, &JNetworkManager::retriggerUpload);
        m.d->checkAutoPlot();
    }
    void machineStillIdle() override { m.d->checkAutoPlot(); }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildReceivePath()
{
    d->receive = std::make_unique<ReceivePath>(std::make_unique<Private::ReceiveLink>(*this), d->tuning);
    const ReceivePath *receive = d->receive.get();
    connect(receive, &ReceivePath::machineStateChanged, this, [this](MachineState state) {
        Q_EMIT machineStatChanged(machineStateDisplayText(state));
        Q_EMIT canStartPlotChanged();
        Q_EMIT canRefreshChanged();
    });
    connect(receive, &ReceivePath::freshStatusReport, this, [this](MachineState state, int transport) {
        Q_EMIT freshStatusReportReceived(machineStateWord(state), Transport(transport));
    });
    connect(receive, &ReceivePath::mPosUpdated, this, &JNetworkManager::mPosUpdated);
    connect(receive, &ReceivePath::currentSdFileChanged, this, &JNetworkManager::currentSdFileChanged);
    connect(receive, &ReceivePath::plotProgressDisplayChanged, this,
        &JNetworkManager::plotProgressDisplayChanged);
    connect(receive, &ReceivePath::drawProgressChanged, this, &JNetworkManager::drawProgressChanged);
    connect(receive, &ReceivePath::plotStarted, this, &JNetworkManager::plotStarted);
    connect(receive, &ReceivePath::plotEnded, this, &JNetworkManager::plotEnded);
    connect(receive, &ReceivePath::plotSucceeded, this, &JNetworkManager::plotSucceeded);
    connect(receive, &ReceivePath::pauseInstructionChanged, this, &JNetworkManager::pauseInstructionChanged);
    connect(receive, &ReceivePath::homedChanged, this, &JNetworkManager::homedChanged);
}

QString JNetworkManager::sdFileTypeTag(const QString &path)
{
    return ReceivePath::sdFileTypeTag(path);
}

ReceivePath &JNetworkManager::receivePath() const
{
    return *d->receive;
}

MachineState JNetworkManager::machineState() const
{
    return d->receive->machineState();
}

QString JNetworkManager::lastStatusSdField() const
{
    return d->receive->lastStatusSdField();
}

QString JNetworkManager::currentSdFile() const
{
    return d->receive->currentSdFile();
}

float JNetworkManager::drawProgress() const
{
    return d->receive->drawProgress();
}

void JNetworkManager::setDrawProgress(float progress)
{
    d->receive->setDrawProgress(progress);
}

QString JNetworkManager::plotProgressText() const
{
    return d->receive->plotProgressText();
}

bool JNetworkManager::drawProgressIndeterminate() const
{
    return d->receive->drawProgressIndeterminate();
}

QString JNetworkManager::pauseInstruction() const
{
    return d->receive->pauseInstruction();
}

bool JNetworkManager::homed() const
{
    return d->receive->homed();
}

}  // namespace rv::plotter
