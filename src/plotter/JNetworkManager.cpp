/*
 * Builds the link's parts, connects their signals and takes the whole structure down again; the
 * operations themselves live in the parts. The constructor is a dependency chain: each part
 * receives references or pointers to earlier ones, so moving a build step up can dereference a
 * pointer that is still empty. Signals are connected once the parts exist, and several connections
 * rely on the order in which they are made. State shared between the parts sits in Private,
 * reached through d. The destructor quiets timers and replies before it destroys the parts they
 * could reach.
 */
#include "plotter/JNetworkManager.h"

#include <QDateTime>

#include "plotter/ConnectionErrorReport.h"
#include "plotter/ConnectionState.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/DefaultConfigChoice.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/LinkStatusPoll.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/PortQuarantine.h"
#include "plotter/QtNetworkAccessor.h"
#include "plotter/QtWebSocketChannel.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"
#include "plotter/UsbSetupReadiness.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiIdentification.h"
#include "plotter/WifiProbe.h"
#include "plotter/WifiUpload.h"
#include "plotter/XModemTransfer.h"
#include "settings/JSettings.h"
#include "settings/ToolheadModel.h"

namespace rv::plotter {

// Runs while q is still being constructed: its QObject base exists, so it can parent the socket
// and the accessor, but q.d is not set until this constructor returns. The wiring calls below must
// therefore use Private's own members and not call anything on q that goes through d.
JNetworkManager::Private::Private(JNetworkManager &q, JMachineWatcher::SourceFactory portSource)
    : q(q)
    , connection(makeConnectionState())
    , sessions(makeUploadSessions())
    , webSocket(new QtWebSocketChannel(&q))
    , networkAccessor(new QtNetworkAccessor(&q))
    , machineWatcher(nullptr, std::move(portSource))
    , transfer(makeXModemTransfer())
    , wifiChannel(makeWifiChannel())
    , defaultConfig(makeDefaultConfigChoice())
    , firmware(makeDetectedFirmware())
{
    wireUploadStatus();
    wireUploadSessions();
    wireWifiChannel();
    wireXModemTransfer();
}

JNetworkManager::Private::~Private() = default;

JNetworkManager::JNetworkManager(QObject *parent, JMachineWatcher::SourceFactory portSource)
    : QObject(parent)
    , d(std::make_unique<Private>(*this, std::move(portSource)))
{
    // Has to come first among the builders, since the card files, the link status poll and the
    // watch calls below all dereference d->receive.
    buildReceivePath();
    // The report gets a callback instead of values, so each snapshot shows the machine state and
    // both connections as they are when it asks.
    d->errors = std::make_unique<ConnectionErrorReport>([this] {
        return ConnectionErrorReport::LinkSnapshot {
            machineStat(), d->connection->serialOpen(), d->isWebSocketConnected()};
    });
    d->errors->setTuning(d->tuning);
    relayConnectionErrors();
    d->usbChannel.setResetPulseMs(d->tuning.resetPulseMs);
    d->usbQueue = new UsbCommandQueue(&d->usbChannel, this);
    d->httpQueue = new HttpCommandQueue(d->networkAccessor, this);
    d->httpAdmission = std::make_shared<PlotterHttpAdmission>();
    d->probe = new ProbeFsm(this, d->tuning.probe);
    // Takes the two queue pointers as they are now, so both queues must have been created above.
    d->cardFiles = std::make_unique<SdCardFiles>(*d->receive, *d->connection, *d->wifiChannel, d->settings,
        d->uploadStatus, d->clock, d->usbQueue, d->httpQueue, d->sdOperationOwner);
    d->cardFiles->setTuning(d->tuning);
    relayCardFiles();
    d->provisioning = std::make_unique<WifiProvisioning>(
        d->settings, d->diagnostics, *d->firmware, *d->connection, d->usbQueue, d->httpQueue);
    d->provisioning->setTuning(d->tuning);
    relayProvisioning();
    d->readBack = std::make_unique<SettingsReadBack>(
        d->settings, d->diagnostics, *d->connection, *d->webSocket, d->httpQueue);
    relayReadBack();
    d->buildVerifier();
    d->buildWifiUpload();
    buildControllerFileUpload();
    // Dereferences the verifier, so it can't move above buildVerifier().
    d->receive->watch(*d->verifier);
    d->buildPlotStarter();
    d->buildUsbLink();
    buildUsbLineGate();
    d->buildSetupReadiness();
    buildMachineControl();
    d->buildWifiProbe();
    // Needs the Wi-Fi probe built just before, and must itself exist before configureTimers(),
    // which passes it the tuning.
    d->linkStatusPoll = std::make_unique<LinkStatusPoll>(
        d->settings, *d->webSocket, *d->wifiChannel, *d->receive, *d->wifiProbe);
    d->buildWifiIdentification();
    d->connection->watch(*d->receive, *d->usb);
    d->cardFiles->watch(*d->usb);
    d->buildPortQuarantine();
    d->toolheads = std::make_unique<rv::settings::toolheadModel>();
    d->sessions->buildPreflight(this, this);
    d->plotStarter->buildReconciler(this, this);
    d->plotStarter->setTuning(d->tuning);
    d->sdDeleteBatch = new SdDeleteBatch(this, this);
    // Stays below the creation of linkStatusPoll, which applyTimerIntervals() dereferences without
    // a check.
    d->configureTimers();

    connect(
        &d->sdOperationOwner, &SdOperationOwner::busyChanged, this, &JNetworkManager::canStartPlotChanged);
    // A USB attempt can't be confirmed once the line is gone; settled before
    // the readiness change is announced.
    connect(
        this, &JNetworkManager::serialStatusChanged, d->plotStarter.get(), &PlotStarter::settleOnUsbClosed);
    // Directly connected slots run in the order of their connections, so this must stay below the
    // settleOnUsbClosed connection; swapped, listeners would read canStartPlot with the lost USB
    // attempt still pending.
    connect(this, &JNetworkManager::serialStatusChanged, this, &JNetworkManager::canStartPlotChanged);
    wirePlotControl();

    // The two callbacks have opposite senses: this one returns true when a command may go out,
    // writeHold returns true when it must wait.
    d->usbQueue->sendGate = [this] { return !plotterBusy(); };
    // Commands wait while XModem owns the line.
    d->usbQueue->writeHold = [this] { return d->usb->isWriteHeld() || d->connection->transferInProgress(); };
    d->httpQueue->setAdmission(d->httpAdmission);

    wireCardModelPreferences();

    connect(d->httpQueue, &HttpCommandQueue::commandFailed, this, &JNetworkManager::onHttpCommandFailed);
    // "&PAGEID=" ties a command to our status channel, so it is only sent
    // while that channel is up.
    d->httpQueue->pageIdProvider = [this]() -> std::optional<int> {
        if (d->webSocket->state() != QAbstractSocket::ConnectedState)
            return std::nullopt;
        return d->wifiChannel->pageId();
    };

    // The port's kind is dropped here and only the catalogue's machine id is passed on; it is 0
    // for a port that matches no machine of the catalogue.
    connect(&d->machineWatcher, &JMachineWatcher::machineDiscovered, this,
        [this](const QString &port, JPlotterType, int machineId) { onUsbPortDiscovered(port, machineId); });
    connect(&d->machineWatcher, &JMachineWatcher::machineRemoved, this, &JNetworkManager::onUsbPortRemoved);
    connect(&d->machineWatcher, &JMachineWatcher::countChanged, this, &JNetworkManager::usbAvailableChanged);

    // The write hold may have lifted with the probe's state.
    connect(d->probe, &ProbeFsm::stateChanged, this, &JNetworkManager::resumeUsbQueueLater);

    connect(this, &JNetworkManager::machineStatChanged, this, &JNetworkManager::plotProgressDisplayChanged);

    const auto updateConnectionUiState = [this] { d->connection->updateUiState(); };
    connect(this, &JNetworkManager::serialStatusChanged, this, updateConnectionUiState);
    connect(this, &JNetworkManager::machineStatChanged, this, updateConnectionUiState);
    connect(this, &JNetworkManager::tryingToConnectChanged, this, updateConnectionUiState);
    d->connection->primeUiState();

    // Both a change of the serial line and a newly detected firmware version can alter the setup
    // wizard's readiness, so either one triggers the evaluation.
    const auto reevaluateSetupReadiness = [this] { d->setupReadiness->reevaluate(); };
    connect(this, &JNetworkManager::serialStatusChanged, this, reevaluateSetupReadiness);
    connect(this, &JNetworkManager::detectedFirmwareVersionChanged, this, reevaluateSetupReadiness);
    connect(this, &JNetworkManager::detectedFirmwareVersionChanged, this,
        &JNetworkManager::uploadVerifySkippedForSizeChanged);

    wireCardListing();
    wireUploads();
    wireWifiLink();
    // The Wi-Fi setup file holds the password: gone once its upload ends,
    // whatever the result. An upload of it left waiting for the plotter is
    // not sent again: its file is gone, and the wizard has said it failed.
    connect(this, &JNetworkManager::uploadCompleted, d->provisioning.get(), [this] {
        d->withdrawParkedSetupFileUpload();
        d->provisioning->removeTempSetupFile();
    });
}

void JNetworkManager::wirePlotControl()
{
    connect(
        d->plotStarter.get(), &PlotStarter::canStartPlotChanged, this, &JNetworkManager::canStartPlotChanged);
    connect(d->plotStarter.get(), &PlotStarter::plotStartRefused, this, &JNetworkManager::plotStartRefused);
    connect(d->plotStarter.get(), &PlotStarter::plotStartSettled, this, &JNetworkManager::plotStartSettled);
    connect(this, &JNetworkManager::freshStatusReportReceived, this,
        &JNetworkManager::onFreshStatusReportForVerifier);
}

void JNetworkManager::wireCardListing()
{
    // The slot takes no arguments, so the flag that tells an opened line from a closed one is
    // dropped; the slot has to read the current state itself.
    connect(this, &JNetworkManager::serialStatusChanged, this, &JNetworkManager::maybeRefreshFileList);
    connect(this, &JNetworkManager::machineStatChanged, this, &JNetworkManager::maybeRefreshFileList);
}

void JNetworkManager::wireUploads()
{
    connect(d->verifier.get(), &UploadVerifier::deferredDue, this, &JNetworkManager::startDeferredVerify);
    connect(&d->usbDetectionTimeoutTimer, &QTimer::timeout, this, [this] {
        // A timeout that arrives after the upload has left Connecting is stale and must not turn a
        // later state into an error.
        if (uploadState() != UploadState::Connecting)
            return;
        // A probe still running earns another full interval. With a timeout of 1000 ms and a probe
        // that ends at 1500 ms, the error comes at 2000 ms at the earliest. Nothing here limits
        // the number of extensions.
        if (d->probe->state() == ProbeFsm::Probing) {
            d->usbDetectionTimeoutTimer.start(d->tuning.usbConnectTimeoutMs);
            return;
        }
        qCDebug(logNetworking) << "Connection timeout - no matching USB device found within"
                               << d->tuning.usbConnectTimeoutMs << "ms";
        // The text and the success flag are set before the state: uploadSucceeded is announced by
        // uploadStateChanged, so its readers must find the final value by then.
        d->uploadStatus.setLastError(tr("No plotter detected on USB."));
        d->uploadStatus.setSucceeded(false);
        d->setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
    });
    connect(&d->transferStartTimer, &QTimer::timeout, this, [this] { d->startUsbTransfer(); });
    connect(&d->usbStatusPollTimer, &QTimer::timeout, this, [this] {
        // The timer may keep ticking in other states; those ticks send nothing. The query goes
        // through the line gate instead of usbQueue, so the queue's busy gate doesn't hold it
        // back.
        if ((uploadState() == UploadState::Connecting || uploadState() == UploadState::WaitingForMachine)
            && d->connection->serialOpen()) {
            qCDebug(logNetworking) << "Status poll: sending ? query";
            d->lineGate->write(QStringLiteral("?\n"), UsbLineGate::General);
        }
    });
}

// Timers and replies are stopped first, then the parts are reset while this object and the rest of
// d still exist. The queues and the probe are children of this object, so QObject's destructor
// deletes them only after d is gone; they must not be left with work that reaches into d.
JNetworkManager::~JNetworkManager()
{
    d->sessions->stopTimers();
    for (QTimer *timer : {&d->usbDetectionTimeoutTimer, &d->usbStatusPollTimer, &d->transferStartTimer})
        timer->stop();
    d->linkStatusPoll->stop();
    d->receive->stopTimers();
    d->transfer->stopTimers();
    d->machineControl->stopTimers();
    d->wifiChannel->stopTimers();
    d->usb->stopTimers();
    d->wifiUpload->abortReply();
    d->sessions->dropPreflight();
    // The member is already null while the batch is being destroyed, so sdDeleteBatch() can't hand
    // out a half-destroyed object.
    delete std::exchange(d->sdDeleteBatch, nullptr);
    d->plotStarter->shutdown();
    d->probe->reset();
    d->transfer->sender().forceAbortTransfer();
    // The queue's callbacks reach into this object; drop them before the
    // members they use go away.
    d->usbQueue->clear();
    // The USB queue holds a pointer to this channel, so it is emptied before the channel closes.
    d->usbChannel.close();
    d->toolheads.reset();
    d->plotEndCheck.reset();
    d->cardFiles.reset();
    d->provisioning.reset();
    d->readBack.reset();
    d->cardCheck.reset();
    d->verifier.reset();
    d->cardQueries.reset();
    d->wifiUpload.reset();
    d->controllerFiles.reset();
    d->machineControl.reset();
}

// Only these two timers fire once; the status poll timer keeps QTimer's repeating default. The
// one-shot timers get their durations when they are started, so applyTimerIntervals() leaves them
// out.
void JNetworkManager::Private::configureTimers()
{
    for (QTimer *timer : {&usbDetectionTimeoutTimer, &transferStartTimer})
        timer->setSingleShot(true);
    applyTimerIntervals();
}

// Callable only once the constructor has built every part, since each pointer is used unchecked.
// The new values are stored first because applyTimerIntervals() reads them from the member. A USB
// detection timeout already running keeps its old duration until its next start. A new part that
// waits for tuned times needs its line here too, or it keeps the times it was built with.
void JNetworkManager::Private::applyTuning(const LinkTuning &next)
{
    tuning = next;
    errors->setTuning(next);
    receive->setTuning(next);
    cardFiles->setTuning(next);
    provisioning->setTuning(next);
    verifier->setTuning(next);
    cardCheck->setTuning(next);
    wifiUpload->setTuning(next);
    controllerFiles->setTuning(next);
    machineControl->setTuning(next);
    plotStarter->setTuning(next);
    transfer->setTuning(next);
    wifiChannel->setTuning(next);
    wifiProbe->setTuning(next);
    wifiIdentification->setTuning(next);
    quarantine->setTuning(next);
    usb->setTuning(next);
    setupReadiness->setTuning(next);
    usbChannel.setResetPulseMs(next.resetPulseMs);
    probe->setDurations(next.probe);
    applyTimerIntervals();
}

void JNetworkManager::Private::applyTimerIntervals()
{
    // Setting the interval of a running QTimer restarts its period, so the next status query is a
    // full new interval away.
    usbStatusPollTimer.setInterval(tuning.usbStatusPollMs);
    linkStatusPoll->setTuning(tuning);
}

void JNetworkManager::setSdReservationProvider(SdReservationSource source)
{
    d->sessions->setSdReservationSource(std::move(source));
}

void JNetworkManager::setPlotterConfigManager(rv::settings::PlotterConfigManager *manager)
{
    d->plotterConfigManager = manager;
}

void JNetworkManager::setUploadTransportResolver(std::function<int()> resolver)
{
    d->sessions->setTransportResolver(std::move(resolver));
}

void JNetworkManager::setPlotterDiscovery(IPlotterDiscovery *discovery)
{
    d->wifiProbe->setDiscovery(discovery);
}

rv::settings::toolheadModel *JNetworkManager::toolheadmodel() const
{
    return d->toolheads.get();
}

// Counts the listed plotter ports, whether or not one is open; isUsbLinkOpen() answers for the
// open line.
bool JNetworkManager::usbAvailable() const
{
    return d->machineWatcher.count() >= 1;
}

QString JNetworkManager::uploadFile() const
{
    return d->uploadFile;
}

SdDeleteBatch *JNetworkManager::sdDeleteBatch() const
{
    return d->sdDeleteBatch;
}

SdOperationOwner &JNetworkManager::sdOperationOwner()
{
    return d->sdOperationOwner;
}

QString JNetworkManager::transportText(Transport transport)
{
    return transport == WiFi ? QStringLiteral("wifi") : QStringLiteral("usb");
}

qint64 JNetworkManager::nowMs() const
{
    return d->clock.nowMs();
}

}  // namespace rv::plotter
