// The link's Wi-Fi upload members: WifiUpload runs the POST, the link checks
// the gate and the file, hands the POST its form and settles the upload on
// its outcome.
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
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
class JNetworkManager::Private::WifiUploadLink final : public rvsvg::WifiUpload::Link
{
public:
    explicit WifiUploadLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool firmwareVerifies() const override { return m.d->firmware->supportsVerification(); }
    void transferStarted() override
    {
        m.d->fileTransferInProgress = true;
        m.setUploadState(UploadState::Uploading);
    }
    void transferStopped() override { m.d->fileTransferInProgress = false; }
    void transferFinished() override
    {
        m.d->fileTransferInProgress = false;
        m.runDeferredFirmwareRequest();
    }
    void progress(qint64 sent, qint64 total) override { m.onTransferProgress(sent, total); }
    void failed(const QString &message) override { m.failWifiUpload(message); }
    void succeeded() override
    {
        m.d->uploadStatus->setSucceeded(true);
        m.verifyWifiUpload();
    }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildWifiUpload()
{
    d->wifiUpload = std::make_unique<rvsvg::WifiUpload>(
        std::make_unique<Private::WifiUploadLink>(*this), d->networkAccessor, d->httpAdmission);
    d->wifiUpload->setTuning(d->tuning);
}

void JNetworkManager::failWifiUpload(const QString &message)
{
    d->uploadStatus->setSucceeded(false);
    d->uploadStatus->setLastError(message);
    setUploadState(UploadState::Error);
    Q_EMIT uploadErrorChanged();
    Q_EMIT uploadCompleted(false);
}

void JNetworkManager::setUploadTargetDir(const QString &dir)
{
    d->uploadStatus->setTargetRelDir(dir);
}

void JNetworkManager::uploadToServer(const QString &filePath)
{
    const QString destination
        = sdFilesModel::joinPath(d->uploadStatus->targetRelDir(), QFileInfo(filePath).fileName());
    startWifiTransfer(filePath, destination);
}

void JNetworkManager::startWifiTransfer(const QString &filePath, const QString &destination)
{
    QString refusal;
    if (!d->sessions->takeSdGate(&refusal)) {
        failWifiUpload(refusal);
        return;
    }
    if (!d->settings) {
        d->fileTransferInProgress = false;
        failWifiUpload(QStringLiteral("uploadToServer: d->settings null"));
        return;
    }
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(logNetworking).noquote() << "Cannot open file:" << filePath;
        d->fileTransferInProgress = false;
        failWifiUpload(tr("Failed to open file: ") + filePath);
        return;
    }
    setUploadPercent(0);
    d->wifiUpload->prepare();
    d->uploadStatus->setSdRelName(destination, true);

    const qint64 size = file->size();
    QHttpMultiPart *form
        = rvsvg::WifiUpload::buildForm(file.release(), {}, destination + QLatin1Char('S'), destination);
    QUrl url(d->urlPrefix + d->settings->plotterIP() + QStringLiteral("/upload"));
    url.setQuery(QUrlQuery {{QStringLiteral("dontlist"), QStringLiteral("yes")}});
    qCInfo(logNetworking).noquote() << "uploadToServer: POST" << redact(url.toString())
                                    << "file=" << destination << "size=" << size << "bytes";

    d->wifiUpload->post(url, form, destination);
}

void JNetworkManager::onTransferProgress(qint64 sent, qint64 total)
{
    // A long transfer keeps the status channel quiet; it is not a lost link.
    d->wifiChannel->holdKeepAlive();
    if (total <= 0) {
        setUploadPercent(-1);
        return;
    }
    setUploadPercent(float(double(sent) / double(total) * 100.0));
    if (sent >= total)
        d->wifiUpload->noteAllBytesSent();
}

void JNetworkManager::runDeferredFirmwareRequest()
{
    d->wifiIdentification->runDeferred();
}

void JNetworkManager::verifyWifiUpload()
{
    d->uploadStatus->setCardName(lastCompletedUploadName());
    setUploadState(UploadState::Verifying);
    if (d->wifiUpload->verifySupported() || d->firmware->supportsVerification())
        beginUploadVerify(QStringLiteral("/sd/") + d->uploadStatus->cardName(), true);
    else
        finishVerify(true, QString());
}

void JNetworkManager::onFirmwareUploadEnd()
{
    if (uploadState() != UploadState::Uploading)
        return;
    if (!d->wifiUpload->refusal().isEmpty()) {
        qCWarning(logNetworking) << "uploadEnd MSG ignored: the firmware already refused this upload";
        return;
    }
    qCInfo(logNetworking) << "uploadEnd backstop: HTTP upload reply lost/stalled — completing from"
                          << "the firmware's WS success MSG (file is already on the SD card)";
    d->wifiUpload->abortReply();
    d->fileTransferInProgress = false;
    runDeferredFirmwareRequest();
    d->uploadStatus->setSucceeded(true);
    verifyWifiUpload();
}

void JNetworkManager::onFirmwareUploadRefusal(bool noSpace, const QString &value)
{
    if (uploadState() != UploadState::Uploading)
        return;
    d->wifiUpload->noteRefusal(noSpace, value, d->verifier->sourceSize());
}

rvsvg::WifiUpload &JNetworkManager::wifiUpload() const
{
    return *d->wifiUpload;
}

void JNetworkManager::abandonUploadAdmission()
{
    d->wifiUpload->abandonAdmission();
}

void JNetworkManager::cancelWifiUpload()
{
    const std::optional<rvsvg::WifiUpload::Target> target = d->wifiUpload->target();
    d->wifiUpload->abortReply();
    abandonUploadAdmission();
    if (uploadState() == UploadState::Verifying) {
        d->verifier->stop();
        d->httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
    }
    // The partial file is removed from the plotter that received it, even if the address changed since.
    if (target && !target->cardName.isEmpty() && !target->authority.isEmpty() && d->httpQueue) {
        QueuedCommand remove = rvsvg::makeSdDeleteCommand(false, target->cardName, false, target->authority);
        remove.onError = [](const QString &reason) {
            qCWarning(logNetworking).noquote() << "cancelWifiUpload: partial file not removed:" << reason;
        };
        d->httpQueue->enqueue(std::move(remove));
    }
    d->fileTransferInProgress = false;
    runDeferredFirmwareRequest();
    setAutoUploadRequested(false);
    d->uploadStatus->setSucceeded(false);
    d->uploadStatus->setLastError(tr("Upload cancelled"));
    endUploadSession(UploadOutcome::Cancelled, d->uploadStatus->lastError());
    failWifiUpload(d->uploadStatus->lastError());
}

void JNetworkManager::abortWifiUploadForAddressChange()
{
    const bool verifyingOverWifi
        = uploadState() == UploadState::Verifying && d->verifier->isVerifying() && d->verifier->overWifi();
    if (!d->wifiUpload->isPosting() && !d->wifiUpload->isWaitingForAdmission() && !verifyingOverWifi)
        return;
    abandonUploadAdmission();
    d->wifiUpload->abortReply();
    if (verifyingOverWifi) {
        d->verifier->stop();
        d->httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
    }
    d->fileTransferInProgress = false;
    setAutoUploadRequested(false);
    d->uploadStatus->setSucceeded(false);
    d->uploadStatus->setLastError(
        tr("The plotter address changed during an upload. The upload was stopped; a "
           "partial file may remain on the previous plotter."));
    endUploadSession(UploadOutcome::Cancelled, d->uploadStatus->lastError());
    failWifiUpload(d->uploadStatus->lastError());
}

void JNetworkManager::startWifiUpload()
{
    rvsvg::UploadRequest request;
    request.sourcePath = d->uploadFile;
    request.destRelDir = d->uploadStatus->targetRelDir();
    request.transport = rvsvg::RequestedTransport::Wifi;
    request.origin = rvsvg::UploadOrigin::Automation;
    request.autoPlot = autoTriggerPlotRequested();
    request.overwrite = rvsvg::OverwritePolicy::ReplaceAndRecord;
    request.kind = rvsvg::UploadKind::GCode;
    requestUpload(request);
}

void JNetworkManager::retryWifiUpload()
{
    d->httpQueue->cancelAll(QStringLiteral("WiFi upload retry"));
    resetUploadState();
    startWifiUpload();
}
