/*
 * Sends one file to the plotter as a multipart POST and reduces the outcome to succeeded or to
 * failed with a text for the user. prepare clears the previous upload's marks, buildForm makes the
 * form, post waits at the HTTP gate, onAdmitted starts the transfer and onFinished judges the
 * reply. m_generation tells a current gate answer from an abandoned one, and m_reply does the same
 * for replies. While the POST runs, noteRefusal can store the plotter's own reason, which takes
 * precedence over the other failure texts.
 */
#include "plotter/WifiUpload.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/INetworkAccessor.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"

namespace rv::plotter {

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
    // The part doesn't take ownership, so the file must live as long as the form is being sent;
    // buildForm ensures that by parenting it.
    part.setBodyDevice(file);
    return part;
}

// Gives the enumerator's name, such as "ContentNotFoundError", for the log.
QString errorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

}  // namespace

WifiUpload::WifiUpload(ConnectionState &connection, const DetectedFirmware &firmware,
    const LinkTrace &diagnostics, INetworkAccessor *accessor, std::shared_ptr<PlotterHttpAdmission> admission,
    QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_firmware(firmware)
    , m_diagnostics(diagnostics)
    , m_accessor(accessor)
    , m_admission(std::move(admission))
{ }

WifiUpload::~WifiUpload() = default;

// The leading names become fields with empty bodies. The size goes ahead of the content, so the
// receiver can read it first: a 2048-byte file sends "2048".
QHttpMultiPart *WifiUpload::buildForm(
    QFile *file, const QStringList &leadingNames, const QString &sizeName, const QString &fileName)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QString &name : leadingNames)
        form->append(textPart(name, QByteArray()));
    form->append(textPart(sizeName, QByteArray::number(file->size())));
    form->append(filePart(fileName, file));
    // Deleting the form now deletes the file object too, which the error and abandon paths rely
    // on.
    file->setParent(form);
    return form;
}

QString WifiUpload::busyOrLowMemoryText(int status, const QNetworkReply *reply, const QByteArray &body)
{
    if (status == 409) {
        return tr("The plotter is busy (a job, motion or another file operation is in progress) and refused "
                  "the upload. Try again once it is idle.");
    }
    // A 503 alone isn't enough: without the header or the "Low memory" body this returns an empty
    // text, and the caller falls back to failureText.
    if (status == 503 && (reply->hasRawHeader("Retry-After") || body.startsWith("Low memory")))
        return tr("The plotter is low on memory and asked to retry. Wait a few seconds and try again.");
    return {};
}

QString WifiUpload::redact(const QString &text) const
{
    return m_diagnostics.redact(text);
}

// Must run before each upload, since post doesn't reset these: a refusal left from the last file
// would be reported for the next one.
void WifiUpload::prepare()
{
    m_allBytesSent = false;
    m_verifySupported = false;
    m_refusal.clear();
}

void WifiUpload::post(const QUrl &url, QHttpMultiPart *form, const QString &destination)
{
    // Each upload gets a new number, carried by its gate callback, so that an answer to an earlier
    // request can be recognised.
    const quint64 generation = ++m_generation;
    m_waitingForAdmission = true;
    // Held here while it waits: abandoning the wait deletes it with its open file.
    m_waitingForm = form;
    m_ticket = m_admission->requestTicket(
        true, this, [this, url, generation, destination](AdmissionOutcome outcome, AdmissionGrant grant) {
            onAdmitted(outcome, std::move(grant), url, generation, destination);
        });
}

void WifiUpload::onAdmitted(AdmissionOutcome outcome, AdmissionGrant grant, const QUrl &url,
    quint64 generation, const QString &destination)
{
    // An older upload's form went when its wait was abandoned.
    if (generation != m_generation) {
        // The gate may have granted the old request; the slot is given back at once so that it
        // doesn't block other requests.
        grant.release();
        return;
    }
    QHttpMultiPart *form = m_waitingForm.data();
    m_waitingForm = nullptr;
    m_waitingForAdmission = false;
    if (outcome != AdmissionOutcome::Granted || !form) {
        if (form)
            form->deleteLater();
        Q_EMIT failed(tr("Upload cancelled"));
        return;
    }
    // Held for the whole transfer; onFinished or abortReply releases it.
    m_grant = std::move(grant);
    m_connection.setTransferInProgress(true);
    Q_EMIT transferStarted();
    QNetworkRequest request(url);
    // Limits the time without any data moving, not the total time, so a large file may take longer
    // as long as it progresses.
    request.setTransferTimeout(m_tuning.wifiUploadStallMs);
    // A redirect answer is a refusal: the file goes to this plotter or nowhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_accessor->post(request, form);
    if (!reply) {
        qCWarning(logNetworking) << "uploadToServer: network accessor returned a null reply;"
                                 << "releasing admission and failing the upload";
        // Without a reply nothing owns the form, so it is deleted here together with its file.
        form->deleteLater();
        // The POST never started after all.
        m_connection.setTransferInProgress(false);
        m_grant.release();
        Q_EMIT failed(tr("Upload failed: could not start the transfer."));
        return;
    }
    m_reply = reply;
    // The form and its file now live exactly as long as the reply that reads from them.
    form->setParent(reply);
    m_target = Target {destination, url.authority()};
    // Noted at the start because the detected firmware may change during the transfer; onFinished
    // accepts support seen at either time.
    m_verifySupported = m_firmware.supportsVerification();
    connect(reply, &QNetworkReply::uploadProgress, this, &WifiUpload::onProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void WifiUpload::onProgress(qint64 sent, qint64 total)
{
    Q_EMIT progress(sent, total);
}

void WifiUpload::onFinished(QNetworkReply *finished)
{
    if (finished != m_reply.data()) {
        // Taken by a quiet stop, or a reply of an earlier upload.
        finished->deleteLater();
        return;
    }
    QNetworkReply *reply = finished;
    // The reply, the target and the gate slot are given up before any signal goes out, so a slot
    // doesn't find this upload still active.
    m_reply = nullptr;
    m_target.reset();
    m_grant.release();
    m_connection.setTransferInProgress(false);
    Q_EMIT transferFinished();
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();

    // Without an HTTP response the attribute is empty and the status is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray body = reply->readAll();
    if (error != QNetworkReply::NoError) {
        // The whole file went out but no answer came back, so the plotter may well have it. With
        // firmware that supports verification this counts as succeeded; a noted refusal or any
        // HTTP status rules that out.
        if (status == 0 && m_allBytesSent && m_refusal.isEmpty()
            && (m_verifySupported || m_firmware.supportsVerification())) {
            qCWarning(logNetworking).noquote() << "uploadToServer: POST transport error after all bytes sent"
                                               << "(err=" << errorName(error) << reply->errorString()
                                               << "); probing instead of failing closed";
            Q_EMIT succeeded();
            return;
        }
        qCWarning(logNetworking).noquote() << "uploadToServer: FAILED status=" << status
                                           << "err=" << errorName(error) << "errStr=" << reply->errorString();
        QString message = m_refusal;
        if (message.isEmpty())
            message = busyOrLowMemoryText(status, reply, body);
        // The stall time-out cancels the transfer and shows up as this error. A stop through
        // abortReply doesn't get here, because it clears m_reply first.
        if (message.isEmpty() && error == QNetworkReply::OperationCanceledError)
            message = tr("Upload stalled — no response from the plotter");
        if (message.isEmpty())
            message = failureText(status);
        Q_EMIT failed(message);
        return;
    }
    qCInfo(logNetworking).noquote() << "uploadToServer: SUCCESS status=" << status
                                    << "responseBytes=" << body.size()
                                    << "body=" << peerTextForLog(redact(QString::fromUtf8(body)), 200);
    // A 2xx status can still carry a failure in its JSON: {"status":"Ok"} succeeds,
    // {"status":"Busy"} fails with "Busy", and a status that isn't a string gives "Upload failed".
    // A body without a status field succeeds.
    if (status == 0 || (status >= 200 && status < 300)) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const QJsonObject object = document.object();
        if (document.isObject() && object.contains(QLatin1String("status"))) {
            const QString statusText = object.value(QLatin1String("status")).toString();
            if (statusText != QLatin1String("Ok")) {
                QString message = !m_refusal.isEmpty() ? m_refusal
                    : !statusText.isEmpty()            ? statusText
                                                       : tr("Upload failed");
                qCWarning(logNetworking).noquote()
                    << "uploadToServer: body status indicates failure:" << message;
                Q_EMIT failed(message);
                return;
            }
        }
        Q_EMIT succeeded();
        return;
    }
    // Redirects end here, for example a 302, since they aren't followed and aren't transport
    // errors.
    const QString text = QString::fromUtf8(body).trimmed();
    QString message = m_refusal;
    if (message.isEmpty()) {
        // Only a short text that doesn't look like JSON is shown to the user; otherwise the status
        // number stands in for it.
        const bool plain = !text.isEmpty() && text.size() <= 80 && !text.startsWith(QLatin1Char('{'))
            && !text.startsWith(QLatin1Char('['));
        message = plain ? tr("The plotter rejected the upload: %1").arg(text)
                        : tr("The plotter rejected the upload (HTTP %1)").arg(status);
    }
    qCWarning(logNetworking).noquote()
        << "uploadToServer: non-2xx status" << status << "without a transport error; failing:" << message;
    Q_EMIT failed(message);
}

// The transport's own text (its URL, its reply phrase) stays in the log.
QString WifiUpload::failureText(int status)
{
    if (status >= 500) {
        return tr("The plotter could not store the upload (HTTP %1). Try again; if it keeps failing, "
                  "restart the plotter.")
            .arg(status);
    }
    if (status >= 400)
        return tr("The plotter refused the upload (HTTP %1). Try again once it is idle.").arg(status);
    // Reached for a status below 400, including 0 when no response came.
    return tr("The connection to the plotter broke during the upload. Check that the plotter is on and "
              "on the network, then try again.");
}

void WifiUpload::noteRefusal(bool noSpace, const QString &value, qint64 sentSize)
{
    // A refusal counts only while a POST is running.
    if (!m_reply)
        return;
    QString message;
    if (noSpace) {
        message
            = tr("Not enough free space on the plotter's SD card for this file. Delete files from the card "
                 "and try again.");
    } else {
        // With 2048 bytes sent, the value "2048" is accepted as this upload's, while "1024" or a
        // text that isn't a number is ignored.
        bool ok = false;
        const qint64 expected = value.toLongLong(&ok, 10);
        // Another transfer's size: not ours.
        if (!ok || expected != sentSize)
            return;
        message = tr("The plotter rejected the upload: the file it received did not match the size sent.");
    }
    // The first reason stays; later ones don't replace it.
    if (!m_refusal.isEmpty())
        return;
    qCWarning(logNetworking).noquote() << "WiFi upload refused by the plotter:" << peerTextForLog(message);
    m_refusal = message;
}

void WifiUpload::abortReply()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply)
        return;
    // Cleared before abort(), which emits finished at once: onFinished then sees a foreign reply
    // and emits no outcome.
    m_reply = nullptr;
    m_target.reset();
    m_grant.release();
    reply->abort();
    // The files are closed now instead of at the later deletion, so they don't stay open until the
    // event loop runs.
    for (QFile *file : reply->findChildren<QFile *>())
        file->close();
    reply->deleteLater();
}

void WifiUpload::abandonAdmission()
{
    // Raised before the ticket is cancelled, so an answer that still arrives is taken as outdated
    // and only returns its grant.
    ++m_generation;
    m_waitingForAdmission = false;
    m_ticket.cancel();
    if (QHttpMultiPart *form = m_waitingForm.data()) {
        m_waitingForm = nullptr;
        form->deleteLater();
    }
}

}  // namespace rv::plotter
