#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include "plotter/ConnectionError.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/UploadVerifier.h"

using rvsvg::MachineState;

void JNetworkManager::wireUsbTransfer()
{
    // Connection order is the order the transfer start runs in: the state
    // first, then the sender writes its command, then the data goes to it.
    connect(&m_usbChannel, &JUSBChannel::dataReceived, this, &JNetworkManager::onUsbDataReceived);
    connect(&m_usbChannel, &JUSBChannel::connectionError, this, &JNetworkManager::onSerialError);
    connect(this, &JNetworkManager::initFileTransfer, this, &JNetworkManager::onTransferStarted);
    connect(this, &JNetworkManager::initFileTransfer, &m_xmodem, &JXModemManager::beginFileTransfer);
    connect(&m_xmodem, &JXModemManager::progressUpdated, this,
        [this](int percentage) { setUploadPercent(float(percentage)); });
    connect(&m_xmodem, &JXModemManager::error, this, &JNetworkManager::onXModemError);
    connect(&m_xmodem, &JXModemManager::retryAttempt, this, [this](int block, int attempt, int maxRetries) {
        Q_EMIT uploadRetryStatus(
            tr("Retrying block %1 (attempt %2 of %3)").arg(block).arg(attempt).arg(maxRetries));
    });
    connect(&m_xmodem, &JXModemManager::transferComplete, this, &JNetworkManager::onTransferComplete);
    connect(&m_xmodem, &JXModemManager::transferCancelled, this, &JNetworkManager::onTransferCancelled);
    connect(this, &JNetworkManager::initFileTransfer, this, &JNetworkManager::routeSerialDataToSender);
}

void JNetworkManager::dropUsbLinkWiring()
{
    disconnect(&m_usbChannel, nullptr, this, nullptr);
    disconnect(&m_usbChannel, nullptr, &m_xmodem, nullptr);
    disconnect(&m_xmodem, nullptr, this, nullptr);
    disconnect(this, &JNetworkManager::initFileTransfer, nullptr, nullptr);
}

void JNetworkManager::onTransferStarted()
{
    m_fileTransferInProgress = true;
    setUploadState(UploadState::Uploading);
}

void JNetworkManager::routeSerialDataToSender()
{
    disconnect(&m_usbChannel, &JUSBChannel::dataReceived, this, &JNetworkManager::onUsbDataReceived);
    connect(&m_usbChannel, &JUSBChannel::dataReceived, &m_xmodem, &JXModemManager::handleReceivedData,
        Qt::UniqueConnection);
}

void JNetworkManager::markTransferEnded()
{
    m_fileTransferInProgress = false;
    m_lastTransferEndMs = nowMs();
    m_transferQuietTimer.start(std::max(1, m_tuning.postTransferQuietMs + 1));
    runDeferredFirmwareRequest();
    Q_EMIT canStartPlotChanged();
    // Commands that waited for the line go out once the quiet period is over.
    resumeUsbQueueLater();
}

bool JNetworkManager::inPostTransferQuiet() const
{
    return m_lastTransferEndMs > 0 && nowMs() - m_lastTransferEndMs < m_tuning.postTransferQuietMs;
}

void JNetworkManager::onQuietTimer()
{
    if (m_lastTransferEndMs <= 0)
        return;
    const qint64 left = m_lastTransferEndMs + m_tuning.postTransferQuietMs - nowMs();
    if (left > 0) {
        m_transferQuietTimer.start(int(std::max<qint64>(1, left + 1)));
        return;
    }
    Q_EMIT canStartPlotChanged();
    resumeUsbQueueLater();
}

void JNetworkManager::onTransferComplete()
{
    markTransferEnded();
    m_uploadSucceeded = true;
    setUploadState(UploadState::Verifying);
    setUploadPercent(100);
    disconnect(&m_usbChannel, &JUSBChannel::dataReceived, &m_xmodem, &JXModemManager::handleReceivedData);
    disconnect(&m_usbChannel, &JUSBChannel::dataReceived, this, &JNetworkManager::onUsbDataReceived);
    connect(&m_usbChannel, &JUSBChannel::dataReceived, this, &JNetworkManager::onUsbDataReceived);
    m_usbRxAssembly.clear();
    m_uploadedCardName = lastCompletedUploadName();
    if (!firmwareSupportsVerification()) {
        finishVerify(true, QString());
        return;
    }
    m_verifier->deferUsbVerify(QStringLiteral("/sd/") + m_uploadedCardName);
}

void JNetworkManager::onTransferCancelled()
{
    markTransferEnded();
    m_uploadSucceeded = false;
    if (!m_lastUploadError.isEmpty()) {
        setUploadState(UploadState::Error);
    } else {
        disarmAutoPlot();
        setUploadState(UploadState::Completing);
    }
    setUploadPercent(-1);
    disconnect(&m_usbChannel, &JUSBChannel::dataReceived, &m_xmodem, &JXModemManager::handleReceivedData);
    Q_EMIT uploadCompleted(false);
    QTimer::singleShot(m_tuning.cleanDisconnectDelayMs, this, &JNetworkManager::cleanUsbDisconnect);
}

void JNetworkManager::onXModemError(const QString &message)
{
    m_lastUploadError = message;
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
    const QString port = m_usbPort.isEmpty() ? m_usbChannel.portName() : m_usbPort;
    if (m_fileTransferInProgress) {
        if (deviceGone) {
            // The device went away under the transfer: the same as unplugging
            // it, which the port watcher reports only later.
            onUsbPortRemoved(port);
            return;
        }
        qCWarning(logNetworking) << "SAFETY: Serial port error during transfer - forcing immediate abort";
        m_xmodem.forceAbortTransfer();
        return;
    }
    dropUsbWatch();
    reportConnectionError(int(rvsvg::ConnectionError::Code::UsbSerialError),
        m_usbChannel.port().errorString(), transportText(USB));
    // End the link now rather than when the port watcher notices, so nothing
    // waits on a line that can't answer.
    if (deviceGone && m_serialOpen)
        onUsbPortRemoved(port);
}

void JNetworkManager::abortTransferOnPortLoss()
{
    const bool transfer = m_fileTransferInProgress;
    const JXModemManager::State senderState = m_xmodem.state();
    const bool active = senderState == JXModemManager::AwaitC || senderState == JXModemManager::AwaitAck
        || senderState == JXModemManager::AwaitEotAck;
    const bool wifiVerify = !transfer && m_uploadState == UploadState::Verifying && m_verifier->overWifi();
    if (!(transfer && !active) && !wifiVerify)
        disarmAutoPlot();
    if (transfer && active) {
        qCWarning(logNetworking)
            << "SAFETY: File transfer in progress during disconnect - forcing immediate abort";
        const QString text = tr("USB connection lost during transfer");
        m_lastUploadError = text;
        disconnect(&m_xmodem, &JXModemManager::error, this, nullptr);
        m_xmodem.forceAbortTransfer();
        if (m_fileTransferInProgress) {
            m_fileTransferInProgress = false;
            m_uploadSucceeded = false;
            setUploadState(UploadState::Error);
            setUploadPercent(-1);
            Q_EMIT uploadCompleted(false);
        } else {
            m_uploadSucceeded = false;
        }
        Q_EMIT uploadError(text);
        Q_EMIT uploadErrorChanged();
    }
    if (transfer)
        setAutoUploadRequested(false);
    if (transfer || wifiVerify)
        return;
    switch (m_uploadState) {
    case UploadState::Idle:
    case UploadState::Error:
        break;
    case UploadState::Verifying:
        stopVerification();
        finishVerifyUnverified(QStringLiteral("USB removed during verify"), false);
        break;
    default: {
        const QString text = tr("USB connection lost");
        m_lastUploadError = text;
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
        m_xmodem.cancelTransfer();
}

void JNetworkManager::onPostXmodemPollFire()
{
    ++m_postXmodemPollCount;
    if (m_serialOpen)
        sendUsbCommand(QStringLiteral("?\n"), UsbGeneral);
}
