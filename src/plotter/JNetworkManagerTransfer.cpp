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

using rvsvg::MachineState;

// What the XModem transfer tells the link.
class JNetworkManager::Private::XModemTransferLink final : public rvsvg::XModemTransfer::Link
{
public:
    explicit XModemTransferLink(JNetworkManager &manager)
        : m(manager)
    { }

    qint64 nowMs() const override { return m.nowMs(); }
    void transferStarted() override
    {
        m.d->fileTransferInProgress = true;
        m.setUploadState(UploadState::Uploading);
    }
    void stopReadingLines() override
    {
        QObject::disconnect(&m.d->usbChannel, &JUSBChannel::dataReceived, m.d->receive.get(),
            &rvsvg::ReceivePath::takeUsbData);
    }
    void progress(int percent) override { m.setUploadPercent(float(percent)); }
    void retrying(int block, int attempt, int maxRetries) override
    {
        Q_EMIT m.uploadRetryStatus(JNetworkManager::tr("Retrying block %1 (attempt %2 of %3)")
                                       .arg(block)
                                       .arg(attempt)
                                       .arg(maxRetries));
    }
    void failed(const QString &message) override { m.onXModemError(message); }
    void completed() override { m.onTransferComplete(); }
    void cancelled() override { m.onTransferCancelled(); }
    void quietEnded() override
    {
        Q_EMIT m.canStartPlotChanged();
        m.resumeUsbQueueLater();
    }
    void pollDue() override { m.onPostXmodemPollFire(); }
    void sendStatusQuery() override
    {
        if (m.d->connection->serialOpen())
            m.sendUsbCommand(QStringLiteral("?\n"), UsbGeneral);
    }

private:
    JNetworkManager &m;
};

std::unique_ptr<rvsvg::XModemTransfer> JNetworkManager::Private::makeXModemTransfer()
{
    return std::make_unique<rvsvg::XModemTransfer>(
        std::make_unique<Private::XModemTransferLink>(q), usbChannel, tuning);
}

rvsvg::XModemTransfer &JNetworkManager::xmodemTransfer() const
{
    return *d->transfer;
}

void JNetworkManager::wireUsbTransfer()
{
    connect(&d->usbChannel, &JUSBChannel::dataReceived, d->receive.get(), &rvsvg::ReceivePath::takeUsbData);
    connect(&d->usbChannel, &JUSBChannel::connectionError, this, &JNetworkManager::onSerialError);
    d->transfer->wire();
    connect(this, &JNetworkManager::initFileTransfer, d->transfer.get(), &rvsvg::XModemTransfer::begin);
}

void JNetworkManager::dropUsbLinkWiring()
{
    disconnect(&d->usbChannel, nullptr, this, nullptr);
    disconnect(&d->usbChannel, nullptr, d->receive.get(), nullptr);
    d->transfer->unwire();
    disconnect(this, &JNetworkManager::initFileTransfer, nullptr, nullptr);
}

void JNetworkManager::markTransferEnded()
{
    d->fileTransferInProgress = false;
    d->transfer->noteEnded();
    runDeferredFirmwareRequest();
    Q_EMIT canStartPlotChanged();
    // Commands that waited for the line go out once the quiet period is over.
    resumeUsbQueueLater();
}

bool JNetworkManager::inPostTransferQuiet() const
{
    return d->transfer->inQuiet();
}

void JNetworkManager::onTransferComplete()
{
    markTransferEnded();
    d->uploadStatus->setSucceeded(true);
    setUploadState(UploadState::Verifying);
    setUploadPercent(100);
    d->transfer->releaseLine();
    disconnect(
        &d->usbChannel, &JUSBChannel::dataReceived, d->receive.get(), &rvsvg::ReceivePath::takeUsbData);
    connect(&d->usbChannel, &JUSBChannel::dataReceived, d->receive.get(), &rvsvg::ReceivePath::takeUsbData);
    d->receive->dropPartialUsbLine();
    d->uploadStatus->setCardName(lastCompletedUploadName());
    if (!d->firmware->supportsVerification()) {
        finishVerify(true, QString());
        return;
    }
    d->verifier->deferUsbVerify(QStringLiteral("/sd/") + d->uploadStatus->cardName());
}

void JNetworkManager::onTransferCancelled()
{
    markTransferEnded();
    d->uploadStatus->setSucceeded(false);
    if (!d->uploadStatus->lastError().isEmpty()) {
        setUploadState(UploadState::Error);
    } else {
        disarmAutoPlot();
        setUploadState(UploadState::Completing);
    }
    setUploadPercent(-1);
    d->transfer->releaseLine();
    Q_EMIT uploadCompleted(false);
    QTimer::singleShot(d->tuning.cleanDisconnectDelayMs, this, &JNetworkManager::cleanUsbDisconnect);
}

void JNetworkManager::onXModemError(const QString &message)
{
    d->uploadStatus->setLastError(message);
    reportConnectionError(int(rvsvg::ConnectionError::Code::UsbXModemFailed), message, transportText(USB));
    Q_EMIT uploadError(message);
    Q_EMIT uploadErrorChanged();
}

bool JNetworkManager::usbDeviceStillPresent() const
{
    const QString name = d->usbChannel.portName();
    return QFileInfo::exists(name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name);
}

void JNetworkManager::onSerialError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    const bool deviceGone = error == QSerialPort::ResourceError || !usbDeviceStillPresent();
    const QString port = d->usb->port().isEmpty() ? d->usbChannel.portName() : d->usb->port();
    if (d->fileTransferInProgress) {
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
    d->machineControl->dropWatch(rvsvg::Usb);
    reportConnectionError(int(rvsvg::ConnectionError::Code::UsbSerialError),
        d->usbChannel.port().errorString(), transportText(USB));
    // End the link now rather than when the port watcher notices, so nothing
    // waits on a line that can't answer.
    if (deviceGone && d->connection->serialOpen())
        onUsbPortRemoved(port);
}

void JNetworkManager::abortTransferOnPortLoss()
{
    const bool transfer = d->fileTransferInProgress;
    const bool active = d->transfer->senderActive();
    const bool wifiVerify = !transfer && uploadState() == UploadState::Verifying && d->verifier->overWifi();
    if (!(transfer && !active) && !wifiVerify)
        disarmAutoPlot();
    if (transfer && active) {
        qCWarning(logNetworking)
            << "SAFETY: File transfer in progress during disconnect - forcing immediate abort";
        const QString text = tr("USB connection lost during transfer");
        d->uploadStatus->setLastError(text);
        d->transfer->silenceErrors();
        d->transfer->sender().forceAbortTransfer();
        if (d->fileTransferInProgress) {
            d->fileTransferInProgress = false;
            d->uploadStatus->setSucceeded(false);
            setUploadState(UploadState::Error);
            setUploadPercent(-1);
            Q_EMIT uploadCompleted(false);
        } else {
            d->uploadStatus->setSucceeded(false);
        }
        Q_EMIT uploadError(text);
        Q_EMIT uploadErrorChanged();
    }
    if (transfer)
        setAutoUploadRequested(false);
    if (transfer || wifiVerify)
        return;
    switch (uploadState()) {
    case UploadState::Idle:
    case UploadState::Error:
        break;
    case UploadState::Verifying:
        d->verifier->stop();
        finishVerifyUnverified(QStringLiteral("USB removed during verify"), false);
        break;
    default: {
        const QString text = tr("USB connection lost");
        d->uploadStatus->setLastError(text);
        setUploadState(UploadState::Error);
        Q_EMIT uploadError(text);
        Q_EMIT uploadErrorChanged();
        break;
    }
    }
}

void JNetworkManager::cancelUSBUpload()
{
    if (d->fileTransferInProgress)
        d->transfer->sender().cancelTransfer();
}

void JNetworkManager::onPostXmodemPollFire()
{
    d->transfer->poll();
}
