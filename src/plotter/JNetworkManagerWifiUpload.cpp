#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "plotter/INetworkAccessor.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/SdDeleteCommand.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadVerifier.h"
#include "settings/JSettings.h"

namespace {

QHttpPart textPart(const QString &name, const QByteArray &body)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QStringLiteral("form-data; name=\"%1\"").arg(name).toUtf8());
    part.setBody(body);
    return part;
}

// The file streams from disk; the form owns it.
QHttpPart filePart(const QString &fileName, QFile *file)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
        QStringLiteral("form-data; name=\"myfile[]\"; filename=\"%1\"").arg(fileName).toUtf8());
    part.setBodyDevice(file);
    return part;
}

QString errorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

}  // namespace

QHttpMultiPart *JNetworkManager::buildUploadForm(
    QFile *file, const QStringList &leadingNames, const QString &sizeName, const QString &fileName)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QString &name : leadingNames)
        form->append(textPart(name, QByteArray()));
    form->append(textPart(sizeName, QByteArray::number(file->size())));
    form->append(filePart(fileName, file));
    file->setParent(form);
    return form;
}

QString JNetworkManager::busyOrLowMemoryText(int status, const QNetworkReply *reply, const QByteArray &body)
{
    if (status == 409) {
        return tr("The plotter is busy (a job, motion or another file operation is in progress) and refused "
                  "the upload. Try again once it is idle.");
    }
    if (status == 503 && (reply->hasRawHeader("Retry-After") || body.startsWith("Low memory")))
        return tr("The plotter is low on memory and asked to retry. Wait a few seconds and try again.");
    return {};
}

void JNetworkManager::failWifiUpload(const QString &message)
{
    m_uploadSucceeded = false;
    m_lastUploadError = message;
    setUploadState(UploadState::Error);
    Q_EMIT uploadErrorChanged();
    Q_EMIT uploadCompleted(false);
}

void JNetworkManager::setUploadTargetDir(const QString &dir)
{
    m_uploadTargetRelDir = dir;
}

void JNetworkManager::uploadToServer(const QString &filePath)
{
    const QString destination = sdFilesModel::joinPath(m_uploadTargetRelDir, QFileInfo(filePath).fileName());
    startWifiTransfer(filePath, destination);
}

void JNetworkManager::startWifiTransfer(const QString &filePath, const QString &destination)
{
    QString refusal;
    if (!takeUploadSdGate(&refusal)) {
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
    m_allBytesSent = false;
    m_uploadVerifySupported = false;
    m_uploadRefusal.clear();
    setUploadSdRelName(destination, true);

    const qint64 size = file->size();
    QHttpMultiPart *form = buildUploadForm(file.release(), {}, destination + QLatin1Char('S'), destination);
    QUrl url(m_urlPrefix + m_settings->plotterIP() + QStringLiteral("/upload"));
    url.setQuery(QUrlQuery {{QStringLiteral("dontlist"), QStringLiteral("yes")}});
    qCInfo(logNetworking).noquote() << "uploadToServer: POST" << redact(url.toString())
                                    << "file=" << destination << "size=" << size << "bytes";

    const quint64 generation = ++m_uploadGeneration;
    m_waitingForUploadAdmission = true;
    // Held here while it waits: abandoning the wait deletes it with its open file.
    m_waitingUploadForm = form;
    m_uploadTicket = m_httpAdmission->requestTicket(true, this,
        [this, url, generation, destination](rvsvg::AdmissionOutcome outcome, rvsvg::AdmissionGrant grant) {
            onWifiUploadAdmitted(outcome, std::move(grant), url, generation, destination);
        });
}

void JNetworkManager::onWifiUploadAdmitted(rvsvg::AdmissionOutcome outcome, rvsvg::AdmissionGrant grant,
    const QUrl &url, quint64 generation, const QString &destination)
{
    // An older upload's form went when its wait was abandoned.
    if (generation != m_uploadGeneration) {
        grant.release();
        return;
    }
    QHttpMultiPart *form = m_waitingUploadForm.data();
    m_waitingUploadForm = nullptr;
    m_waitingForUploadAdmission = false;
    if (outcome != rvsvg::AdmissionOutcome::Granted || !form) {
        if (form)
            form->deleteLater();
        failWifiUpload(tr("Upload cancelled"));
        return;
    }
    m_uploadGrant = std::move(grant);
    m_fileTransferInProgress = true;
    setUploadState(UploadState::Uploading);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_tuning.wifiUploadStallMs);
    // A redirect answer is a refusal: the file goes to this plotter or nowhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_networkAccessor->post(request, form);
    if (!reply) {
        qCWarning(logNetworking) << "uploadToServer: network accessor returned a null reply;"
                                 << "releasing admission and failing the upload";
        form->deleteLater();
        m_fileTransferInProgress = false;
        m_uploadGrant.release();
        failWifiUpload(tr("Upload failed: could not start the transfer."));
        return;
    }
    m_uploadReply = reply;
    form->setParent(reply);
    m_uploadTarget = UploadTarget {destination, url.authority()};
    m_uploadVerifySupported = firmwareSupportsVerification();
    connect(reply, &QNetworkReply::uploadProgress, this, &JNetworkManager::onTransferProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onWifiUploadFinished(reply); });
}

void JNetworkManager::onTransferProgress(qint64 sent, qint64 total)
{
    // A long transfer keeps the status channel quiet; it is not a lost link.
    m_webSocketKeepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
    if (total <= 0) {
        setUploadPercent(-1);
        return;
    }
    setUploadPercent(float(double(sent) / double(total) * 100.0));
    if (sent >= total)
        m_allBytesSent = true;
}

void JNetworkManager::runDeferredFirmwareRequest()
{
    if (!m_firmwareRequestDeferred || m_fileTransferInProgress)
        return;
    m_firmwareRequestDeferred = false;
    if (!m_detectedFirmwareVersion.isEmpty() || !isWebSocketConnected())
        return;
    ++m_firmwareRequestGeneration;
    m_firmwareBareAnswers = 0;
    requestWifiFirmwareVersion();
}

void JNetworkManager::verifyWifiUpload()
{
    m_uploadedCardName = lastCompletedUploadName();
    setUploadState(UploadState::Verifying);
    if (m_uploadVerifySupported || firmwareSupportsVerification())
        beginUploadVerify(QStringLiteral("/sd/") + m_uploadedCardName, true);
    else
        finishVerify(true, QString());
}

void JNetworkManager::onWifiUploadFinished(QNetworkReply *finished)
{
    if (finished != m_uploadReply.data()) {
        // Taken by a quiet stop, or a reply of an earlier upload.
        finished->deleteLater();
        return;
    }
    QNetworkReply *reply = finished;
    m_uploadReply = nullptr;
    m_uploadTarget.reset();
    m_fileTransferInProgress = false;
    m_uploadGrant.release();
    runDeferredFirmwareRequest();
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray body = reply->readAll();
    if (error != QNetworkReply::NoError) {
        if (status == 0 && m_allBytesSent && m_uploadRefusal.isEmpty()
            && (m_uploadVerifySupported || firmwareSupportsVerification())) {
            qCWarning(logNetworking).noquote() << "uploadToServer: POST transport error after all bytes sent"
                                               << "(err=" << errorName(error) << reply->errorString()
                                               << "); probing instead of failing closed";
            m_uploadSucceeded = true;
            verifyWifiUpload();
            return;
        }
        qCWarning(logNetworking).noquote() << "uploadToServer: FAILED status=" << status
                                           << "err=" << errorName(error) << "errStr=" << reply->errorString();
        QString message = m_uploadRefusal;
        if (message.isEmpty())
            message = busyOrLowMemoryText(status, reply, body);
        if (message.isEmpty() && error == QNetworkReply::OperationCanceledError)
            message = tr("Upload stalled — no response from the plotter");
        if (message.isEmpty())
            message = reply->errorString();
        failWifiUpload(message);
        return;
    }
    qCInfo(logNetworking).noquote() << "uploadToServer: SUCCESS status=" << status
                                    << "responseBytes=" << body.size()
                                    << "body=" << redact(QString::fromUtf8(body.left(200)));
    if (status == 0 || (status >= 200 && status < 300)) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const QJsonObject object = document.object();
        if (document.isObject() && object.contains(QLatin1String("status"))) {
            const QString statusText = object.value(QLatin1String("status")).toString();
            if (statusText != QLatin1String("Ok")) {
                QString message = !m_uploadRefusal.isEmpty() ? m_uploadRefusal
                    : !statusText.isEmpty()                  ? statusText
                                                             : tr("Upload failed");
                qCWarning(logNetworking).noquote()
                    << "uploadToServer: body status indicates failure:" << message;
                failWifiUpload(message);
                return;
            }
        }
        m_uploadSucceeded = true;
        verifyWifiUpload();
        return;
    }
    const QString text = QString::fromUtf8(body).trimmed();
    QString message = m_uploadRefusal;
    if (message.isEmpty()) {
        const bool plain = !text.isEmpty() && text.size() <= 80 && !text.startsWith(QLatin1Char('{'))
            && !text.startsWith(QLatin1Char('['));
        message = plain ? tr("The plotter rejected the upload: %1").arg(text)
                        : tr("The plotter rejected the upload (HTTP %1)").arg(status);
    }
    qCWarning(logNetworking).noquote()
        << "uploadToServer: non-2xx status" << status << "without a transport error; failing:" << message;
    failWifiUpload(message);
}

void JNetworkManager::onFirmwareUploadEnd()
{
    if (m_uploadState != UploadState::Uploading)
        return;
    if (!m_uploadRefusal.isEmpty()) {
        qCWarning(logNetworking) << "uploadEnd MSG ignored: the firmware already refused this upload";
        return;
    }
    qCInfo(logNetworking) << "uploadEnd backstop: HTTP upload reply lost/stalled — completing from"
                          << "the firmware's WS success MSG (file is already on the SD card)";
    abortUploadReply();
    m_fileTransferInProgress = false;
    runDeferredFirmwareRequest();
    m_uploadSucceeded = true;
    verifyWifiUpload();
}

void JNetworkManager::onFirmwareUploadRefusal(bool noSpace, const QString &value)
{
    if (m_uploadState != UploadState::Uploading || !m_uploadReply)
        return;
    QString message;
    if (noSpace) {
        message
            = tr("Not enough free space on the plotter's SD card for this file. Delete files from the card "
                 "and try again.");
    } else {
        bool ok = false;
        const qint64 expected = value.toLongLong(&ok, 10);
        // Another transfer's size: not ours.
        if (!ok || expected != m_verifier->sourceSize())
            return;
        message = tr("The plotter rejected the upload: the file it received did not match the size sent.");
    }
    if (!m_uploadRefusal.isEmpty())
        return;
    qCWarning(logNetworking).noquote() << "WiFi upload refused by the plotter:" << message;
    m_uploadRefusal = message;
}

void JNetworkManager::abortUploadReply()
{
    QNetworkReply *reply = m_uploadReply.data();
    if (!reply)
        return;
    m_uploadReply = nullptr;
    m_uploadTarget.reset();
    m_uploadGrant.release();
    reply->abort();
    for (QFile *file : reply->findChildren<QFile *>())
        file->close();
    reply->deleteLater();
}

void JNetworkManager::abandonUploadAdmission()
{
    ++m_uploadGeneration;
    m_waitingForUploadAdmission = false;
    m_uploadTicket.cancel();
    if (QHttpMultiPart *form = m_waitingUploadForm.data()) {
        m_waitingUploadForm = nullptr;
        form->deleteLater();
    }
}

void JNetworkManager::cancelWifiUpload()
{
    const std::optional<UploadTarget> target = m_uploadTarget;
    abortUploadReply();
    abandonUploadAdmission();
    if (m_uploadState == UploadState::Verifying) {
        stopVerification();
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
    m_uploadSucceeded = false;
    m_lastUploadError = tr("Upload cancelled");
    endUploadSession(UploadOutcome::Cancelled, m_lastUploadError);
    failWifiUpload(m_lastUploadError);
}

void JNetworkManager::abortWifiUploadForAddressChange()
{
    const bool verifyingOverWifi
        = m_uploadState == UploadState::Verifying && m_verifier->isVerifying() && m_verifier->overWifi();
    if (!m_uploadReply && !m_waitingForUploadAdmission && !verifyingOverWifi)
        return;
    abandonUploadAdmission();
    abortUploadReply();
    if (verifyingOverWifi) {
        stopVerification();
        m_httpQueue->cancelAll(QStringLiteral("upload cancelled during verify"));
    }
    m_fileTransferInProgress = false;
    setAutoUploadRequested(false);
    m_uploadSucceeded = false;
    m_lastUploadError = tr("The plotter address changed during an upload. The upload was stopped; a partial "
                           "file may remain on the previous plotter.");
    endUploadSession(UploadOutcome::Cancelled, m_lastUploadError);
    failWifiUpload(m_lastUploadError);
}

void JNetworkManager::startWifiUpload()
{
    rvsvg::UploadRequest request;
    request.sourcePath = m_uploadFile;
    request.destRelDir = m_uploadTargetRelDir;
    request.transport = rvsvg::RequestedTransport::Wifi;
    request.origin = rvsvg::UploadOrigin::Automation;
    request.autoPlot = m_autoTriggerPlotRequested;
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
