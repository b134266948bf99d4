/*
 * Keeps the card's listing in a model, deletes card files and makes folders, with the USB and HTTP
 * command queues as its two ways out. A listing goes from list() through one of the enqueue
 * methods to finish(), and its id in m_inFlightId tells the current reply from a late one.
 * requestRefresh() reserves an id ahead of its listing, so a waiter can match it with
 * completedFor. Two backstop timers end a listing or a reservation that nothing else settled.
 * Automatic listings enter through maybeRefresh(), which adds holds and a minimum gap of its own.
 */
#include "plotter/SdCardFiles.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

#include "plotter/CompiledPattern.h"
#include "plotter/ConnectionState.h"
#include "plotter/ControllerUrl.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/LinkClock.h"
#include "plotter/LinkSettings.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/PlotStart.h"
#include "plotter/ReceivePath.h"
#include "plotter/ReplyValidators.h"
#include "plotter/SdDeleteCommand.h"
#include "plotter/SdFilesModel.h"
#include "plotter/SdOperationOwner.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbCommandQueue.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiChannel.h"

namespace rv::plotter {

namespace {

// Runs done at most once, always from a later turn of the event loop, so a
// caller may start the next delete from inside it.
struct DeleteFinisher
{
    // Tells whether the card object still exists when a late reply comes; if it is gone, done is
    // dropped.
    QPointer<SdCardFiles> card;
    SdCardFiles::DeleteDone done;
    // Shared by the copies in the success and error handlers, so whichever runs first silences the
    // other.
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);

    void operator()(bool ok, const QString &message) const
    {
        if (*finished)
            return;
        *finished = true;
        if (!done || !card)
            return;
        // With card as the context, the call is also dropped if the object is destroyed before the
        // next turn.
        QTimer::singleShot(0, card, [done = done, ok, message] { done(ok, message); });
    }
};

}  // namespace

SdCardFiles::SdCardFiles(const ReceivePath &receive, const ConnectionState &connection,
    const WifiChannel &channel, const LinkSettings &settings, const UploadStatus &uploadStatus,
    const LinkClock &clock, UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue, SdOperationOwner &owner,
    QObject *parent)
    : QObject(parent)
    , m_receive(receive)
    , m_connection(connection)
    , m_channel(channel)
    , m_settings(settings)
    , m_uploadStatus(uploadStatus)
    , m_clock(clock)
    , m_usbQueue(usbQueue)
    , m_httpQueue(httpQueue)
    , m_owner(owner)
    , m_model(std::make_unique<sdFilesModel>())
{
    for (QTimer *timer : {&m_backstopTimer, &m_reservedTimer, &m_refreshCooldownTimer}) {
        timer->setSingleShot(true);
        // Their deadlines are checked against the wall clock to the millisecond.
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_backstopTimer, &QTimer::timeout, this, &SdCardFiles::onBackstop);
    connect(&m_reservedTimer, &QTimer::timeout, this, &SdCardFiles::onReservedBackstop);
    // The end of the hold changes refreshBlockedReason() without any other event, so the timer has
    // to announce it.
    connect(&m_refreshCooldownTimer, &QTimer::timeout, this, &SdCardFiles::canRefreshChanged);
    connect(m_model.get(), &sdFilesModel::listingStateChanged, this, &SdCardFiles::canRefreshChanged);
}

SdCardFiles::~SdCardFiles() = default;

bool SdCardFiles::plotterBusy() const
{
    return isMachineBusy(m_receive.machineState());
}

// Holds back automatic listings only: maybeRefresh() asks it, while list() called directly
// doesn't.
bool SdCardFiles::autoListingHeld() const
{
    using State = UploadStatus::State;
    const State state = m_uploadStatus.state();
    return m_connection.transferInProgress() || state == State::Connecting
        || state == State::WaitingForMachine || state == State::Uploading
        || (m_usb && m_usb->reprobePending());
}

// Blocks listings between an accepted run and the first status that shows the plotter busy. With
// the clock at 10000 and a hold of 3000 ms, list() refuses until the clock reads 13000.
void SdCardFiles::startRunAcceptedHold()
{
    const qint64 until = m_clock.nowMs() + m_tuning.runAcceptedListingHoldMs;
    const bool expired = m_refreshBlockedUntilMs > 0 && m_clock.nowMs() >= m_refreshBlockedUntilMs;
    m_refreshBlockedUntilMs = until;
    const qint64 left = until - m_clock.nowMs();
    // The cap keeps the timer within one hold length even if the clock steps back between the two
    // readings.
    if (left > 0)
        m_refreshCooldownTimer.start(int(std::min<qint64>(left, m_tuning.runAcceptedListingHoldMs)));
    Q_EMIT canRefreshChanged();
    if (expired)
        Q_EMIT canRefreshChanged();
}

// Emits nothing, so the button's state is not announced from here.
void SdCardFiles::dropRefreshHold()
{
    m_refreshBlockedUntilMs = 0;
    m_refreshCooldownTimer.stop();
}

// An empty string means a refresh is allowed. The first two checks match the refusals in list(),
// so a change to one needs the same change in the other.
QString SdCardFiles::refreshBlockedReason() const
{
    if (plotterBusy())
        return tr("The plotter is busy. The file list refreshes when it is idle.");
    if (m_refreshBlockedUntilMs > 0 && m_clock.nowMs() < m_refreshBlockedUntilMs)
        return tr("A plot is starting. The file list refreshes when it is idle.");
    if (m_running && m_model->listingState() == sdFilesModel::ListingState::Loading)
        return tr("A refresh is already running.");
    return {};
}

// Starts a listing, or refuses it while the plotter is busy or a run was just accepted. A call
// during a running listing is only remembered in m_again, so several such calls lead to one more
// listing.
void SdCardFiles::list()
{
    if (plotterBusy()) {
        qCInfo(logNetworking).noquote() << "sdList: plotter busy ("
                + machineStateDisplayText(m_receive.machineState())
                + ") — listing skipped; settle-to-Idle re-lists";
        refuseFresh(QStringLiteral("plotter busy"));
        return;
    }
    if (m_refreshBlockedUntilMs > 0 && m_clock.nowMs() < m_refreshBlockedUntilMs) {
        qCInfo(logNetworking).noquote() << "sdList: $SD/Run acknowledged, no status frame yet"
                                        << "— listing skipped; settle-to-Idle re-lists";
        refuseFresh(QStringLiteral("post-run motion hold-off"));
        return;
    }
    if (m_running) {
        m_again = true;
        return;
    }
    // A reserved id is used up here, so the waiter that got it from requestRefresh() hears of this
    // very listing. Otherwise a new number is taken; 0 is kept for "none".
    const quint64 id = m_reservedId != 0 ? m_reservedId : ++m_seq;
    m_inFlightId = id;
    m_reservedId = 0;
    m_reservedTimer.stop();
    m_sdMenuConfirmSent = false;
    // One deadline for the whole operation, covering the confirming attempt and the legacy
    // fall-back as well, since neither restarts it.
    m_backstopTimer.start(m_tuning.sdListBackstopMs);
    m_model->beginLoading(id);
    m_running = true;
    // Sent after m_running is set, because refreshBlockedReason() reads it.
    Q_EMIT canRefreshChanged();

    if (m_connection.serialOpen()) {
        enqueueUsbListing(id);
        return;
    }
    const QString ip = m_settings.wifiAddress();
    // No way to reach the card: the listing ends at once as failed, and the gap is cleared so that
    // the next automatic attempt needn't wait.
    if (ip.isEmpty() || !m_channel.isConnected() || m_connection.transferInProgress()) {
        finish(id, false, false);
        m_lastAutoListMs = 0;
        return;
    }
    if (m_sdMenuUnsupported)
        enqueueLegacyFallback(ip, id);
    else
        enqueueSdMenuAttempt(ip, id);
}

// Asks for a listing that begins after this call. One already in flight may have read the card
// before the caller's change, so it isn't joined: a new id waits behind it and finish() starts it.
// Callers that come before that start share the id.
quint64 SdCardFiles::requestRefresh()
{
    if (m_reservedId != 0)
        return m_reservedId;
    const quint64 id = ++m_seq;
    m_reservedId = id;
    // Covers the wait behind another listing; list() stops it when the reservation is taken up.
    m_reservedTimer.start(m_tuning.sdListBackstopMs);
    if (m_inFlightId == 0)
        list();
    return id;
}

// The single end of every listing. An id that isn't in flight is ignored, so a reply after the
// backstop changes nothing.
void SdCardFiles::finish(quint64 id, bool ok, bool refusedBySdJob)
{
    if (id == 0 || id != m_inFlightId)
        return;
    // The state is cleared before any signal goes out, so a handler that asks for a new listing
    // finds none in flight.
    m_inFlightId = 0;
    m_sdMenuConfirmSent = false;
    m_sdMenuEmptyCount = 0;
    m_backstopTimer.stop();
    m_running = false;
    Q_EMIT canRefreshChanged();
    // A failure caused by a card job or a busy plotter is passed to the model as deferred, apart
    // from a real one.
    const bool deferred = !ok && (refusedBySdJob || plotterBusy());
    m_model->finishLoading(id, ok, deferred);
    Q_EMIT completedFor(id, ok);
    // m_inFlightId is tested again because a handler of completedFor may have started the reserved
    // listing already.
    if (m_reservedId != 0 && m_inFlightId == 0) {
        // The reserved listing also serves the plain request remembered in m_again; left set, it
        // would cause a second listing.
        m_again = false;
        dispatchReservedLater();
    }
}

void SdCardFiles::dispatchReservedLater()
{
    QTimer::singleShot(0, this, [this] {
        // Both are checked again, as the reservation may have been taken up or refused before this
        // turn.
        if (m_reservedId != 0 && m_inFlightId == 0)
            list();
    });
}

// Runs the listing remembered while another was running. It must follow finish(), which drops the
// request when a reserved listing covers it.
void SdCardFiles::afterSettled()
{
    if (!m_again)
        return;
    m_again = false;
    QTimer::singleShot(0, this, &SdCardFiles::list);
}

void SdCardFiles::refuseFresh(const QString &reason)
{
    // A plain list() call has no waiter to answer, and a reservation behind a running listing
    // stays, since finish() will start it.
    if (m_reservedId == 0 || m_inFlightId != 0)
        return;
    const quint64 id = std::exchange(m_reservedId, 0);
    m_reservedTimer.stop();
    qCInfo(logNetworking).noquote() << "sdListFresh refused:" << reason;
    // Sent from a later turn, so that requestRefresh() has returned the id before its refusal is
    // heard.
    QTimer::singleShot(0, this, [this, id] { Q_EMIT completedFor(id, false); });
}

// The queued command itself isn't cancelled; once finish() has cleared the id, its handlers return
// without touching the model.
void SdCardFiles::onBackstop()
{
    if (m_inFlightId == 0)
        return;
    const quint64 id = m_inFlightId;
    qCWarning(logNetworking).noquote() << "sdList: operation backstop fired -- no attempt settled listing"
                                       << id << "; reporting failure so waiters are released";
    m_lastAutoListMs = 0;
    finish(id, false, false);
}

void SdCardFiles::onReservedBackstop()
{
    if (m_reservedId == 0)
        return;
    // Cleared before the signal, so a handler that calls requestRefresh() gets a new id and not
    // the failed one.
    const quint64 id = std::exchange(m_reservedId, 0);
    qCWarning(logNetworking).noquote() << "sdList: reserved fresh listing" << id
                                       << "was never dispatched; reporting failure so waiters are released";
    Q_EMIT completedFor(id, false);
}

void SdCardFiles::enqueueUsbListing(quint64 id)
{
    // The reply is complete only at an "ok" line right after the terminator line, at the very end:
    // "SDCACHE-END\r\nok\r\n" matches, while an "ok" with no terminator before it doesn't.
    static const QRegularExpression complete
        = compiledPattern(QStringLiteral("SDCACHE-END[^\\n]*\\nok\\s*\\n?$"));
    QueuedCommand command;
    UsbPayload payload;
    payload.line = "$SD/ListMenu\n";
    payload.completionPattern = complete;
    command.payload = payload;
    command.timeoutMs = m_tuning.usbListTimeoutMs;
    command.label = QStringLiteral("SdListMenu");
    command.onSuccess = [this, id](const QByteArray &reply) {
        if (id == 0 || id != m_inFlightId)
            return;
        // The model is filled before finish() releases the waiters, so they read the new entries.
        applySdCacheListing(reply);
        Q_EMIT filelistCompleted();
        finish(id, true, false);
        afterSettled();
    };
    command.onError = [this, id](const QString &text) {
        if (id == 0 || id != m_inFlightId)
            return;
        // The card is busy with a job: not again until the plotter is idle.
        const bool refused = text.contains(QLatin1String("error:120"));
        finish(id, false, refused);
        qCWarning(logNetworking).noquote() << "sdList failed:" << peerTextForLog(text);
        if (refused) {
            qCInfo(logNetworking).noquote() << "sdList: firmware refused the listing"
                                            << "(SD job active) — not retrying until Idle";
            // A remembered request would meet the same refusal, so it is dropped. m_lastAutoListMs
            // stays as it is, and the minimum gap still holds.
            m_again = false;
            return;
        }
        // Zero means no earlier automatic listing, so the next maybeRefresh() isn't held by the
        // gap after this failure.
        m_lastAutoListMs = 0;
        afterSettled();
    };
    m_usbQueue->enqueue(std::move(command));
}

// Lists over HTTP with "/sdmenu". It may be queued twice for one id, the second time to confirm an
// empty answer.
void SdCardFiles::enqueueSdMenuAttempt(const QString &ip, quint64 id)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl(controllerUrlPrefix() + ip + QStringLiteral("/sdmenu"))};
    command.timeoutMs = m_tuning.httpListTimeoutMs;
    command.label = QStringLiteral("SdListMenu");
    command.validator = [](int, const QByteArray &body, QString &detail) {
        return sdFilesModel::validateSdCacheReply(body, detail);
    };
    command.onSuccess = [this, ip, id](const QByteArray &reply) {
        if (id == 0 || id != m_inFlightId)
            return;
        if (sdFilesModel::countSdCacheEntryLines(reply) > 0) {
            m_sdMenuEmptyCount = 0;
        } else {
            const int before = m_sdMenuEmptyCount++;
            // The first empty reply over a filled model is doubted: the count goes from 0 to 1,
            // the old entries stay and one more attempt is planned. A second one finds 1 here and
            // is taken as a card that is really empty. Over an empty model the first is taken at
            // once.
            if (before < 1 && !m_model->entries().isEmpty() && !m_sdMenuConfirmSent) {
                qCWarning(logNetworking).noquote()
                    << "sdList: empty /sdmenu listing over a non-empty model —"
                    << "holding last-known-good, confirming attempt dispatched";
                m_sdMenuConfirmSent = true;
                QTimer::singleShot(m_tuning.sdMenuConfirmDelayMs, this, [this, ip, id] {
                    // The backstop may have ended this listing during the delay, and a new one may
                    // be running under another id.
                    if (m_inFlightId == id)
                        enqueueSdMenuAttempt(ip, id);
                });
                return;
            }
        }
        applySdCacheListing(reply);
        Q_EMIT filelistCompleted();
        finish(id, true, false);
        afterSettled();
    };
    command.onError = [this, ip, id](const QString &text) {
        if (id == 0 || id != m_inFlightId)
            return;
        qCWarning(logNetworking).noquote() << "sdList /sdmenu failed:" << peerTextForLog(text);
        m_lastAutoListMs = 0;
        // The link cancelled the queue itself, so a fall-back over the same link is not tried.
        if (isQuietCancellation(text)) {
            finish(id, false, false);
            afterSettled();
            return;
        }
        if (text == QLatin1String("missing sdcache header")
            || text == QLatin1String("missing sdcache terminator")) {
            // Only these two answers switch later listings to the legacy request, until
            // resetSdMenuFlags(). After a timeout the fall-back serves this listing alone, and the
            // next one tries "/sdmenu" again.
            m_sdMenuUnsupported = true;
            qCWarning(logNetworking).noquote()
                << "/sdmenu unsupported this session; using legacy flat listing";
        }
        enqueueLegacyFallback(ip, id);
    };
    m_httpQueue->enqueue(std::move(command));
}

// Asks for the root folder ("%2F" is "/") under the same id, so the listing counts as one
// operation to its waiters.
void SdCardFiles::enqueueLegacyFallback(const QString &ip, quint64 id)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl(controllerUrlPrefix() + ip + QStringLiteral("/upload?path=%2F"))};
    command.timeoutMs = m_tuning.httpListTimeoutMs;
    command.label = QStringLiteral("SdListLegacy");
    command.onSuccess = [this, id](const QByteArray &body) {
        if (id == 0 || id != m_inFlightId)
            return;
        // The body is judged here, as no validator is set: an HTTP reply that isn't a JSON object
        // fails the listing and leaves the old entries in place.
        const bool ok = applyJsonFileList(body);
        if (!ok) {
            qCWarning(logNetworking).noquote() << "sdList legacy fallback: unparseable body; listing failed";
            m_lastAutoListMs = 0;
        }
        finish(id, ok, false);
        afterSettled();
    };
    command.onError = [this, id](const QString &text) {
        if (id == 0 || id != m_inFlightId)
            return;
        finish(id, false, false);
        qCWarning(logNetworking).noquote() << "sdList legacy fallback failed:" << peerTextForLog(text);
        m_lastAutoListMs = 0;
        afterSettled();
    };
    m_httpQueue->enqueue(std::move(command));
}

void SdCardFiles::applySdCacheListing(const QByteArray &reply)
{
    const int declared = sdFilesModel::sdCacheDeclaredCount(reply);
    const int lines = sdFilesModel::countSdCacheEntryLines(reply);
    const bool flagged = sdFilesModel::sdCacheListingComplete(reply);
    // A declared count must equal the entry lines: 12 declared with 11 found is incomplete even
    // with the terminator there. A count of -1 leaves nothing to compare, and the terminator alone
    // decides.
    const bool complete = flagged && (declared == -1 || declared == lines);
    if (!complete) {
        qCWarning(logNetworking).noquote()
            << "SD listing incomplete: complete=" << (flagged ? "true" : "false") << "declared=" << declared
            << "rawLines=" << lines;
    }
    // An incomplete listing is still shown, with the flag telling the model so.
    m_model->setFiles(sdFilesModel::parseSdCacheListing(reply), complete, false);
}

// Takes the legacy JSON reply, both of a listing and of createDir(). False means it wasn't a JSON
// object and the model was left alone.
bool SdCardFiles::applyJsonFileList(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // Passed as not complete, whatever the reply holds.
    m_model->setFiles(sdFilesModel::parseJsonFileList(body), false, true);
    Q_EMIT filelistCompleted();
    return true;
}

void SdCardFiles::resetSdMenuFlags()
{
    m_sdMenuUnsupported = false;
    m_sdMenuEmptyCount = 0;
}

void SdCardFiles::relistAfterSdJob()
{
    // The flag is cleared first, since maybeRefresh() may set it again while the card job is still
    // active.
    if (std::exchange(m_relistAfterSdJob, false))
        maybeRefresh();
}

// The way in for listings nobody asked for. It gives up silently when held, except during a card
// job, which leaves a note for relistAfterSdJob().
void SdCardFiles::maybeRefresh()
{
    if (autoListingHeld() || plotterBusy())
        return;
    if (m_receive.sdJobActive()) {
        m_relistAfterSdJob = true;
        return;
    }
    const qint64 now = m_clock.nowMs();
    // With a gap of 5000 ms and the last listing at 20000, a call at 23000 is dropped and one at
    // 25000 goes on.
    if (m_lastAutoListMs > 0 && now - m_lastAutoListMs < m_tuning.autoListMinGapMs)
        return;
    m_lastAutoListMs = now;
    // Without an open USB line the machine's state must be known first; over USB the listing goes
    // ahead while it is Unknown.
    if (!m_connection.serialOpen() && m_receive.machineState() == MachineState::Unknown)
        return;
    m_relistAfterSdJob = false;
    list();
}

// Deletes one file or folder and reports through done, from a later turn, for refusals as well. An
// open USB line is used before Wi-Fi.
void SdCardFiles::deletePath(const QString &path, bool isDir, DeleteDone done)
{
    const DeleteFinisher finish {this, std::move(done)};
    if (path.isEmpty()) {
        finish(false, tr("No file was specified."));
        return;
    }
    // A line break in the name would reach the controller as a command of its own.
    const QString unusable = unusableSdCommandPath(path);
    if (!unusable.isEmpty()) {
        finish(false, unusable);
        return;
    }
    if (m_connection.serialOpen()) {
        QueuedCommand command = makeSdDeleteCommand(isDir, path, true, QString(), m_tuning.sdDeleteTimeoutMs);
        command.onSuccess = [finish](const QByteArray &) { finish(true, QString()); };
        command.onError = [finish](const QString &text) { finish(false, text); };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    if (!m_channel.isConnected()) {
        finish(false, tr("The plotter is not connected."));
        return;
    }
    const QString ip = m_settings.plotterAddress();
    if (ip.isEmpty()) {
        finish(false, tr("The plotter's address is not known."));
        return;
    }
    QueuedCommand command = makeSdDeleteCommand(isDir, path, false, ip, m_tuning.sdDeleteTimeoutMs);
    // Over HTTP the JSON status decides, so an answer that reports a failed delete ends in
    // onError.
    command.validator = sdDeleteValidator();
    command.onSuccess = [finish](const QByteArray &) { finish(true, QString()); };
    command.onError = [finish](const QString &text) { finish(false, text); };
    m_httpQueue->enqueue(std::move(command));
}

// Does the same as deletePath() while holding the card against other operations. If another one
// holds it, done gets false with the text that tryAcquire() gave.
void SdCardFiles::deletePathGated(const QString &path, bool isDir, DeleteDone done)
{
    QString busy;
    SdOpToken token = m_owner.tryAcquire(SdOpKind::Delete, &busy);
    if (!token) {
        // Deferred like the other outcomes, so a caller never sees done run inside its own call.
        QTimer::singleShot(0, this, [done = std::move(done), busy] {
            if (done)
                done(false, busy);
        });
        return;
    }
    // The card stays held until the last copy of the wrapper is gone: after
    // done has run and the request's handlers were dropped.
    auto holder = std::make_shared<SdOpToken>(std::move(token));
    // The shared pointer lets this callback be copied into several handlers while they hold one
    // token between them.
    deletePath(path, isDir, [holder, done = std::move(done)](bool ok, const QString &message) {
        if (done)
            done(ok, message);
    });
}

// Always goes over HTTP, even with the USB line open, and answers by signal. Without an address
// the signal is sent before this returns.
void SdCardFiles::deleteWifiFile(const QString &name)
{
    const QString ip = m_settings.plotterAddress();
    if (ip.isEmpty()) {
        Q_EMIT wifiFileDeleteReply(name, false);
        return;
    }
    QueuedCommand command = makeSdDeleteCommand(false, name, false, ip, m_tuning.sdDeleteTimeoutMs);
    // An HTTP answer alone doesn't mean the file is gone: the status says.
    command.validator = sdDeleteValidator();
    command.onSuccess = [this, name](const QByteArray &) { Q_EMIT wifiFileDeleteReply(name, true); };
    command.onError = [this, name](const QString &) { Q_EMIT wifiFileDeleteReply(name, false); };
    m_httpQueue->enqueue(std::move(command));
}

// Works over Wi-Fi only and has no completion callback: success shows as the new file list in the
// reply, and the early returns are silent to the caller.
void SdCardFiles::createDir(const QString &dirName)
{
    if (dirName.isEmpty())
        return;
    if (m_connection.serialOpen()) {
        qWarning() << "sdCreateDir: not supported over USB serial";
        return;
    }
    if (!m_channel.isConnected() || m_connection.transferInProgress())
        return;
    const QString ip = m_settings.plotterAddress();
    if (ip.isEmpty())
        return;
    // Encoded, so a name can't add parameters of its own (such as another action).
    const QByteArray url = controllerUrlPrefix().toLatin1() + ip.toLatin1()
        + "/upload?path=%2F&action=createdir&filename=" + QUrl::toPercentEncoding(dirName);
    QueuedCommand command;
    // The address is already encoded and must be read as such: a name "a&b" stays "a%26b" and
    // remains one parameter.
    command.payload = HttpGetPayload {QUrl::fromEncoded(url, QUrl::StrictMode)};
    command.onSuccess = [this](const QByteArray &reply) { applyJsonFileList(reply); };
    m_httpQueue->enqueue(std::move(command));
}

}  // namespace rv::plotter
