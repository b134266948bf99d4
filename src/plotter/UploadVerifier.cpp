/*
 * Checks that an uploaded file really is on the card as sent, by asking the controller for its
 * size and, where that step applies, its SHA-256. begin() starts the size probe on the USB or HTTP
 * queue, and the callbacks carry the run onward until it emits finished, unverified or
 * interrupted. Answers that prove nothing lead to a fresh card listing, which can still show that
 * the file is missing. begin() and stop() raise m_generation, and each callback carries the number
 * of its run so that late answers to an older one are dropped.
 */
#include "plotter/UploadVerifier.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

#include "plotter/CompiledPattern.h"
#include "plotter/ControllerUrl.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/IWebSocketChannel.h"
#include "plotter/LinkSettings.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/SdCardLink.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UsbCommandQueue.h"

namespace rv::plotter {

namespace {

// The reply counts as complete only once the closing ok line follows the bracketed line, as in
// "[SIZE:/sd/a.nc|BYTES:1200]\r\nok\r\n"; the \s* parts absorb the carriage returns.
const QRegularExpression &sizeCompletion()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral("\\[SIZE:[^\\]]*\\]\\s*\\nok\\s*\\n?$"));
    return re;
}

// Captures the path and the byte count: "[SIZE:/sd/a.nc|BYTES:1200]" gives "/sd/a.nc" and "1200".
// The path is captured so that the caller can reject an answer about another file.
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

// Counts repeats, not probes: with 2, a run sends at most three size probes from here. Retries
// made by the HTTP queue itself are not included.
constexpr int kMaxSizeReprobes = 2;

// The controller's answer to a size or checksum query of a path it does not
// have; its generic text ("bad number format") says nothing true here.
constexpr int kFileNotOnCardError = 2;

}  // namespace

UploadVerifier::UploadVerifier(const CardQueries &queries, const QString &sourcePath,
    UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue, SdListingSource &listing, QObject *parent)
    : QObject(parent)
    , m_queries(queries)
    , m_sourcePath(sourcePath)
    , m_usbQueue(usbQueue)
    , m_httpQueue(httpQueue)
    , m_listing(listing)
{
    m_deferredTimer.setSingleShot(true);
    connect(&m_deferredTimer, &QTimer::timeout, this, &UploadVerifier::deferredDue);
}

UploadVerifier::~UploadVerifier() = default;

// Has to be set before the answers come in, since they are judged against these values. A negative
// size makes onSizeReply() fall back to the source file's size on disk, and replacing asks for the
// checksum even where it was not wanted otherwise.
void UploadVerifier::setSource(const QByteArray &sha256Hex, qint64 size, bool replacing)
{
    m_sourceSha256 = sha256Hex;
    m_sourceSize = size;
    m_replacing = replacing;
}

// Nothing is sent yet: the path waits until the timer fires or takeDeferred() collects it. A
// second call replaces the path and restarts the wait.
void UploadVerifier::deferUsbVerify(const QString &sdPath)
{
    m_deferredPath = sdPath;
    m_deferred = true;
    m_overWifi = false;
    m_deferredTimer.start(m_tuning.deferredVerifyMs);
}

// Hands the waiting path out once and stops the timer, so the same check is not also started by
// the timeout; a further call returns nullopt.
std::optional<QString> UploadVerifier::takeDeferred()
{
    if (!m_deferred)
        return std::nullopt;
    m_deferred = false;
    m_deferredTimer.stop();
    return m_deferredPath;
}

void UploadVerifier::begin(const QString &sdPath, bool overWifi)
{
    m_verifying = true;
    m_path = sdPath;
    m_overWifi = overWifi;
    m_probeAttempts = 0;
    // Raised before the first probe, so that answers still under way for an earlier run no longer
    // match.
    ++m_generation;
    enqueueSizeProbe(m_generation);
}

// Commands already queued are not withdrawn; raising the generation makes their callbacks return
// without effect.
void UploadVerifier::stop()
{
    m_verifying = false;
    ++m_generation;
    m_deferred = false;
    m_deferredTimer.stop();
}

void UploadVerifier::enqueueSizeProbe(quint64 generation)
{
    const QString path = m_path;
    if (m_overWifi) {
        const QString ip = m_queries.settings.wifiAddress();
        // Without an address or a connected socket the card cannot be asked at all, so the run
        // reports interrupted instead of trying a listing. This signal can be emitted before
        // begin() returns.
        if (!ip.isEmpty() && m_queries.socket.state() == QAbstractSocket::ConnectedState)
            enqueueWifiSizeProbe(ip, path, generation);
        else
            Q_EMIT interrupted(QStringLiteral("WiFi link unavailable"));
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
    // Both callbacks share the flag through the pointer, as each lambda holds its own copy of what
    // it captures. It lets the failure handler tell "no such file" from a timeout or another
    // error.
    command.onFirmwareError
        = [absent](int number, const QByteArray &) { *absent = number == kFileNotOnCardError; };
    command.onError = [this, generation, absent](
                          const QString &reason) { onSizeProbeFailed(reason, generation, *absent); };
    m_usbQueue->enqueue(std::move(command));
}

void UploadVerifier::enqueueWifiSizeProbe(const QString &ip, const QString &sdPath, quint64 generation)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {controllerCommandUrl(ip, QStringLiteral("[ESP223]") + sdPath)};
    command.timeoutMs = m_tuning.sizeQueryTimeoutMs;
    // Over HTTP the queue repeats failed requests itself, which is why onSizeProbeFailed()
    // re-probes only for USB.
    command.retryEnabled = true;
    command.maxRetries = 2;
    command.label = QStringLiteral("size:") + sdPath;
    command.onSuccess
        = [this, sdPath, generation](const QByteArray &reply) { onSizeReply(reply, sdPath, generation); };
    command.onError = [this, generation](const QString &reason) { onSizeProbeFailed(reason, generation); };
    m_httpQueue->enqueue(std::move(command));
}

void UploadVerifier::onSizeReply(const QByteArray &reply, const QString &expectedPath, quint64 generation)
{
    if (!current(generation))
        return;
    const QString text = QString::fromUtf8(reply);
    const QRegularExpressionMatch match = sizeAnswer().match(text);
    // An answer naming another path says nothing about this upload and is treated like an unusable
    // one.
    if (match.hasMatch() && match.captured(1).trimmed() == expectedPath) {
        const qint64 expected = m_sourceSize >= 0 ? m_sourceSize : QFileInfo(m_sourcePath).size();
        const qint64 stored = match.captured(2).toLongLong();
        // With 1200 bytes sent, a stored size of 1200 moves on to onSizeVerified(), while 1000
        // ends the run as a failure without a checksum.
        if (stored == expected) {
            onSizeVerified(generation);
            return;
        }
        qCInfo(logNetworking).noquote() << "Upload verify: size mismatch -- the card holds" << stored
                                        << "bytes, the file sent has" << expected;
        Q_EMIT finished(false, tr("Upload incomplete \u2014 the stored file size does not match the source"));
        return;
    }
    // Only a Wi-Fi reply without any size line is worth asking again. One that has the line but
    // another path or an unreadable count goes straight to the checksum or the listing.
    if (m_overWifi && !text.contains(QLatin1String("[SIZE:")) && m_probeAttempts < kMaxSizeReprobes) {
        ++m_probeAttempts;
        qCInfo(logNetworking).noquote()
            << "Size reply carried no [SIZE: line (" + peerTextForLog(text.trimmed()) + "); re-probing"
            << QStringLiteral("%1/%2").arg(m_probeAttempts).arg(kMaxSizeReprobes);
        reprobeSize(generation);
        return;
    }
    if (checksumStepApplies()) {
        // A matching checksum can still verify the upload.
        onSizeVerified(generation);
        return;
    }
    qCInfo(logNetworking).noquote() << "Size reply unusable (" + peerTextForLog(text.trimmed()) + ")";
    concludeUnverified(QStringLiteral("size reply unusable"), generation);
}

void UploadVerifier::onSizeProbeFailed(const QString &reason, quint64 generation, bool cardSaysAbsent)
{
    if (!current(generation))
        return;
    const QString said = cardSaysAbsent ? QStringLiteral("file not on the card") : reason;
    // Even "file not on the card" is asked again before it is believed. Over USB the first and
    // second failures re-probe, and the third decides.
    if (!m_overWifi && m_probeAttempts < kMaxSizeReprobes) {
        ++m_probeAttempts;
        qCInfo(logNetworking).noquote() << "Size probe failed (" + said + "); re-probing"
                                        << QStringLiteral("%1/%2").arg(m_probeAttempts).arg(kMaxSizeReprobes);
        reprobeSize(generation);
        return;
    }
    qCInfo(logNetworking).noquote() << "Size probe failed (" + said + ") after retries";
    // A firm answer that the file is absent is a failure in itself and needs no listing; other
    // reasons prove nothing and go on to one.
    if (cardSaysAbsent) {
        Q_EMIT finished(false, fileNotOnCardText());
        return;
    }
    concludeUnverified(reason, generation);
}

QString UploadVerifier::fileNotOnCardText()
{
    return tr("The plotter reports the file is not on its card after the upload");
}

// An answer that proves nothing still leaves one question: is the file on the
// card at all? A complete listing without it makes the upload a failure.
void UploadVerifier::concludeUnverified(const QString &reason, quint64 generation)
{
    const quint64 listing = m_listing.requestFileListRefresh();
    // The connection is known only after the connect call returns, yet the slot must be able to
    // remove it, so both share it through this pointer.
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = m_listing.connectFilelistCompletedFor(
        this, [this, listing, generation, reason, connection](quint64 id, bool ok) {
            // Other listings may finish in the meantime; only the one requested here counts.
            if (id != listing)
                return;
            // Done before the generation check, so that a run that was stopped also removes its
            // connection.
            disconnect(*connection);
            if (!current(generation))
                return;
            // Relies on the path starting with "/sd/": "/sd/jobs/a.nc" becomes "jobs/a.nc", the
            // form looked up in the listing. m_path still belongs to this run, as the generation
            // was just checked.
            const QString cardPath = m_path.mid(4);  // without "/sd/"
            const sdFilesModel *files = m_listing.filemodel();
            // A failed or partial listing cannot prove absence, so it ends as unverified rather
            // than as a failure.
            if (ok && files->listingComplete() && !files->containsPath(cardPath)) {
                qCInfo(logNetworking).noquote() << "Upload verify: a complete listing lacks" << cardPath;
                Q_EMIT finished(false, fileNotOnCardText());
                return;
            }
            qCInfo(logNetworking).noquote()
                << "Upload verify: completing UNVERIFIED (" + reason + ") — auto-plot suppressed";
            Q_EMIT unverified(reason, false);
        });
}

void UploadVerifier::reprobeSize(quint64 generation)
{
    // Even the zero delay for USB waits for the event loop, so the new probe is not enqueued from
    // inside the queue's callback. stop() may run before the timer fires, hence the second
    // generation check.
    QTimer::singleShot(m_overWifi ? 500 : 0, this, [this, generation] {
        if (current(generation))
            enqueueSizeProbe(generation);
    });
}

// Replacing a file asks for the checksum by itself, because the size may also fit the older file.
// The limit is tested against the source file's size on disk, not against m_sourceSize.
bool UploadVerifier::checksumStepApplies() const
{
    return (m_checksumWanted || m_replacing) && m_queries.firmware.supportsVerification()
        && QFileInfo(m_sourcePath).size() <= kChecksumSizeLimit;
}

// Also reached from onSizeReply() with an unusable size answer, but only when the checksum step
// applies, so the plain success at the end always rests on a matching size.
void UploadVerifier::onSizeVerified(quint64 generation)
{
    if (!current(generation))
        return;
    if (checksumStepApplies()) {
        beginContentHashVerify(m_path, generation);
        return;
    }
    if (m_replacing) {
        // An upload that never landed leaves the older file, maybe of the same size.
        qCInfo(logNetworking).noquote() << "Upload verify: only the size matched, and a file of that name was"
                                        << "on the card before; the file is too large to checksum";
        concludeUnverified(QStringLiteral("size alone cannot tell it from the file it replaced"), generation);
        return;
    }
    Q_EMIT finished(true, QString());
}

// A failed checksum query is not a mismatch: it leads to the listing and not directly to a failed
// upload.
void UploadVerifier::onChecksumFailed(const QString &reason, quint64 generation)
{
    if (current(generation))
        concludeUnverified(reason, generation);
}

void UploadVerifier::beginContentHashVerify(const QString &path, quint64 generation)
{
    const auto onFailure
        = [this, generation](const QString &reason) { onChecksumFailed(reason, generation); };
    QueuedCommand command;
    command.timeoutMs = m_tuning.checksumQueryTimeoutMs;
    command.label = QStringLiteral("checksum:") + path;
    command.onSuccess
        = [this, path, generation](const QByteArray &reply) { onChecksumReply(reply, path, generation); };
    command.onError = onFailure;
    if (m_overWifi) {
        const QString ip = m_queries.settings.wifiAddress();
        // Checked again because the link may have dropped since the size probe.
        if (ip.isEmpty() || m_queries.socket.state() != QAbstractSocket::ConnectedState) {
            Q_EMIT interrupted(QStringLiteral("WiFi link unavailable"));
            return;
        }
        command.payload = HttpGetPayload {controllerCommandUrl(ip, QStringLiteral("[ESP222]") + path)};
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

void UploadVerifier::onChecksumReply(const QByteArray &reply, const QString &expectedPath, quint64 generation)
{
    if (!current(generation))
        return;
    const QRegularExpressionMatch match = checksumAnswer().match(QString::fromUtf8(reply));
    if (match.hasMatch() && match.captured(1).trimmed() == expectedPath) {
        const QString stored = match.captured(2);
        // Hex digits may come in either case, so "AB12" and "ab12" count as equal.
        if (stored.compare(QString::fromLatin1(m_sourceSha256), Qt::CaseInsensitive) == 0) {
            Q_EMIT finished(true, QString());
            return;
        }
        qCInfo(logNetworking).noquote() << "Upload verify: checksum mismatch -- the card's SHA-256" << stored
                                        << "the file sent" << QString::fromLatin1(m_sourceSha256);
        Q_EMIT finished(false, tr("Upload verification failed (checksum mismatch)"));
        return;
    }
    concludeUnverified(QStringLiteral("no usable checksum from the plotter"), generation);
}

}  // namespace rv::plotter
