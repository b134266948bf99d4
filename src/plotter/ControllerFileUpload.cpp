/*
 * Posts a firmware or configuration file to the controller and reports the outcome through
 * signals. post() checks the file and the line, builds the form, sends it and starts a timer;
 * whichever of the reply and the timer comes first settles the upload. A reply without a network
 * error goes to readReply(), which judges the JSON answer. Each way an upload ends also clears the
 * progress and the file name shown.
 */
#include "plotter/ControllerFileUpload.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "base/LocalPathFromUrl.h"
#include "plotter/ConnectionState.h"
#include "plotter/ControllerUrl.h"
#include "plotter/INetworkAccessor.h"
#include "plotter/LinkSettings.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/WifiUpload.h"

namespace rv::plotter {

namespace {

// What differs between the firmware and the configuration POST.
struct ControllerFileKind
{
    const char *urlPath;
    const char *openWarning;
    const char *timeoutWarning;
    const char *timeoutText;
    const char *networkWarning;
    // Here %1 takes the reason, while the timeout text above is used whole.
    const char *failureText;
    const char *successLog;
};

constexpr ControllerFileKind kFirmwareKind {"/updatefw",
    "Cannot open firmware binary:", "uploadFirmwareBinary: response timeout", "Firmware upload timed out",
    "Network Error in uploadFirmwareBinary:", "Firmware upload failed: %1", "Upload FW Successful"};
constexpr ControllerFileKind kConfigKind {"/files",
    "Cannot open config file:", "uploadConfigFile: response timeout", "Config upload timed out",
    "Network Error in uploadConfigFile:", "Config upload failed: %1", "Upload config Successful"};

}  // namespace

ControllerFileUpload::ControllerFileUpload(const LinkSettings &settings, const LinkTrace &diagnostics,
    const ConnectionState &connection, INetworkAccessor *accessor, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_diagnostics(diagnostics)
    , m_connection(connection)
    , m_accessor(accessor)
{ }

ControllerFileUpload::~ControllerFileUpload() = default;

QString ControllerFileUpload::redact(const QString &text) const
{
    return m_diagnostics.redact(text);
}

// A file dialog hands a "file:" URL; anything else is a path already.
void ControllerFileUpload::setFirmwareBinary(const QString &path)
{
    const QString local = rv::base::localPathFromUrlString(path);
    // The converted paths are compared, so a "file:" URL and the plain path of the same file count
    // as equal and announce nothing.
    if (local == m_firmwareBinary)
        return;
    m_firmwareBinary = local;
    Q_EMIT fwBinaryChanged(m_firmwareBinary);
}

void ControllerFileUpload::setConfigFile(const QString &path)
{
    m_configFile = rv::base::localPathFromUrlString(path);
}

void ControllerFileUpload::setLastUploadFileName(const QString &name)
{
    if (name == m_lastUploadFileName)
        return;
    m_lastUploadFileName = name;
    Q_EMIT lastUploadFileNameChanged();
}

void ControllerFileUpload::clearDisplay()
{
    Q_EMIT progressCleared();
    setLastUploadFileName(QString());
}

void ControllerFileUpload::post(bool firmware, const QString &path)
{
    const ControllerFileKind &kind = firmware ? kFirmwareKind : kConfigKind;
    const QString failureText = QString::fromLatin1(kind.failureText);
    const QString fileName = QFileInfo(path).fileName();
    // Captures nothing but this, so copies of it can live on in the handlers after post() has
    // returned. The display is cleared last, so listeners to the failure signals can still read
    // the file name.
    const auto reportFailure = [this](const QString &message) {
        Q_EMIT uploadError(message);
        Q_EMIT fwOrConfigUploadFailed(message);
        Q_EMIT uploadCompleted(false);
        clearDisplay();
    };
    const QString ip = m_settings.plotterAddress();
    // Owned here until release() below, so the early returns close and delete the file.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(logNetworking).noquote() << kind.openWarning << path;
        reportFailure(failureText.arg(QStringLiteral("cannot open ") + fileName));
        return;
    }
    setLastUploadFileName(fileName);
    // The controller takes one file at a time; a skipped POST says so at once.
    if (m_connection.transferInProgress()) {
        reportFailure(failureText.arg(QStringLiteral("another file transfer is in progress")));
        return;
    }
    // For "plot.cfg" the configuration form gets "/plot.cfgS" and "/plot.cfg"; firmware gets the
    // fixed "/firmware.binS" whatever the file is called, with "/" and its real name after it.
    const QString slashName = QLatin1Char('/') + fileName;
    QHttpMultiPart *form = firmware
        ? WifiUpload::buildForm(file.release(), {}, QStringLiteral("/firmware.binS"), slashName)
        : WifiUpload::buildForm(
            file.release(), {QStringLiteral("path")}, slashName + QLatin1Char('S'), slashName);
    const QUrl url(controllerUrlPrefix() + ip + QLatin1String(kind.urlPath));
    QNetworkRequest request(url);
    const int timeoutMs = firmware ? m_tuning.firmwareUploadTimeoutMs : m_tuning.configUploadTimeoutMs;
    // This timeout aborts a transfer on which no bytes move for that long; the timer started at
    // the end, with the same length, limits the whole upload even while bytes still flow.
    request.setTransferTimeout(timeoutMs);
    // A redirect is not followed, so the file goes to no address but this one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_accessor->post(request, form);
    // Without a reply the form has no parent to delete it, so it is released here.
    if (!reply) {
        form->deleteLater();
        reportFailure(failureText.arg(QStringLiteral("could not start the transfer")));
        return;
    }
    // The form has to live as long as the reply is reading from it; as its child it is deleted
    // along with it.
    form->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this,
        [this](qint64 sent, qint64 total) { Q_EMIT progress(sent, total); });
    // This handler only logs; the finished handler below settles the upload and tells the user.
    connect(reply, &QNetworkReply::errorOccurred, this, [](QNetworkReply::NetworkError error) {
        qCWarning(logNetworking).noquote()
            << "Network error occurred:"
            << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    });

    // This call's own reply settles it: an overlapping upload's answer must not.
    auto handled = std::make_shared<bool>(false);
    auto timer = new QTimer(this);
    timer->setSingleShot(true);
    // The handlers copy kind and share the flag, because post() has returned by the time they run.
    connect(timer, &QTimer::timeout, this, [handled, timer, kind, reportFailure] {
        timer->deleteLater();
        if (*handled)
            return;
        *handled = true;
        qCWarning(logNetworking).noquote() << kind.timeoutWarning;
        reportFailure(QString::fromLatin1(kind.timeoutText));
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, url, handled, timer, kind, firmware, fileName, failureText, reportFailure] {
            // Deferred, because the reply is still emitting the signal being handled.
            reply->deleteLater();
            const QByteArray body = reply->readAll();
            const bool failed = reply->error() != QNetworkReply::NoError;
            QString message;
            if (failed) {
                qCWarning(logNetworking).noquote()
                    << "Error in POST request to" << redact(url.toString()) << ":" << reply->errorString();
                // Reads 0 when the error came before any HTTP answer, as with a refused
                // connection.
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // A busy or low-memory text takes precedence; the network error string is used
                // only when there is none.
                message = WifiUpload::busyOrLowMemoryText(status, reply, body);
                if (message.isEmpty())
                    message = reply->errorString();
                Q_EMIT networkError(message);
            } else {
                Q_EMIT receivedResponse(body);
            }
            // After a timeout the failure is already announced. A late reply is still passed on by
            // networkError or receivedResponse above, but must not give a second verdict.
            if (*handled)
                return;
            *handled = true;
            // Stopped before the verdict, so no timeout follows a settled upload.
            timer->stop();
            timer->deleteLater();
            if (failed) {
                qCWarning(logNetworking).noquote() << kind.networkWarning << peerTextForLog(message);
                reportFailure(failureText.arg(message));
                return;
            }
            // The controller boots with the configuration its setting names.
            if (readReply(body, firmware, failureText) && !firmware)
                Q_EMIT configUploaded(fileName);
        });
    timer->start(timeoutMs);
}

bool ControllerFileUpload::readReply(const QByteArray &body, bool firmware, const QString &failureText)
{
    // Text that does not parse gives a null document, and a JSON array is no object either; both
    // count as malformed.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        qCWarning(logNetworking) << "Invalid JSON response";
        // The text keeps the link manager's translation context.
        const QString error
            = QCoreApplication::translate("JNetworkManager", "Malformed response from plotter");
        Q_EMIT malformedReply(error);
        Q_EMIT fwOrConfigUploadFailed(failureText.arg(error));
        clearDisplay();
        return false;
    }
    clearDisplay();
    // The match is exact: "ok", a missing status or one that is not a string all give false.
    const bool ok = document.object().value(QLatin1String("status")).toString() == QLatin1String("Ok");
    if (ok)
        qCInfo(logNetworking).noquote() << (firmware ? kFirmwareKind.successLog : kConfigKind.successLog);
    // A well-formed refusal is announced only by false here; the failure signals are left to
    // transport errors and malformed answers.
    if (firmware)
        Q_EMIT uploadFWCompleted(ok);
    else
        Q_EMIT uploadCfgCompleted(ok);
    return ok;
}

}  // namespace rv::plotter
