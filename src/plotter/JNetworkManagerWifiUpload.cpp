// The link's Wi-Fi upload members: WifiUpload runs the POST, the link checks
// the gate and the file, hands the POST its form and settles the upload on
// its outcome.
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include "plotter/ControllerUrl.h"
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

namespace rv::plotter {

// Every connection uses q as its context object, so Qt drops these handlers once either q or the
// WifiUpload is destroyed, and their captured pointer is not used after that.
void JNetworkManager::Private::buildWifiUpload()
{
    wifiUpload
        = std::make_unique<WifiUpload>(*connection, *firmware, diagnostics, networkAccessor, httpAdmission);
    const WifiUpload *upload = wifiUpload.get();
    QObject::connect(
        upload, &WifiUpload::transferStarted, &q, [this] { setUploadState(UploadState::Uploading); });
    // The paths that abort the reply themselves, cancelWifiUpload and onFirmwareUploadEnd, call
    // runDeferredFirmwareRequest directly.
    QObject::connect(upload, &WifiUpload::transferFinished, &q, [this] { runDeferredFirmwareRequest(); });
    QObject::connect(upload, &WifiUpload::progress, &q,
        [this](qint64 sent, qint64 total) { onTransferProgress(sent, total); });
    QObject::connect(
        upload, &WifiUpload::failed, &q, [this](const QString &message) { failWifiUpload(message); });
    // The success mark is set first because verifyWifiUpload may call finishVerify straight away,
    // before it returns.
    QObject::connect(upload, &WifiUpload::succeeded, &q, [this] {
        uploadStatus.setSucceeded(true);
        verifyWifiUpload();
    });
    wifiUpload->setTuning(tuning);
}

// Common ending of a failed, refused or cancelled upload. The result and message are stored before
// the state change and the two signals, so that their handlers already read the new text.
void JNetworkManager::Private::failWifiUpload(const QString &message)
{
    uploadStatus.setSucceeded(false);
    uploadStatus.setLastError(message);
    setUploadState(UploadState::Error);
    Q_EMIT q.uploadErrorChanged();
    Q_EMIT q.uploadCompleted(false);
}

void JNetworkManager::setUploadTargetDir(const QString &dir)
{
    d->uploadStatus.setTargetRelDir(dir);
}

// Only the last component of the local path is kept: "/tmp/job/part.nc" contributes "part.nc",
// joined to the target directory set beforehand.
void JNetworkManager::uploadToServer(const QString &filePath)
{
    const QString destination
        = sdFilesModel::joinPath(d->uploadStatus.targetRelDir(), QFileInfo(filePath).fileName());
    d->startWifiTransfer(filePath, destination);
}

void JNetworkManager::Private::startWifiTransfer(const QString &filePath, const QString &destination)
{
    QString refusal;
    // A refused gate means this call took nothing, so it leaves the transfer flag alone. The later
    // early returns do hold the gate and must clear the flag before they report the failure.
    if (!sessions->takeSdGate(&refusal)) {
        failWifiUpload(refusal);
        return;
    }
    if (!settings.given()) {
        connection->setTransferInProgress(false);
        failWifiUpload(QStringLiteral("uploadToServer: settings null"));
        return;
    }
    // The unique_ptr closes and deletes the file on the failure return; on success release() below
    // hands the raw pointer to the form.
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(logNetworking).noquote() << "Cannot open file:" << filePath;
        connection->setTransferInProgress(false);
        failWifiUpload(tr("Failed to open file: ") + filePath);
        return;
    }
    // Reached only after the gate, the settings and the file have passed, so a refused start does
    // not record a new destination here.
    q.setUploadPercent(0);
    wifiUpload->prepare();
    uploadStatus.setSdRelName(destination, true);

    // The size is read before release(), which leaves the unique_ptr empty. The third form
    // argument is the destination with "S" appended, so "jobs/a.nc" is passed as "jobs/a.ncS" next
    // to the plain name.
    const qint64 size = file->size();
    QHttpMultiPart *form
        = WifiUpload::buildForm(file.release(), {}, destination + QLatin1Char('S'), destination);
    QUrl url(controllerUrlPrefix() + settings.plotterAddress() + QStringLiteral("/upload"));
    url.setQuery(QUrlQuery {{QStringLiteral("dontlist"), QStringLiteral("yes")}});
    qCInfo(logNetworking).noquote() << "uploadToServer: POST" << diagnostics.redact(url.toString())
                                    << "file=" << destination << "size=" << size << "bytes";

    wifiUpload->post(url, form, destination);
}

void JNetworkManager::Private::onTransferProgress(qint64 sent, qint64 total)
{
    // A long transfer keeps the status channel quiet; it is not a lost link.
    wifiChannel->holdKeepAlive();
    // Without a positive total there is no ratio to compute, so the percent becomes -1. Returning
    // here also keeps a report of 0 of 0 from counting as all bytes sent.
    if (total <= 0) {
        q.setUploadPercent(-1);
        return;
    }
    // The division is done in double because integer division would give 0 until the end: 512 of
    // 2048 bytes yields 25.
    q.setUploadPercent(float(double(sent) / double(total) * 100.0));
    if (sent >= total)
        wifiUpload->noteAllBytesSent();
}

void JNetworkManager::Private::runDeferredFirmwareRequest()
{
    wifiIdentification->runDeferred();
}

void JNetworkManager::Private::verifyWifiUpload()
{
    // The card name is stored before the state turns to Verifying, so handlers of that change can
    // read it. It also forms the verify path: "a.nc" becomes "/sd/a.nc".
    uploadStatus.setCardName(q.lastCompletedUploadName());
    setUploadState(UploadState::Verifying);
    // Support reported by either object is enough to start the check. With neither, the upload is
    // settled as passed without one.
    if (wifiUpload->verifySupported() || firmware->supportsVerification())
        beginUploadVerify(QStringLiteral("/sd/") + uploadStatus.cardName(), true);
    else
        finishVerify(true, QString());
}

void JNetworkManager::Private::onFirmwareUploadEnd()
{
    // Once the HTTP reply has moved the state on, a late message is ignored, so the upload is not
    // completed twice.
    if (q.uploadState() != UploadState::Uploading)
        return;
    // A refusal noted by onFirmwareUploadRefusal outranks the end message; the failure is left to
    // the POST's own outcome.
    if (!wifiUpload->refusal().isEmpty()) {
        qCWarning(logNetworking) << "uploadEnd MSG ignored: the firmware already refused this upload";
        return;
    }
    qCInfo(logNetworking) << "uploadEnd backstop: HTTP upload reply lost/stalled — completing from"
                          << "the firmware's WS success MSG (file is already on the SD card)";
    // The pending reply is dropped first. The steps after it stand in for what the
    // transferFinished and succeeded handlers would have done, in the same order.
    wifiUpload->abortReply();
    connection->setTransferInProgress(false);
    runDeferredFirmwareRequest();
    uploadStatus.setSucceeded(true);
    verifyWifiUpload();
}

void JNetworkManager::Private::onFirmwareUploadRefusal(bool noSpace, const QString &value)
{
    if (q.uploadState() != UploadState::Uploading)
        return;
    // The refusal is only recorded here, without changing the upload state; onFirmwareUploadEnd
    // reads it back later.
    wifiUpload->noteRefusal(noSpace, value, verifier->sourceSize());
}

void JNetworkManager::Private::abandonUploadAdmission()
{
    wifiUpload->abandonAdmission();
}

void JNetworkManager::cancelWifiUpload()
{
    // Copied before the abort and the abandoned admission, so that the name and authority needed
    // for the delete do not depend on what those calls leave in the upload.
    const std::optional<WifiUpload::Target> target = d->wifiUpload->target();
    d->wifiUpload->abortReply();
    d->abandonUploadAdmission();
    // A running verify is stopped and its queued commands are cancelled before the delete is
    // queued below; in the opposite order cancelAll could remove the delete as well.
    if (uploadState() == UploadState::Verifying) {
        d->verifier->stop();
        d->httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
    }
    // The partial file is removed from the plotter that received it, even if the address changed since.
    if (target && !target->cardName.isEmpty() && !target->authority.isEmpty() && d->httpQueue) {
        QueuedCommand remove = makeSdDeleteCommand(false, target->cardName, false, target->authority);
        remove.onError = [](const QString &reason) {
            qCWarning(logNetworking).noquote() << "cancelWifiUpload: partial file not removed:" << reason;
        };
        d->httpQueue->enqueue(std::move(remove));
    }
    d->connection->setTransferInProgress(false);
    d->runDeferredFirmwareRequest();
    setAutoUploadRequested(false);
    d->uploadStatus.setSucceeded(false);
    d->uploadStatus.setLastError(tr("Upload cancelled"));
    // The session is closed as Cancelled first; failWifiUpload then puts the link in the Error
    // state with the same text, so a cancel also ends in uploadCompleted(false).
    d->endUploadSession(UploadOutcome::Cancelled, d->uploadStatus.lastError());
    d->failWifiUpload(d->uploadStatus.lastError());
}

// Unlike cancelWifiUpload, this queues no delete; the message tells the user that a partial file
// may remain.
void JNetworkManager::Private::abortWifiUploadForAddressChange()
{
    // Evaluated once, before the verifier is stopped, because the answer is needed again below. A
    // verify that does not run over Wi-Fi is not affected by the new address.
    const bool verifyingOverWifi
        = q.uploadState() == UploadState::Verifying && verifier->isVerifying() && verifier->overWifi();
    if (!wifiUpload->isPosting() && !wifiUpload->isWaitingForAdmission() && !verifyingOverWifi)
        return;
    abandonUploadAdmission();
    wifiUpload->abortReply();
    if (verifyingOverWifi) {
        verifier->stop();
        httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
    }
    connection->setTransferInProgress(false);
    q.setAutoUploadRequested(false);
    uploadStatus.setSucceeded(false);
    uploadStatus.setLastError(tr("The plotter address changed during an upload. The upload was stopped; a "
                                 "partial file may remain on the previous plotter."));
    endUploadSession(UploadOutcome::Cancelled, uploadStatus.lastError());
    failWifiUpload(uploadStatus.lastError());
}

// Takes the source file and the target directory from stored state, so both must be set before the
// call. The actual start is left to requestUpload.
void JNetworkManager::startWifiUpload()
{
    UploadRequest request;
    request.sourcePath = d->uploadFile;
    request.destRelDir = d->uploadStatus.targetRelDir();
    request.transport = RequestedTransport::Wifi;
    request.origin = UploadOrigin::Automation;
    request.autoPlot = autoTriggerPlotRequested();
    request.overwrite = OverwritePolicy::ReplaceAndRecord;
    request.kind = UploadKind::GCode;
    requestUpload(request);
}

void JNetworkManager::retryWifiUpload()
{
    // Leftover commands are cancelled before the resend. The state reset sits inside the callback,
    // so it happens only when resendLastUpload runs it, directly before the new start.
    d->httpQueue->cancelAll(QStringLiteral("WiFi upload retry"));
    d->resendLastUpload([this] {
        resetUploadState();
        startWifiUpload();
    });
}

}  // namespace rv::plotter
