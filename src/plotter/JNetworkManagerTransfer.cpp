// The link manager's side of the XModem transfer: XModemTransfer runs the
// sender and the quiet after it, the link settles the upload on its events.
#include <QFileInfo>
#include <QTimer>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ReceivePath.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"
#include "plotter/XModemTransfer.h"

namespace rv::plotter {

// Builds the sender's wrapper without connecting anything; wireXModemTransfer attaches its events
// and wireUsbTransfer attaches the channel.
std::unique_ptr<XModemTransfer> JNetworkManager::Private::makeXModemTransfer()
{
    return std::make_unique<XModemTransfer>(usbChannel, *connection, uploadStatus, clock, tuning);
}

// What the transfer's events set off on the link.
void JNetworkManager::Private::wireXModemTransfer()
{
    XModemTransfer *t = transfer.get();
    // Once the transfer takes the line, its bytes belong to the XModem protocol. ReceivePath is
    // unhooked so it doesn't read them as controller replies; onTransferComplete hooks it up
    // again.
    QObject::connect(t, &XModemTransfer::lineTaken, &q, [this] {
        QObject::disconnect(
            &usbChannel, &JUSBChannel::dataReceived, receive.get(), &ReceivePath::takeUsbData);
    });
    QObject::connect(
        t, &XModemTransfer::progress, &q, [this](int percent) { q.setUploadPercent(float(percent)); });
    QObject::connect(t, &XModemTransfer::retrying, &q, [this](int block, int attempt, int maxRetries) {
        Q_EMIT q.uploadRetryStatus(JNetworkManager::tr("Retrying block %1 (attempt %2 of %3)")
                                       .arg(block)
                                       .arg(attempt)
                                       .arg(maxRetries));
    });
    QObject::connect(
        t, &XModemTransfer::failed, &q, [this](const QString &message) { onXModemError(message); });
    QObject::connect(t, &XModemTransfer::completed, &q, [this] { onTransferComplete(); });
    QObject::connect(t, &XModemTransfer::cancelled, &q, [this] { onTransferCancelled(); });
    // The quiet after a transfer blocks a plot start and the queued commands, so both are looked
    // at again when it ends.
    QObject::connect(t, &XModemTransfer::quietEnded, &q, [this] {
        Q_EMIT q.canStartPlotChanged();
        q.resumeUsbQueueLater();
    });
    QObject::connect(t, &XModemTransfer::pollDue, &q, [this] { q.onPostXmodemPollFire(); });
    QObject::connect(t, &XModemTransfer::statusQueryDue, &q, [this] {
        if (connection->serialOpen())
            lineGate->write(QStringLiteral("?\n"), UsbLineGate::General);
    });
}

// The counterpart of dropUsbLinkWiring. Calling it twice without that in between would connect the
// channel twice and deliver each received chunk to ReceivePath two times.
void JNetworkManager::wireUsbTransfer()
{
    connect(&d->usbChannel, &JUSBChannel::dataReceived, d->receive.get(), &ReceivePath::takeUsbData);
    connect(&d->usbChannel, &JUSBChannel::connectionError, this, &JNetworkManager::onSerialError);
    d->transfer->wire();
    connect(this, &JNetworkManager::initFileTransfer, d->transfer.get(), &XModemTransfer::begin);
}

void JNetworkManager::Private::dropUsbLinkWiring()
{
    disconnect(&usbChannel, nullptr, &q, nullptr);
    disconnect(&usbChannel, nullptr, receive.get(), nullptr);
    transfer->unwire();
    disconnect(&q, &JNetworkManager::initFileTransfer, nullptr, nullptr);
}

// Shared by the completed and the cancelled ending. The progress flag falls first, so the deferred
// firmware request and the listeners of canStartPlotChanged already find the transfer over.
void JNetworkManager::Private::markTransferEnded()
{
    connection->setTransferInProgress(false);
    transfer->noteEnded();
    runDeferredFirmwareRequest();
    Q_EMIT q.canStartPlotChanged();
    // Commands that waited for the line go out once the quiet period is over.
    q.resumeUsbQueueLater();
}

bool JNetworkManager::Private::inPostTransferQuiet() const
{
    return transfer->inQuiet();
}

// The bytes have been sent, but the upload isn't finished: it moves to Verifying and ends through
// finishVerify, at once or after the deferred check.
void JNetworkManager::Private::onTransferComplete()
{
    markTransferEnded();
    uploadStatus.setSucceeded(true);
    setUploadState(UploadState::Verifying);
    q.setUploadPercent(100);
    transfer->releaseLine();
    // Disconnecting first makes the connection exist exactly once, whether or not lineTaken had
    // removed it.
    disconnect(&usbChannel, &JUSBChannel::dataReceived, receive.get(), &ReceivePath::takeUsbData);
    connect(&usbChannel, &JUSBChannel::dataReceived, receive.get(), &ReceivePath::takeUsbData);
    // A fragment left from before the transfer would otherwise be joined to the first line after
    // it.
    receive->dropPartialUsbLine();
    uploadStatus.setCardName(q.lastCompletedUploadName());
    // Firmware that can't verify has its upload accepted as sent, with an empty reason.
    if (!firmware->supportsVerification()) {
        finishVerify(true, QString());
        return;
    }
    // A card name of maps/a.gcode is verified as /sd/maps/a.gcode.
    verifier->deferUsbVerify(QStringLiteral("/sd/") + uploadStatus.cardName());
}

// Serves a failure as well as a user's cancel. A stored error text, such as the one from
// onXModemError, leads to Error; an empty one means a plain cancel and leads to Completing. Auto
// plot is disarmed by hand just for the cancel, because entering Error disarms it in
// wireUploadStatus.
void JNetworkManager::Private::onTransferCancelled()
{
    markTransferEnded();
    uploadStatus.setSucceeded(false);
    if (!uploadStatus.lastError().isEmpty()) {
        setUploadState(UploadState::Error);
    } else {
        disarmAutoPlot();
        setUploadState(UploadState::Completing);
    }
    q.setUploadPercent(-1);
    transfer->releaseLine();
    Q_EMIT q.uploadCompleted(false);
    QTimer::singleShot(tuning.cleanDisconnectDelayMs, &q, &JNetworkManager::cleanUsbDisconnect);
}

// Records and announces the failure but leaves the upload state alone. The text must be stored
// before the cancelled event is handled, since onTransferCancelled chooses Error by it.
void JNetworkManager::Private::onXModemError(const QString &message)
{
    uploadStatus.setLastError(message);
    q.reportConnectionError(int(ConnectionError::Code::UsbXModemFailed), message, transportText(USB));
    Q_EMIT q.uploadError(message);
    Q_EMIT q.uploadErrorChanged();
}

// The port name may come with or without its directory: ttyUSB0 is looked up as /dev/ttyUSB0,
// while /dev/ttyACM0 is used as it is.
bool JNetworkManager::Private::usbDeviceStillPresent() const
{
    const QString name = usbChannel.portName();
    return QFileInfo::exists(name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name);
}

void JNetworkManager::onSerialError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    // ResourceError is what QSerialPort reports when a device vanishes. The look at the device
    // file also catches a removal that shows up as some other error.
    const bool deviceGone = error == QSerialPort::ResourceError || !d->usbDeviceStillPresent();
    // The name is taken before onUsbPortRemoved runs, with the channel's own name standing in when
    // the USB link holds none.
    const QString port = d->usb->port().isEmpty() ? d->usbChannel.portName() : d->usb->port();
    if (d->connection->transferInProgress()) {
        if (deviceGone) {
            // The device went away under the transfer: the same as unplugging
            // it, which the port watcher reports only later.
            onUsbPortRemoved(port);
            return;
        }
        qCWarning(logNetworking) << "SAFETY: Serial port error during transfer - forcing immediate abort";
        d->transfer->sender().forceAbortTransfer();
        return;
    }
    d->machineControl->dropWatch(Usb);
    reportConnectionError(
        int(ConnectionError::Code::UsbSerialError), d->usbChannel.port().errorString(), transportText(USB));
    // End the link now rather than when the port watcher notices, so nothing
    // waits on a line that can't answer.
    if (deviceGone && d->connection->serialOpen())
        onUsbPortRemoved(port);
}

// Settles whatever the lost port interrupts: a running transfer, a verification over USB or an
// upload still on its way. A verification over WiFi goes on, as it doesn't need the port.
void JNetworkManager::Private::abortTransferOnPortLoss()
{
    cardCheck->interrupt();
    // Both flags are read before the abort, which can change them; the decisions further down are
    // about the moment the port was lost.
    const bool transfer = connection->transferInProgress();
    const bool active = this->transfer->senderActive();
    const bool wifiVerify = !transfer && q.uploadState() == UploadState::Verifying && verifier->overWifi();
    // Auto plot survives in two cases: a transfer is marked as running while its sender is
    // inactive, or the check runs over WiFi. With no transfer and a USB verification, for example,
    // it is disarmed.
    if (!(transfer && !active) && !wifiVerify)
        disarmAutoPlot();
    if (transfer && active) {
        qCWarning(logNetworking)
            << "SAFETY: File transfer in progress during disconnect - forcing immediate abort";
        const QString text = tr("USB connection lost during transfer");
        uploadStatus.setLastError(text);
        // The sender's own abort error would otherwise replace the text just stored about the lost
        // connection.
        this->transfer->silenceErrors();
        this->transfer->sender().forceAbortTransfer();
        // If the flag is still set, the cancelled ending hasn't run and the upload is settled
        // here. If it is down, state and uploadCompleted were dealt with during the abort, and
        // emitting them again would report one upload as ended twice.
        if (connection->transferInProgress()) {
            connection->setTransferInProgress(false);
            uploadStatus.setSucceeded(false);
            setUploadState(UploadState::Error);
            q.setUploadPercent(-1);
            Q_EMIT q.uploadCompleted(false);
        } else {
            uploadStatus.setSucceeded(false);
        }
        Q_EMIT q.uploadError(text);
        Q_EMIT q.uploadErrorChanged();
    }
    if (transfer)
        q.setAutoUploadRequested(false);
    if (transfer || wifiVerify)
        return;
    // Reached with no transfer and no WiFi verification. Idle and Error have nothing left to
    // interrupt, a USB verification is closed as interrupted, and any other state fails.
    switch (q.uploadState()) {
    case UploadState::Idle:
    case UploadState::Error:
        break;
    case UploadState::Verifying:
        finishVerifyInterrupted(QStringLiteral("USB removed during verify"));
        break;
    default: {
        const QString text = tr("USB connection lost");
        uploadStatus.setLastError(text);
        setUploadState(UploadState::Error);
        Q_EMIT q.uploadError(text);
        Q_EMIT q.uploadErrorChanged();
        break;
    }
    }
}

// Does nothing when no transfer runs, so the sender is never asked to cancel an idle line.
void JNetworkManager::cancelUSBUpload()
{
    if (d->connection->transferInProgress())
        d->transfer->sender().cancelTransfer();
}

void JNetworkManager::onPostXmodemPollFire()
{
    d->transfer->poll();
}

}  // namespace rv::plotter
