/*
 * Carries one upload at a time from admission to its outcome. request() refuses or admits; the
 * preflight's verdict then leads to dispatched(), directly or after the user's consent. From there
 * uploadStateEntered() maps the upload's states to outcomes, and an upload with auto-plot stays
 * open until its plot attempt reports or a backstop fires. Each session ends in end(), which
 * clears m_session before finished() goes out. A request that ended while waiting for the plotter
 * or a restart is kept in m_parked, and the card gate is held apart from the session in m_sdToken.
 */
#include "plotter/UploadSessions.h"

#include <QMetaEnum>

#include "plotter/ConnectionState.h"
#include "plotter/LinkTuning.h"
#include "plotter/NetworkingLog.h"
#include "plotter/SdOperationOwner.h"
#include "plotter/SdReservation.h"
#include "plotter/UploadPreflight.h"
#include "plotter/UploadStatus.h"

namespace rv::plotter {

namespace {

QString phaseKey(UploadSessions::Phase phase)
{
    return QString::fromLatin1(QMetaEnum::fromType<UploadSessions::Phase>().valueToKey(int(phase)));
}

}  // namespace

UploadSessions::UploadSessions(const LinkTuning &tuning, const ConnectionState &connection,
    UploadStatus &status, SdOperationOwner &sdOperationOwner, QObject *parent)
    : QObject(parent)
    , m_tuning(tuning)
    , m_connection(connection)
    , m_status(status)
    , m_sdOperationOwner(sdOperationOwner)
{
    m_autoPlotKickTimer.setSingleShot(true);
    m_autoPlotBackstopTimer.setSingleShot(true);
    connect(&m_autoPlotKickTimer, &QTimer::timeout, this, &UploadSessions::autoPlotKickDue);
    connect(&m_autoPlotBackstopTimer, &QTimer::timeout, this, [this] {
        // The phase is checked again, so a timeout can't end a session that is not waiting for its
        // plot. The file did reach the card, hence inconclusive and not failed.
        if (m_session && m_session->phase == Phase::AwaitingAutoPlot)
            end(Outcome::Inconclusive, tr("The upload finished but the plot did not start."));
    });
}

UploadSessions::~UploadSessions() = default;

QList<SdReservation> UploadSessions::sdReservations(const QUuid &jobId) const
{
    // Without a source the list is empty, and no name counts as held by the queue.
    return m_sdReservations ? m_sdReservations(jobId) : QList<SdReservation> {};
}

void UploadSessions::buildPreflight(SdListingSource *source, QObject *parent)
{
    // The pointer is replaced without deleting the object it held, so dropPreflight() has to come
    // before a second build.
    m_preflight = new UploadPreflight(source, parent);
    connect(m_preflight, &UploadPreflight::finished, this, &UploadSessions::onPreflightFinished);
}

void UploadSessions::dropPreflight()
{
    // The member is cleared before the object is deleted, so code that runs during the deletion
    // finds no preflight. Later requests are dispatched unchecked until a new one is built.
    delete std::exchange(m_preflight, nullptr);
}

void UploadSessions::stopTimers()
{
    m_autoPlotKickTimer.stop();
    m_autoPlotBackstopTimer.stop();
}

std::optional<UploadSessions::Phase> UploadSessions::phase() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->phase;
}

bool UploadSessions::beforeDispatch() const
{
    // In these two phases dispatched() has not been emitted yet.
    return m_session && (m_session->phase == Phase::Preflight || m_session->phase == Phase::AwaitingConsent);
}

bool UploadSessions::dispatchedWithoutPlotWait() const
{
    return m_session && m_session->phase == Phase::Dispatched && !m_autoPlotBackstopTimer.isActive();
}

bool UploadSessions::waitsForLink(bool outlivedItsUpload) const
{
    // A session that waits for its plot, or that the caller says has outlived its upload, doesn't
    // count. A parked request counts even when there is no session.
    const bool sessionWaits = m_session && m_session->phase != Phase::AwaitingAutoPlot && !outlivedItsUpload;
    return sessionWaits || m_parked.has_value();
}

void UploadSessions::request(quint64 id, UploadRequest request)
{
    // One session at a time: even one that merely waits for an answer or for its plot to start
    // turns a new request away.
    if (m_session) {
        const QString name = m_session->request.destBasename;
        refuse(id,
            m_session->phase == Phase::AwaitingConsent
                ? tr("Answer the question about replacing %1 first, then try again.").arg(name)
                : tr("Still uploading %1. Wait for it to finish, then try again.").arg(name));
        return;
    }
    // These checks come before begin(), so a refused request leaves the parked request and the
    // results of the last session untouched.
    QString blocked = replaceBlockedReason(request);
    if (blocked.isEmpty()) {
        const QString basename = request.destBasename.isEmpty()
            ? lastPathComponent(localUploadPath(request.sourcePath))
            : request.destBasename;
        blocked = unusableCardPathReason(request.destRelDir, basename);
    }
    if (!blocked.isEmpty()) {
        // The refusal for a running session above leaves this flag alone; here no session is under
        // way.
        m_status.setAutoUploadRequested(false);
        refuse(id, blocked);
        return;
    }
    begin(id, request);

    bool usb = request.transport == RequestedTransport::Usb;
    if (request.transport == RequestedTransport::Auto) {
        usb = m_connection.serialOpen();
        // The resolver's answer overrides the guess from the open serial port: 0 chooses USB and 1
        // chooses against it, while any other number, such as the -1 used without a resolver,
        // keeps the guess. With the port open and an answer of 1, the result is false.
        const int resolved = m_transportResolver ? m_transportResolver() : -1;
        if (resolved == 0)
            usb = true;
        else if (resolved == 1)
            usb = false;
    }
    // Stored before the preflight starts, because the preflight may report from within start() and
    // dispatched() would then go out before request() returns.
    m_session->usb = usb;
    m_lastWasUsb = usb;

    if (m_preflight) {
        m_preflight->start(id, m_session->destRelPath);
    } else {
        qCWarning(logNetworking).noquote()
            << "upload session" << id << "has no preflight; dispatching unchecked";
        m_session->overwriteUnchecked = true;
        m_session->phase = Phase::Dispatched;
        Q_EMIT dispatched();
    }
}

void UploadSessions::refuse(quint64 id, const QString &reason)
{
    qCWarning(logNetworking).noquote() << "upload request" << id << "refused:" << reason;
    // The signal waits for the event loop, so the caller has returned from request() before it
    // hears of the refusal. With this object as the context, the call is dropped if the object is
    // destroyed first.
    QTimer::singleShot(0, this, [this, id, reason] { Q_EMIT refused(id, reason); });
}

QString UploadSessions::replaceBlockedReason(const UploadRequest &request) const
{
    // Queued jobs hold names, not folders: the same name elsewhere on the card collides too.
    const QString name
        = request.destBasename.isEmpty() ? lastPathComponent(request.sourcePath) : request.destBasename;
    if (name.isEmpty())
        return {};
    // The source is given the job's id so that it can leave out that job's own names; the test
    // below skips them as well.
    const QList<SdReservation> reservations = sdReservations(request.jobId);
    // A null job id has no reservations of its own, so each entry with the name counts. Names are
    // compared with case and without folders: "a/x.g" in the queue blocks an upload to "b/x.g".
    const auto counts = [&](const SdReservation &entry) {
        return lastPathComponent(entry.fileName) == name
            && (request.jobId.isNull() || entry.jobId != request.jobId);
    };
    // Files in use are looked for in a pass of their own, so a name that is both waiting and in
    // use gets the more urgent message, whatever the list's order.
    for (const SdReservation &entry : reservations) {
        if (entry.hold == SdReservation::Hold::InUse && counts(entry)) {
            return entry.plotting ? tr("\"%1\" is plotting now and can't be replaced.").arg(name)
                                  : tr("\"%1\" is being uploaded now and can't be replaced.").arg(name);
        }
    }
    for (const SdReservation &entry : reservations) {
        if (counts(entry))
            return tr("\"%1\" is waiting in the queue. Remove it from the queue or rename the file.")
                .arg(name);
    }
    return {};
}

void UploadSessions::begin(quint64 id, const UploadRequest &request)
{
    // A new session takes the place of whatever was parked and clears the mark that a parked
    // request was withdrawn.
    m_parked.reset();
    m_parkedWithdrawn = false;
    Session session;
    session.id = id;
    session.request = request;
    if (session.request.destBasename.isEmpty())
        session.request.destBasename = lastPathComponent(request.sourcePath);
    session.destRelPath = request.destRelDir.isEmpty()
        ? session.request.destBasename
        : request.destRelDir + QLatin1Char('/') + session.request.destBasename;
    // A confirmation is kept for queue jobs alone. For any other request the origin decides: a
    // single user upload that asks for replaceAndRecord gets askUser, and a batch that asks for
    // askUser gets replaceAndRecord.
    const bool keepsConfirmation
        = request.overwrite == OverwritePolicy::ReplaceConfirmed && !request.jobId.isNull();
    if (!keepsConfirmation) {
        const OverwritePolicy decided = overwritePolicyForOrigin(request.origin);
        if (decided != request.overwrite) {
            qCInfo(logNetworking).noquote()
                << "upload session" << id << "overwrite policy is decided at admission (origin"
                << uploadOriginText(request.origin) << ") -- caller asked for"
                << overwritePolicyText(request.overwrite) << "and gets" << overwritePolicyText(decided);
        }
        session.request.overwrite = decided;
    }
    // The session remembers the connection it was admitted on; a consent given after that number
    // has changed is not honoured.
    session.connectionGeneration
        = request.connectionGeneration != 0 ? request.connectionGeneration : m_connection.generation();
    m_lastReplacedExisting = false;
    m_lastOverwriteUnchecked = false;
    // The session is in place before the first signal, so slots of admitted() and started()
    // already find it. admitted() carries the request as the caller gave it, while the session
    // holds the completed name and the decided policy.
    m_session = session;
    m_lastSessionId = id;

    Q_EMIT admitted(request);
    setAutoPlotRequested(request.autoPlot);
    qCInfo(logNetworking).noquote() << "upload session" << id << "admitted:"
                                    << "dest=" << session.destRelPath
                                    << "origin=" << uploadOriginText(request.origin)
                                    << "transport=" << requestedTransportText(request.transport)
                                    << "autoPlot=" << request.autoPlot
                                    << "overwrite=" << overwritePolicyText(session.request.overwrite)
                                    << "connGen=" << session.connectionGeneration;
    Q_EMIT started(id);
}

void UploadSessions::onPreflightFinished(quint64 sessionId, bool collision, bool unchecked, quint64 listingId)
{
    // A verdict that belongs to a session already ended or replaced is dropped.
    if (!m_session || m_session->id != sessionId)
        return;
    // This refers into m_session, which end() destroys, so each call of end() below is followed by
    // a return.
    Session &session = *m_session;
    if (session.phase != Phase::Preflight) {
        qCWarning(logNetworking).noquote() << "UploadPreflight verdict for session" << sessionId
                                           << "arrived with the session already past Preflight; ignoring";
        return;
    }
    // Stored before any decision, so end() can pass them on even when the upload goes no further.
    session.replacedExisting = collision;
    session.overwriteUnchecked = unchecked;
    session.listingId = listingId;
    qCInfo(logNetworking).noquote() << "upload session" << sessionId << "preflight done:"
                                    << "dest=" << session.destRelPath << "replacedExisting=" << collision
                                    << "overwriteUnchecked=" << unchecked << "listingId=" << listingId;
    // An unchecked listing asks as well, since the file may be there without having been seen.
    if (session.request.overwrite == OverwritePolicy::AskUser && (collision || unchecked)) {
        const quint64 generation = m_connection.generation();
        // Asking would be pointless after a reconnect: confirmOverwrite() compares the same two
        // numbers and would cancel.
        if (session.connectionGeneration != generation) {
            qCWarning(logNetworking).noquote()
                << "upload session" << sessionId << "would need consent but the connection changed during the"
                << "preflight (session gen" << session.connectionGeneration << "vs" << generation
                << ") -- cancelling instead of asking";
            end(Outcome::Cancelled,
                tr("The connection to the plotter changed before the upload could be confirmed."));
            return;
        }
        // The phase changes before the signal, so a slot that confirms or declines at once is
        // accepted.
        session.phase = Phase::AwaitingConsent;
        qCInfo(logNetworking).noquote()
            << "upload session" << sessionId << "is awaiting overwrite consent for" << session.destRelPath
            << "listingTrustworthy=" << !unchecked;
        // The last argument tells the receiver whether the file was really seen on the card (true)
        // or the listing could not tell (false).
        Q_EMIT consentRequired(sessionId, session.destRelPath, !unchecked);
        return;
    }
    if (session.request.overwrite == OverwritePolicy::ReplaceConfirmed) {
        // The queue may have taken the name while the card was being listed, so a confirmed
        // replacement is checked once more before dispatch.
        const QString reason = replaceBlockedReason(session.request);
        if (!reason.isEmpty()) {
            qCWarning(logNetworking).noquote()
                << "upload session" << sessionId << "replacement refused before dispatch --" << reason;
            end(Outcome::Cancelled, reason);
            return;
        }
    }
    session.phase = Phase::Dispatched;
    Q_EMIT dispatched();
}

void UploadSessions::confirmOverwrite(quint64 id)
{
    if (!m_session || m_session->id != id)
        return;
    Session &session = *m_session;
    if (session.phase != Phase::AwaitingConsent) {
        qCWarning(logNetworking).noquote()
            << "confirmUploadOverwrite: session" << id << "is not awaiting consent"
            << "(phase" << phaseKey(session.phase) << "); ignoring";
        return;
    }
    // The question may have been open for a long time, so reservations and connection are both
    // checked again. A name held by the queue is reported first when both have changed.
    const QString reason = replaceBlockedReason(session.request);
    if (!reason.isEmpty()) {
        qCWarning(logNetworking).noquote()
            << "confirmUploadOverwrite: session" << id << "refused on revalidation --" << reason;
        end(Outcome::Cancelled, reason);
        return;
    }
    const quint64 generation = m_connection.generation();
    if (session.connectionGeneration != generation) {
        qCWarning(logNetworking).noquote()
            << "confirmUploadOverwrite: session" << id << "is stale (gen" << session.connectionGeneration
            << "vs" << generation << ") -- cancelling instead of uploading";
        end(Outcome::Cancelled,
            tr("The connection to the plotter changed while the confirmation was open, so the file was not "
               "replaced."));
        return;
    }
    qCInfo(logNetworking).noquote() << "upload session" << id << "overwrite confirmed; replacing"
                                    << session.destRelPath;
    // Set before the signals, so a decline() from a slot of consentDismissed() finds nothing left
    // to decline and returns false.
    session.phase = Phase::Dispatched;
    Q_EMIT consentDismissed(id);
    Q_EMIT dispatched();
}

bool UploadSessions::decline(quint64 id)
{
    // False tells the caller that this id was not waiting for an answer and that nothing was
    // changed.
    if (!m_session || m_session->id != id || m_session->phase != Phase::AwaitingConsent)
        return false;
    // Cleared before end(), so the flag is already false when consentDismissed() is emitted.
    m_status.setAutoUploadRequested(false);
    end(Outcome::Declined, tr("Upload cancelled"));
    return true;
}

void UploadSessions::endCancelled(quint64 id)
{
    if (m_session && m_session->id == id)
        end(Outcome::Cancelled, tr("Upload cancelled"));
}

void UploadSessions::invalidateConsent(const QString &reason)
{
    // Sessions in other phases are left running; only an open question is withdrawn.
    if (!m_session || m_session->phase != Phase::AwaitingConsent)
        return;
    qCInfo(logNetworking).noquote() << "upload session" << m_session->id
                                    << "overwrite consent invalidated:" << reason;
    end(Outcome::Cancelled, reason);
}

void UploadSessions::uploadStateEntered(Entered entered)
{
    // The gate is given up before the session ends, so a slot of finished() can already start the
    // next upload. This happens without a session too, and the gate stays held while the upload
    // waits for the machine.
    if (entered != Entered::Other && entered != Entered::WaitingForMachine)
        releaseSdGate();
    if (m_session) {
        switch (entered) {
        case Entered::Idle:
            end(Outcome::Cancelled, tr("The upload returned to idle before it finished."));
            break;
        case Entered::WaitingForMachine:
            // Copied before end() destroys the session, so slots of finished() already see the
            // parked request.
            m_parked = m_session->request;
            end(Outcome::Inconclusive, tr("Waiting for the plotter to be ready."));
            break;
        case Entered::Completing:
            // The upload is done but the session stays open for the plot. The backstop ends it
            // after autoPlotSettleMs unless autoPlotAccepted() stops the timer first.
            if (m_status.succeeded() && m_autoPlotRequested) {
                m_session->phase = Phase::AwaitingAutoPlot;
                m_autoPlotBackstopTimer.start(m_tuning.autoPlotSettleMs);
            } else if (m_status.succeeded()) {
                end(Outcome::Completed, QString());
            } else {
                // Completing without success is treated as a cancellation; failures arrive through
                // the Error state.
                const QString error = m_status.lastError();
                end(Outcome::Cancelled, error.isEmpty() ? tr("Upload cancelled") : error);
            }
            break;
        case Entered::Error: {
            const QString error = m_status.lastError();
            end(Outcome::Failed, error.isEmpty() ? tr("Upload failed") : error);
            break;
        }
        case Entered::Resetting:
            m_parked = m_session->request;
            end(Outcome::Cancelled, tr("Restarting the plotter to retry the upload."));
            break;
        case Entered::Other:
            break;
        }
    }
    // After an error or a return to idle there is nothing left to resume. In the other states a
    // parked request stays until it is withdrawn or a new session begins.
    if (entered == Entered::Error || entered == Entered::Idle)
        m_parked.reset();
}

bool UploadSessions::dropParkedOf(const QUuid &jobId)
{
    // Parked uploads that are not queue jobs also have a null id, so a null argument must match
    // nothing.
    if (jobId.isNull() || !m_parked || m_parked->jobId != jobId)
        return false;
    withdrawParked();
    return true;
}

bool UploadSessions::dropParkedOfKind(UploadKind kind)
{
    if (!m_parked || m_parked->kind != kind)
        return false;
    withdrawParked();
    return true;
}

void UploadSessions::withdrawParked()
{
    m_parked.reset();
    // The mark outlasts the request and shows that it was withdrawn on purpose, until begin()
    // clears it.
    m_parkedWithdrawn = true;
}

void UploadSessions::end(Outcome outcome, const QString &reason)
{
    if (!m_session)
        return;
    // A copy, because m_session is cleared below while the id and the flags are still needed. It
    // also keeps the phase as it was on entry.
    const Session session = *m_session;
    if (session.phase == Phase::AwaitingConsent) {
        // Moved off AwaitingConsent before the signal, so a decline() or invalidateConsent() from
        // a slot doesn't enter end() a second time.
        m_session->phase = Phase::Dispatched;
        Q_EMIT consentDismissed(session.id);
    }
    m_lastReplacedExisting = session.replacedExisting;
    m_lastOverwriteUnchecked = session.overwriteUnchecked;
    m_session.reset();
    m_autoPlotBackstopTimer.stop();
    // Judged by the copy's phase: a session ended during its question still counts as not
    // dispatched, although m_session was set to Dispatched above.
    const bool reachedDispatch
        = session.phase == Phase::Dispatched || session.phase == Phase::AwaitingAutoPlot;
    if (!reachedDispatch)
        m_status.setAutoUploadRequested(false);
    // Stops a refresh that is still running, so it can't report for a session that is gone.
    if (m_preflight)
        m_preflight->reset();
    qCInfo(logNetworking).noquote() << "upload session" << session.id << "finished:"
                                    << "outcome=" << int(outcome)
                                    << "replacedExisting=" << session.replacedExisting
                                    << "overwriteUnchecked=" << session.overwriteUnchecked
                                    << "reason=" << reason;
    // A completed session reports whether it replaced a file.
    const int reported = outcome == Outcome::Completed ? (session.replacedExisting ? 1 : 0) : int(outcome);
    // Emitted last, with the session cleared, so a slot may call request() straight away. A
    // completed upload reports 1 if it replaced a file and 0 if not; other outcomes go out as
    // their own number.
    Q_EMIT finished(session.id, reported, reason);
}

bool UploadSessions::takeSdGate(QString *whyNot)
{
    // A token that is no longer live doesn't block a new start. whyNot must not be null: it is
    // written on each path and is empty on success.
    if (m_sdToken && m_sdToken->isLive()) {
        qCWarning(logNetworking).noquote() << "upload gate: refusing a second upload start"
                                           << "while one is still held";
        *whyNot = tr("Another upload is still finishing. Wait for it to complete, then try again.");
        return false;
    }
    QString reason;
    // A refusal comes back as a token that is not live, with the owner's reason.
    SdOpToken token = m_sdOperationOwner.tryAcquire(SdOpKind::Upload, &reason);
    if (!token.isLive()) {
        qCWarning(logNetworking).noquote() << "upload could not take the SD gate:" << reason;
        *whyNot = reason;
        return false;
    }
    m_sdToken = std::make_shared<SdOpToken>(std::move(token));
    whyNot->clear();
    return true;
}

void UploadSessions::releaseSdGate()
{
    // Released explicitly, because dropping this shared pointer alone would not free the gate
    // while another copy exists. Calling it with no gate held does nothing.
    if (m_sdToken)
        m_sdToken->release();
    m_sdToken.reset();
}

void UploadSessions::setAutoPlotRequested(bool requested)
{
    if (requested == m_autoPlotRequested)
        return;
    m_autoPlotRequested = requested;
    Q_EMIT autoPlotRequestedChanged(requested);
}

void UploadSessions::armAutoPlotKick(const QString &cardName)
{
    // A second call before the timer fires replaces the name and starts the delay again.
    m_pendingAutoPlotFile = cardName;
    m_autoPlotKickTimer.start(m_tuning.autoPlotKickMs);
}

QString UploadSessions::takeAutoPlotFile()
{
    // Taking the name empties it, so the same file isn't handed out twice.
    return std::exchange(m_pendingAutoPlotFile, QString());
}

void UploadSessions::autoPlotAccepted(quint64 attemptId)
{
    if (!m_session)
        return;
    // From here the plot attempt decides the outcome through endForPlotAttempt(), so the backstop
    // must not end the session as well.
    m_session->plotAttemptId = attemptId;
    m_autoPlotBackstopTimer.stop();
}

void UploadSessions::endForPlotAttempt(quint64 attemptId, bool started, const QString &reason)
{
    // Reports of an attempt that this session did not accept are ignored.
    if (!m_session || m_session->plotAttemptId != attemptId)
        return;
    // A plot that did not start is no upload failure, so the outcome is inconclusive and carries
    // the attempt's reason.
    if (started)
        end(Outcome::Completed, QString());
    else
        end(Outcome::Inconclusive, reason);
}

}  // namespace rv::plotter
