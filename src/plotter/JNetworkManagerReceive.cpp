// The link's receive path members: ReceivePath reads what comes in, the link
// takes its reactions and relays its signals as its own.
#include <QTimer>

#include "plotter/ConnectionErrorReport.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"

namespace rv::plotter {

// Creates the ReceivePath on state owned by the link, then turns its signals into the link's own
// signals and upload steps. Several handlers use parts declared after it, such as cardFiles,
// without a null check, so those must exist before the signals that need them arrive.
void JNetworkManager::buildReceivePath()
{
    d->receive
        = std::make_unique<ReceivePath>(*d->connection, *d->firmware, d->diagnostics, d->clock, d->tuning);
    const ReceivePath *receive = d->receive.get();
    // Whether a plot can start or the card be refreshed is announced again with each state change,
    // so that bound views ask anew.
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
    connect(receive, &ReceivePath::rebootPollDue, this, &JNetworkManager::pollMachine);

    // The queue pointer starts out null; a reply that arrives before it is set is dropped.
    connect(receive, &ReceivePath::usbReplyLine, this, [this](const QByteArray &reply) {
        if (d->usbQueue)
            d->usbQueue->handleUsbReplyLine(reply);
    });
    connect(receive, &ReceivePath::firmwareErrorFound, this, [this](int code, const QString &detail) {
        reportConnectionError(code, detail, QStringLiteral("firmware"));
    });
    // Traffic on a transport shows that it works, so its errors are withdrawn. The cast carries
    // the number over, so LinkTransport and Transport must use the same values.
    connect(receive, &ReceivePath::transportAlive, this, [this](LinkTransport transport) {
        d->errors->clearOfTransport(transportText(Transport(transport)));
    });

    connect(receive, &ReceivePath::firmwareUploadEnded, this, [this] { d->onFirmwareUploadEnd(); });
    connect(receive, &ReceivePath::firmwareUploadRefused, this,
        [this](bool noSpace, const QString &value) { d->onFirmwareUploadRefusal(noSpace, value); });
    connect(receive, &ReceivePath::transferredFileClosed, this, &JNetworkManager::startDeferredVerify);
    connect(receive, &ReceivePath::cardJobStopped, this, [this] {
        // A stopped job ends a wish to plot, except the one for the file now being uploaded.
        if (uploadState() != UploadState::Uploading && uploadState() != UploadState::Completing)
            setAutoTriggerPlotRequested(false);
    });
    // A job cut at 40 percent reads "at 40%" in the message: the second marker takes the number
    // and the percent sign after it is literal text.
    connect(receive, &ReceivePath::cardJobCutByRestart, this, [this](const QString &file, int percent) {
        Q_EMIT plotInterrupted(file,
            tr("The plotter restarted while plotting %1, at %2%: the rest of the plot was not drawn. "
               "Check the sheet before plotting it again.")
                .arg(file)
                .arg(percent));
    });
    // The check is created before its signals are connected. A job whose end was not seen goes
    // through it, and an unfinished result leaves by the same plotInterrupted signal as a restart.
    d->plotEndCheck = std::make_unique<PlotEndCheck>(*this);
    connect(receive, &ReceivePath::cardJobEndedUnseen, d->plotEndCheck.get(), &PlotEndCheck::start);
    connect(d->plotEndCheck.get(), &PlotEndCheck::notFinished, this, &JNetworkManager::plotInterrupted);
    connect(d->plotEndCheck.get(), &PlotEndCheck::endUnknown, this, &JNetworkManager::plotEndUnknown);
    connect(receive, &ReceivePath::cardJobEnded, this, [this] {
        d->cardFiles->relistAfterSdJob();
        // A Completing upload comes to rest when the card job ends, unless a transfer is in
        // progress; then the state is left to that transfer.
        if (uploadState() == UploadState::Completing && !d->connection->transferInProgress())
            d->setUploadState(UploadState::Idle);
    });
    // The plot has visibly started: the listing hold-off is over.
    connect(receive, &ReceivePath::busyStateReported, this, [this] { d->cardFiles->dropRefreshHold(); });
    connect(receive, &ReceivePath::machineLeftIdle, this, [this] {
        if (uploadState() == UploadState::Connecting) {
            // The reason is stored before the state changes, so whoever reacts to
            // WaitingForMachine can already read it. When the machine is idle again, the
            // machineBecameIdle handler picks the upload up.
            d->uploadStatus.setLastError(uploadBlockedReason());
            d->setUploadState(UploadState::WaitingForMachine);
        }
    });
    connect(receive, &ReceivePath::machineBecameIdle, this, [this] {
        // With the serial port open the homing check is put off by 50 ms; otherwise it runs at
        // once.
        if (d->connection->serialOpen())
            QTimer::singleShot(50, this, &JNetworkManager::checkHomed);
        else
            checkHomed();
        const bool waiting = uploadState() == UploadState::WaitingForMachine;
        // An upload in WaitingForMachine resumes without a further request, while one in
        // Connecting or Resetting also needs autoUploadRequested(). Both need a file and no
        // running transfer.
        const bool resumable
            = waiting || uploadState() == UploadState::Connecting || uploadState() == UploadState::Resetting;
        if (resumable && !d->connection->transferInProgress() && !d->uploadFile.isEmpty()
            && (d->uploadStatus.autoUploadRequested() || waiting))
            QTimer::singleShot(d->tuning.retriggerDelayMs, this, &JNetworkManager::retriggerUpload);
        d->checkAutoPlot();
    });
    // Repeated idle reports check again, so an auto-plot whose conditions are met after the change
    // to idle still gets its turn.
    connect(receive, &ReceivePath::machineStillIdle, this, [this] { d->checkAutoPlot(); });
}

// Like the getters below, this reads straight from ReceivePath and keeps no copy in the link. None
// of them tests the pointer, so buildReceivePath() must have run first.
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

// Hands the value to ReceivePath, where drawProgress() reads it, so there is one place that holds
// the progress.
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

// Changes reach listeners through the homedChanged relay set up in buildReceivePath().
bool JNetworkManager::homed() const
{
    return d->receive->homed();
}

}  // namespace rv::plotter
