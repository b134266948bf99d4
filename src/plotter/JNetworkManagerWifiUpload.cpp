// The link's Wi-Fi upload members: WifiUpload runs the POST, the link checks
// the gate and the file, hands the POST its form and settles the upload on
// its outcome.
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/SdDeleteCommand.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiIdentification.h"
#include "plotter/WifiUpload.h"
#include "settings/JSettings.h"

// What the Wi-Fi upload's POST tells the link.
class JNetworkManager::WifiUploadLink final : public rvsvg::WifiUpload::Link
{
public:
    explicit WifiUploadLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool firmwareVerifies() const override { return m.m_firmware->supportsVerification(); }
    void transferStarted() override
    {
        m.m_fileTransferInProgress = true;
        m.setUploadState(UploadState::Uploading);
    }
    void transferStopped() override { m.m_fileTransferInProgress = false; }
    void transferFinished() override
    {
        m.m_fileTransferInProgress = false;
        m.runDeferredFirmwareRequest();
    }
    void progress(qint64 sent, qint64 total) override { m.onTransferProgress(sent, total); }
    void failed(const QString &message) override { m.failWifiUpload(message); }
    void succeeded() override
    {
        m.m_uploadStatus->setSucceeded(true);
        m.verifyWifiUpload();
    }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildWifiUpload()
{
    m_wifiUpload = std::make_unique<rvsvg::WifiUpload>(
        std::make_unique<WifiUploadLink>(*this), m_networkAccessor, m_httpAdmission);
    m_wifiUpload->setTuning(m_tuning);
}

void JNetworkManager::failWifiUpload(const QString &message)
{
    m_uploadStatus->setSucceeded(false);
    m_uploadStatus->setLastError(message);
    setUploadState(UploadState::Error);
    Q_EMIT uploadErrorChanged();
    Q_EMIT uploadCompleted(false);
}

void JNetworkManager::setUploadTargetDir(const QString &dir)
{
    m_uploadStatus->setTargetRelDir(dir);
}

void JNetworkManager::uploadToServer(const QString &filePath)
{
    const QString destination
        = sdFilesModel::joinPath(m_uploadStatus->targetRelDir(), QFileInfo(filePath).fileName());
    startWifiTransfer(filePath, destination);
}

void JNetworkManager::startWifiTransfer(const QString &filePath, const QString &destination)
{
    QString refusal;
    if (!m_sessions->takeSdGate(&refusal)) {
        failWifiUpload(refusal);
        return;
    }
    if (!m_settings) {
        m_fileTransferInProgress = false;
        failWifiUpload(QStringLiteral("uploadToServer: m_settings null"));
        return;
    }
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(logNetworking).noquote() << "Cannot open file:" << filePath;
        m_fileTransferInProgress = false;
        failWifiUpload(tr("Failed to open file: ") + filePath);
        return;
    }
    setUploadPercent(0);
    m_wifiUpload->prepare();
    m_uploadStatus->setSdRelName(destination, true);

    const qint64 size = file->size();
    QHttpMultiPart *form
        = rvsvg::WifiUpload::buildForm(file.release(), {}, destination + QLatin1Char('S'), destination);
    QUrl url(m_urlPrefix + m_settings->plotterIP() + QStringLiteral("/upload"));
    url.setQuery(QUrlQuery {{QStringLiteral("dontlist"), QStringLiteral("yes")}});
    qCInfo(logNetworking).noquote() << "uploadToServer: POST" << redact(url.toString())
                                    << "file=" << destination << "size=" << size << "bytes";

    m_wifiUpload->post(url, form, destination);
}

void JNetworkManager::onTransferProgress(qint64 sent, qint64 total)
{
    // A long transfer keeps the status channel quiet; it is not a lost link.
    m_wifiChannel->holdKeepAlive();
    if (total <= 0) {
        setUploadPercent(-1);
        return;
    }
    setUploadPercent(float(double(sent) / double(total) * 100.0));
    if (sent >= total)
        m_wifiUpload->noteAllBytesSent();
}

void JNetworkManager::runDeferredFirmwareRequest()
{
    m_wifiIdentification->runDeferred();
}

void JNetworkManager::verifyWifiUpload()
{
    m_uploadStatus->setCardName(lastCompletedUploadName());
    setUploadState(UploadState::Verifying);
    if (m_wifiUpload->verifySupported() || m_firmware->supportsVerification())
        beginUploadVerify(QStringLiteral("/sd/") + m_uploadStatus->cardName(), true);
    else
        finishVerify(true, QString());
}

void JNetworkManager::onFirmwareUploadEnd()
{
    if (uploadState() != UploadState::Uploading)
        return;
    if (!m_wifiUpload->refusal().isEmpty()) {
        qCWarning(logNetworking) << "uploadEnd MSG ignored: the firmware already refused this upload";
        return;
    }
    qCInfo(logNetworking) << "uploadEnd backstop: HTTP upload reply lost/stalled — completing from"
                          << "the firmware's WS success MSG (file is already on the SD card)";
    m_wifiUpload->abortReply();
    m_fileTransferInProgress = false;
    runDeferredFirmwareRequest();
    m_uploadStatus->setSucceeded(true);
    verifyWifiUpload();
}

void JNetworkManager::onFirmwareUploadRefusal(bool noSpace, const QString &value)
{
    if (uploadState() != UploadState::Uploading)
        return;
    m_wifiUpload->noteRefusal(noSpace, value, m_verifier->sourceSize());
}

rvsvg::WifiUpload &JNetworkManager::wifiUpload() const
{
    return *m_wifiUpload;
}

void JNetworkManager::abandonUploadAdmission()
{
    m_wifiUpload->abandonAdmission();
}

void JNetworkManager::cancelWifiUpload()
{
    const std::optional<rvsvg::WifiUpload::Target> target = m_wifiUpload->target();
    m_wifiUpload->abortReply();
    abandonUploadAdmission();
    if (uploadState() == UploadState::Verifying) {
        m_verifier->stop();
        m_httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
    }
    // The partial file is removed from the plotter that received it, even if the address changed since.
    if (target && !target->cardName.isEmpty() && !target->authority.isEmpty() && m_httpQueue) {
        QueuedCommand remove = rvsvg::makeSdDeleteCommand(false, target->cardName, false, target->authority);
        remove.onError = [](const QString &reason) {
            qCWarning(logNetworking).noquote() << "cancelWifiUpload: partial file not removed:" << reason;
        };
        m_httpQueue->enqueue(std::move(remove));
    }
    m_fileTransferInProgress = false;
    runDeferredFirmwareRequest();
    setAutoUploadRequested(false);
    m_uploadStatus->setSucceeded(false);
    m_uploadStatus->setLastError(tr("Upload cancelled"));
    endUploadSession(UploadOutcome::Cancelled, m_uploadStatus->lastError());
    failWifiUpload(m_uploadStatus->lastError());
}

void JNetworkManager::abortWifiUploadForAddressChange()
{
    const bool verifyingOverWifi
        = uploadState() == UploadState::Verifying && m_verifier->isVerifying() && m_verifier->overWifi();
    if (!m_wifiUpload->isPosting() && !m_wifiUpload->isWaitingForAdmission() && !verifyingOverWifi)
        return;
    abandonUploadAdmission();
    m_wifiUpload->abortReply();
    if (verifyingOverWifi) {
        m_verifier->stop();
        m_httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
    }
    m_fileTransferInProgress = false;
    setAutoUploadRequested(false);
    m_uploadStatus->setSucceeded(false);
    m_uploadStatus->setLastError(tr("The plotter address changed during an upload. The upload was stopped; a "
                                    "partial file may remain on the previous plotter."));
    endUploadSession(UploadOutcome::Cancelled, m_uploadStatus->lastError());
    failWifiUpload(m_uploadStatus->lastError());
}

void JNetworkManager::startWifiUpload()
{
    rvsvg::UploadRequest request;
    request.sourcePath = m_uploadFile;
    request.destRelDir = m_uploadStatus->targetRelDir();
    request.transport = rvsvg::RequestedTransport::Wifi;
    request.origin = rvsvg::UploadOrigin::Automation;
    request.autoPlot = autoTriggerPlotRequested();
    request.overwrite = rvsvg::OverwritePolicy::ReplaceAndRecord;
    request.kind = rvsvg::UploadKind::GCode;
    requestUpload(request);
}

void JNetworkManager::retryWifiUpload()
{
    m_httpQueue->cancelAll(QStringLiteral("WiFi upload retry"));
    resetUploadState();
    startWifiUpload();
}
