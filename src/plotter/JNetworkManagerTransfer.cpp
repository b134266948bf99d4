// The link manager's side of the XModem transfer: XModemTransfer runs the
// sender and the quiet after it, the link settles the upload on its events.
#include <QFileInfo>
#include <QTimer>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ReceivePath.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"
#include "plotter/XModemTransfer.h"

using rvsvg::MachineState;

// What the XModem transfer tells the link.
class JNetworkManager::XModemTransferLink final : public rvsvg::XModemTransfer::Link
{
public:
    explicit XModemTransferLink(JNetworkManager &manager)
        : m(manager)
    { }

    qint64 nowMs() const override { return m.nowMs(); }
    void transferStarted() override
    {
        m.m_fileTransferInProgress = true;
        m.setUploadState(UploadState::Uploading);
    }
    void stopReadingLines() override
    {
        QObject::disconnect(
            &m.m_usbChannel, &JUSBChannel::dataReceived, m.m_receive.get(), &rvsvg::ReceivePath::takeUsbData);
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
        if (m.m_connection->serialOpen())
            m.sendUsbCommand(QStringLiteral("?\n"), UsbGeneral);
    }

private:
    JNetworkManager &m;
};

std::unique_ptr<rvsvg::XModemTransfer> JNetworkManager::makeXModemTransfer()
{
    return std::make_unique<rvsvg::XModemTransfer>(
        std::make_unique<XModemTransferLink>(*this), m_usbChannel, m_tuning);
}

rvsvg::XModemTransfer &JNetworkManager::xmodemTransfer() const
{
    return *m_transfer;
}

void JNetworkManager::wireUsbTransfer()
{
    connect(&m_usbChannel, &JUSBChannel::dataReceived, m_receive.get(), &rvsvg::ReceivePath::takeUsbData);
    connect(&m_usbChannel, &JUSBChannel::connectionError, this, &JNetworkManager::onSerialError);
    m_transfer->wire();
    connect(this, &JNetworkManager::initFileTransfer, m_transfer.get(), &rvsvg::XModemTransfer::begin);
}

void JNetworkManager::dropUsbLinkWiring()
{
    disconnect(&m_usbChannel, nullptr, this, nullptr);
    disconnect(&m_usbChannel, nullptr, m_receive.get(), nullptr);
    m_transfer->unwire();
    disconnect(this, &JNetworkManager::initFileTransfer, nullptr, nullptr);
}

void JNetworkManager::markTransferEnded()
{
    m_fileTransferInProgress = false;
    m_transfer->noteEnded();
    runDeferredFirmwareRequest();
    Q_EMIT canStartPlotChanged();
    // Commands that waited for the line go out once the quiet period is over.
    resumeUsbQueueLater();
}

bool JNetworkManager::inPostTransferQuiet() const
{
    return m_transfer->inQuiet();
}

void JNetworkManager::onTransferComplete()
{
    markTransferEnded();
    m_uploadStatus->setSucceeded(true);
    setUploadState(UploadState::Verifying);
    setUploadPercent(100);
    m_transfer->releaseLine();
    disconnect(&m_usbChannel, &JUSBChannel::dataReceived, m_receive.get(), &rvsvg::ReceivePath::takeUsbData);
    connect(&m_usbChannel, &JUSBChannel::dataReceived, m_receive.get(), &rvsvg::ReceivePath::takeUsbData);
    m_receive->dropPartialUsbLine();
    m_uploadStatus->setCardName(lastCompletedUploadName());
    if (!m_firmware->supportsVerification()) {
        finishVerify(true, QString());
        return;
    }
    m_verifier->deferUsbVerify(QStringLiteral("/sd/") + m_uploadStatus->cardName());
}

void JNetworkManager::onTransferCancelled()
{
    markTransferEnded();
    m_uploadStatus->setSucceeded(false);
    if (!m_uploadStatus->lastError().isEmpty()) {
        setUploadState(UploadState::Error);
    } else {
        disarmAutoPlot();
        setUploadState(UploadState::Completing);
    }
    setUploadPercent(-1);
    m_transfer->releaseLine();
    Q_EMIT uploadCompleted(false);
    QTimer::singleShot(m_tuning.cleanDisconnectDelayMs, this, &JNetworkManager::cleanUsbDisconnect);
}

void JNetworkManager::onXModemError(const QString &message)
{
    m_uploadStatus->setLastError(message);
    reportConnectionError(int(rvsvg::ConnectionError::Code::UsbXModemFailed), message, transportText(USB));
    Q_EMIT uploadError(message);
    Q_EMIT uploadErrorChanged();
}

bool JNetworkManager::usbDeviceStillPresent() const
{
    const QString name = m_usbChannel.portName();
    return QFileInfo::exists(name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name);
}

void JNetworkManager::onSerialError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    const bool deviceGone = error == QSerialPort::ResourceError || !usbDeviceStillPresent();
    const QString port = m_usb->port().isEmpty() ? m_usbChannel.portName() : m_usb->port();
    if (m_fileTransferInProgress) {
        if (deviceGone) {
            // The device went away under the transfer: the same as unplugging
            // it, which the port watcher reports only later.
            onUsbPortRemoved(port);
            return;
        }
        qCWarning(logNetworking) << "SAFETY: Serial port error during transfer - forcing immediate abort";
        m_transfer->sender().forceAbortTransfer();
        return;
    }
    m_machineControl->dropWatch(rvsvg::Usb);
    reportConnectionError(int(rvsvg::ConnectionError::Code::UsbSerialError),
        m_usbChannel.port().errorString(), transportText(USB));
    // End the link now rather than when the port watcher notices, so nothing
    // waits on a line that can't answer.
    if (deviceGone && m_connection->serialOpen())
        onUsbPortRemoved(port);
}

void JNetworkManager::abortTransferOnPortLoss()
{
    const bool transfer = m_fileTransferInProgress;
    const bool active = m_transfer->senderActive();
    const bool wifiVerify = !transfer && uploadState() == UploadState::Verifying && m_verifier->overWifi();
    if (!(transfer && !active) && !wifiVerify)
        disarmAutoPlot();
    if (transfer && active) {
        qCWarning(logNetworking)
            << "SAFETY: File transfer in progress during disconnect - forcing immediate abort";
        const QString text = tr("USB connection lost during transfer");
        m_uploadStatus->setLastError(text);
        m_transfer->silenceErrors();
        m_transfer->sender().forceAbortTransfer();
        if (m_fileTransferInProgress) {
            m_fileTransferInProgress = false;
            m_uploadStatus->setSucceeded(false);
            setUploadState(UploadState::Error);
            setUploadPercent(-1);
            Q_EMIT uploadCompleted(false);
        } else {
            m_uploadStatus->setSucceeded(false);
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
        m_verifier->stop();
        finishVerifyUnverified(QStringLiteral("USB removed during verify"), false);
        break;
    default: {
        const QString text = tr("USB connection lost");
        m_uploadStatus->setLastError(text);
        setUploadState(UploadState::Error);
        Q_EMIT uploadError(text);
        Q_EMIT uploadErrorChanged();
        break;
    }
    }
}

void JNetworkManager::cancelUSBUpload()
{
    if (m_fileTransferInProgress)
        m_transfer->sender().cancelTransfer();
}

void JNetworkManager::onPostXmodemPollFire()
{
    m_transfer->poll();
}
