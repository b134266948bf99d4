#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "plotter/CompiledPattern.h"
#include "plotter/ConnectionError.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/SdFilesModel.h"
#include "settings/PlotterVersion.h"

#include <memory>

namespace {

const QRegularExpression &sizeCompletion()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral("\\[SIZE:[^\\]]*\\]\\s*\\nok\\s*\\n?$"));
    return re;
}

const QRegularExpression &sizeAnswer()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral("\\[SIZE:([^|\\]]+)\\|BYTES:(\\d+)\\]"));
    return re;
}

const QRegularExpression &checksumCompletion()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral("\\[CHECKSUM:[^\\]]*\\]\\s*\\nok\\s*\\n?$"));
    return re;
}

const QRegularExpression &checksumAnswer()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral("\\[CHECKSUM:([^|\\]]+)\\|SHA256:([0-9A-Fa-f]+)\\]"));
    return re;
}

constexpr int kMaxSizeReprobes = 2;

// The controller's answer to a size or checksum query of a path it does not
// have; its generic text ("bad number format") says nothing true here.
constexpr int kFileNotOnCardError = 2;

}  // namespace

QUrl JNetworkManager::espCommandUrl(const QString &ip, const QString &commandText) const
{
    return QUrl(m_urlPrefix + ip + QStringLiteral("/command?commandText=")
        + QString::fromLatin1(QUrl::toPercentEncoding(commandText)));
}

bool JNetworkManager::firmwareSupportsVerification() const
{
    if (m_detectedFirmwareVersion.isEmpty())
        return false;
    QString version = m_detectedFirmwareVersion;
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    return !isFirmwareVersionOlder(version, QStringLiteral("2.9.9"));
}

bool JNetworkManager::uploadVerifySkippedForSize() const
{
    return m_verifyUploadChecksum && firmwareSupportsVerification()
        && QFileInfo(m_uploadFile).size() > kChecksumSizeLimit;
}

void JNetworkManager::startDeferredVerify()
{
    if (!m_deferredVerify)
        return;
    m_deferredVerify = false;
    m_deferredVerifyTimer.stop();
    beginUploadVerify(m_deferredVerifyPath, false);
}

void JNetworkManager::beginUploadVerify(const QString &sdPath, bool overWifi)
{
    m_verifying = true;
    m_verifyPath = sdPath;
    m_verifyOverWifi = overWifi;
    m_verifyProbeAttempts = 0;
    m_unverifiedReason.clear();
    ++m_verifyGeneration;
    enqueueSizeProbe(m_verifyGeneration);
}

void JNetworkManager::enqueueSizeProbe(quint64 generation)
{
    const QString path = m_verifyPath;
    if (m_verifyOverWifi) {
        const QString ip = plotterIp();
        if (!ip.isEmpty() && isWebSocketConnected())
            enqueueWifiSizeProbe(ip, path, generation);
        else
            onSizeProbeFailed(QStringLiteral("WiFi link unavailable"), generation);
        return;
    }
    QueuedCommand command;
    UsbPayload payload;
    payload.line = (QStringLiteral("$SD/Size=") + path + QLatin1Char('\n')).toUtf8();
    payload.completionPattern = sizeCompletion();
    command.payload = payload;
    command.timeoutMs = m_tuning.sizeQueryTimeoutMs;
    command.label = QStringLiteral("size:") + path;
    command.onSuccess
        = [this, path, generation](const QByteArray &reply) { onSizeReply(reply, path, generation); };
    // The queue reports the firmware error first, then the failure.
    const auto absent = std::make_shared<bool>(false);
    command.onFirmwareError
        = [absent](int number, const QByteArray &) { *absent = number == kFileNotOnCardError; };
    command.onError = [this, generation, absent](
                          const QString &reason) { onSizeProbeFailed(reason, generation, *absent); };
    m_usbQueue->enqueue(std::move(command));
}

void JNetworkManager::enqueueWifiSizeProbe(const QString &ip, const QString &sdPath, quint64 generation)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {espCommandUrl(ip, QStringLiteral("[ESP223]") + sdPath)};
    command.timeoutMs = m_tuning.sizeQueryTimeoutMs;
    command.retryEnabled = true;
    command.maxRetries = 2;
    command.label = QStringLiteral("size:") + sdPath;
    command.onSuccess
        = [this, sdPath, generation](const QByteArray &reply) { onSizeReply(reply, sdPath, generation); };
    command.onError = [this, generation](const QString &reason) { onSizeProbeFailed(reason, generation); };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::onSizeReply(const QByteArray &reply, const QString &expectedPath, quint64 generation)
{
    if (!verificationCurrent(generation))
        return;
    const QString text = QString::fromUtf8(reply);
    const QRegularExpressionMatch match = sizeAnswer().match(text);
    if (match.hasMatch() && match.captured(1).trimmed() == expectedPath) {
        const qint64 expected = m_uploadFileSize >= 0 ? m_uploadFileSize : QFileInfo(m_uploadFile).size();
        if (match.captured(2).toLongLong() == expected)
            onSizeVerified(generation);
        else
            finishVerify(
                false, tr("Upload incomplete \u2014 the stored file size does not match the source"));
        return;
    }
    if (m_verifyOverWifi && !text.contains(QLatin1String("[SIZE:"))
        && m_verifyProbeAttempts < kMaxSizeReprobes) {
        ++m_verifyProbeAttempts;
        qCInfo(logNetworking).noquote() << "Size reply carried no [SIZE: line (" + text.trimmed()
                + "); re-probing" << QStringLiteral("%1/%2").arg(m_verifyProbeAttempts).arg(kMaxSizeReprobes);
        reprobeSize(generation);
        return;
    }
    if (checksumStepApplies()) {
        // A matching checksum can still verify the upload.
        onSizeVerified(generation);
        return;
    }
    qCInfo(logNetworking).noquote() << "Size reply unusable (" + text.trimmed() + ")";
    concludeUnverified(QStringLiteral("size reply unusable"), generation);
}

void JNetworkManager::onSizeProbeFailed(const QString &reason, quint64 generation, bool cardSaysAbsent)
{
    if (!verificationCurrent(generation))
        return;
    const QString said = cardSaysAbsent ? QStringLiteral("file not on the card") : reason;
    if (!m_verifyOverWifi && m_verifyProbeAttempts < kMaxSizeReprobes) {
        ++m_verifyProbeAttempts;
        qCInfo(logNetworking).noquote() << "Size probe failed (" + said
                + "); re-probing" << QStringLiteral("%1/%2").arg(m_verifyProbeAttempts).arg(kMaxSizeReprobes);
        reprobeSize(generation);
        return;
    }
    qCInfo(logNetworking).noquote() << "Size probe failed (" + said + ") after retries";
    if (cardSaysAbsent) {
        finishVerify(false, fileNotOnCardText());
        return;
    }
    concludeUnverified(reason, generation);
}

QString JNetworkManager::fileNotOnCardText()
{
    return tr("The plotter reports the file is not on its card after the upload");
}

// An answer that proves nothing still leaves one question: is the file on the
// card at all? A complete listing without it makes the upload a failure.
void JNetworkManager::concludeUnverified(const QString &reason, quint64 generation)
{
    const quint64 listing = requestFileListRefresh();
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connectFilelistCompletedFor(
        this, [this, listing, generation, reason, connection](quint64 id, bool ok) {
            if (id != listing)
                return;
            disconnect(*connection);
            if (!verificationCurrent(generation))
                return;
            const QString cardPath = m_verifyPath.mid(4);  // without "/sd/"
            if (ok && filemodel()->listingComplete() && !filemodel()->containsPath(cardPath)) {
                qCInfo(logNetworking).noquote() << "Upload verify: a complete listing lacks" << cardPath;
                finishVerify(false, fileNotOnCardText());
                return;
            }
            qCInfo(logNetworking).noquote()
                << "Upload verify: completing UNVERIFIED (" + reason + ") — auto-plot suppressed";
            finishVerifyUnverified(reason, false);
        });
}

void JNetworkManager::reprobeSize(quint64 generation)
{
    QTimer::singleShot(m_verifyOverWifi ? 500 : 0, this, [this, generation] {
        if (verificationCurrent(generation))
            enqueueSizeProbe(generation);
    });
}

bool JNetworkManager::checksumStepApplies() const
{
    return m_verifyUploadChecksum && firmwareSupportsVerification()
        && QFileInfo(m_uploadFile).size() <= kChecksumSizeLimit
        && (!m_verifyOverWifi || m_wifiChecksumSwitch);
}

void JNetworkManager::onSizeVerified(quint64 generation)
{
    if (!verificationCurrent(generation))
        return;
    if (checksumStepApplies())
        beginContentHashVerify(m_verifyPath, generation);
    else
        finishVerify(true, QString());
}

void JNetworkManager::beginContentHashVerify(const QString &path, quint64 generation)
{
    const auto onFailure = [this, generation](const QString &reason) {
        if (verificationCurrent(generation))
            finishVerifyUnverified(reason, true);
    };
    QueuedCommand command;
    command.timeoutMs = m_tuning.checksumQueryTimeoutMs;
    command.label = QStringLiteral("checksum:") + path;
    command.onSuccess
        = [this, path, generation](const QByteArray &reply) { onChecksumReply(reply, path, generation); };
    command.onError = onFailure;
    if (m_verifyOverWifi) {
        const QString ip = plotterIp();
        if (ip.isEmpty() || !isWebSocketConnected()) {
            finishVerifyUnverified(QStringLiteral("WiFi link unavailable"), true);
            return;
        }
        command.payload = HttpGetPayload {espCommandUrl(ip, QStringLiteral("[ESP222]") + path)};
        command.retryEnabled = true;
        command.maxRetries = 2;
        m_httpQueue->enqueue(std::move(command));
        return;
    }
    UsbPayload payload;
    payload.line = (QStringLiteral("$SD/Checksum=") + path + QLatin1Char('\n')).toUtf8();
    payload.completionPattern = checksumCompletion();
    command.payload = payload;
    m_usbQueue->enqueue(std::move(command));
}

void JNetworkManager::onChecksumReply(
    const QByteArray &reply, const QString &expectedPath, quint64 generation)
{
    if (!verificationCurrent(generation))
        return;
    const QRegularExpressionMatch match = checksumAnswer().match(QString::fromUtf8(reply));
    if (match.hasMatch() && match.captured(1).trimmed() == expectedPath) {
        if (match.captured(2).compare(QString::fromLatin1(m_localSha256), Qt::CaseInsensitive) == 0)
            finishVerify(true, QString());
        else
            finishVerify(false, tr("Upload verification failed (checksum mismatch)"));
        return;
    }
    finishVerifyUnverified(QStringLiteral("no usable checksum from the plotter"), true);
}

void JNetworkManager::finishVerify(bool ok, const QString &reason)
{
    m_verifying = false;
    if (!ok) {
        m_lastUploadError = reason.isEmpty() ? tr("Upload verification failed") : reason;
        m_uploadSucceeded = false;
        reportConnectionError(int(rvsvg::ConnectionError::Code::UploadChecksumMismatch), m_lastUploadError,
            transportText(m_verifyOverWifi ? WiFi : USB));
        setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
        Q_EMIT uploadCompleted(false);
        return;
    }
    m_uploadVerified = true;
    m_uploadSucceeded = true;
    m_unverifiedReason.clear();
    setUploadState(UploadState::Completing);
    Q_EMIT uploadCompleted(true);
    if (m_autoTriggerPlotRequested) {
        qCInfo(logNetworking).noquote() << "finishVerify: auto-plot armed — post-upload"
                                        << "listing skipped; settle-to-Idle re-lists";
    } else {
        sdList();
    }
    pollAfterUpload();
}

void JNetworkManager::finishVerifyUnverified(const QString &reason, bool relist)
{
    m_verifying = false;
    m_uploadVerified = false;
    m_uploadSucceeded = true;
    m_unverifiedReason = reason.isEmpty() ? QStringLiteral("size check failed") : reason;
    disarmAutoPlot();
    endUploadSession(UploadOutcome::Inconclusive, m_unverifiedReason);
    setUploadState(UploadState::Completing);
    Q_EMIT uploadCompleted(true);
    if (relist)
        sdList();
    pollAfterUpload();
}

void JNetworkManager::pollAfterUpload()
{
    if (m_serialOpen)
        m_postXmodemPollTimer.start(m_tuning.postTransferPollMs);
    else if (isWebSocketConnected())
        m_webSocket->sendTextMessage(QStringLiteral("?"));
}

void JNetworkManager::stopVerification()
{
    m_verifying = false;
    ++m_verifyGeneration;
    m_deferredVerify = false;
    m_deferredVerifyTimer.stop();
}
