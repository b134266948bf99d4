#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "plotter/SdReservation.h"
#include "plotter/UploadRequest.h"

namespace rv::plotter {

class ConnectionState;
struct LinkTuning;
class SdListingSource;
class SdOpToken;
class SdOperationOwner;
class UploadPreflight;
class UploadStatus;

// Uploads to the card as sessions: one request admitted at a time, its
// preflight of the card listing, the overwrite consent, the dispatch, the
// wait for the auto-plot and the kick that starts it, and the single end of
// a session. A request that must wait for the plotter or a restart is parked
// and asked again once the link is back. The upload holds the card's
// operation gate from its start until it ends.
class UploadSessions : public QObject
{
    Q_OBJECT

public:
    // Numbered as the link's own upload session phases and outcomes.
    enum class Phase { Preflight = 0, AwaitingConsent = 1, Dispatched = 2, AwaitingAutoPlot = 3 };
    Q_ENUM(Phase)
    enum class Outcome {
        Completed = 0,
        Replaced = 1,
        Failed = 2,
        Cancelled = 3,
        Inconclusive = 4,
        Declined = 5
    };
    // The upload states a session reacts to.
    enum class Entered { Other, Idle, WaitingForMachine, Completing, Error, Resetting };

    struct Session
    {
        quint64 id = 0;
        UploadRequest request;
        QString destRelPath;
        Phase phase = Phase::Preflight;
        quint64 connectionGeneration = 0;
        quint64 listingId = 0;
        quint64 plotAttemptId = 0;
        bool replacedExisting = false;
        bool overwriteUnchecked = false;
        bool usb = true;
    };

    UploadSessions(const LinkTuning &tuning, const ConnectionState &connection, UploadStatus &status,
        SdOperationOwner &sdOperationOwner, QObject *parent = nullptr);
    ~UploadSessions() override;

    // The queue's card names a request must not take, and the transport
    // chooser (0 USB, 1 Wi-Fi, -1 wait or none), both handed in by the application.
    void setSdReservationSource(SdReservationSource source) { m_sdReservations = std::move(source); }
    void setTransportResolver(std::function<int()> resolver) { m_transportResolver = std::move(resolver); }

    // The preflight reads the card listing of source.
    void buildPreflight(SdListingSource *source, QObject *parent);
    void dropPreflight();
    void stopTimers();

    // Every request gets an id first, even one that is refused; the refusal
    // follows on a later turn of the event loop.
    quint64 takeRequestId() { return ++m_lastRequestId; }
    quint64 lastRequestId() const { return m_lastRequestId; }
    // The last admitted session, kept after it ended: a parked request and
    // the link's own retries send its upload again.
    quint64 lastSessionId() const { return m_lastSessionId; }
    void request(quint64 id, UploadRequest request);
    void confirmOverwrite(quint64 id);
    // A session awaiting consent is declined; false for any other session.
    bool decline(quint64 id);
    // The session id, if still running, ends as cancelled by the user.
    void endCancelled(quint64 id);
    void end(Outcome outcome, const QString &reason);
    // A consent given for another connection no longer holds.
    void invalidateConsent(const QString &reason);
    // The upload state changed to entered: the session ends, parks or waits
    // for the auto-plot.
    void uploadStateEntered(Entered entered);
    // The request parked until the link is back, handed out once.
    std::optional<UploadRequest> takeParked() { return std::exchange(m_parked, std::nullopt); }
    // The parked request of jobId is dropped; false when none was parked for it.
    // A drop while the upload state is still being entered is told once, by
    // takeParkedWithdrawn, after the state is stored.
    bool dropParkedOf(const QUuid &jobId);
    // The same for a parked request of that kind.
    bool dropParkedOfKind(UploadKind kind);
    bool takeParkedWithdrawn() { return std::exchange(m_parkedWithdrawn, false); }

    const Session *current() const { return m_session ? &*m_session : nullptr; }
    bool active() const { return m_session.has_value(); }
    quint64 currentId() const { return m_session ? m_session->id : 0; }
    std::optional<Phase> phase() const;
    bool beforeDispatch() const;
    // Dispatched and not waiting for its auto-plot: once nothing of the
    // upload runs any more, the session has outlived its upload.
    bool dispatchedWithoutPlotWait() const;
    // A session short of its auto-plot wait, or a parked request, still
    // needs the link; one that outlived its upload does not.
    bool waitsForLink(bool outlivedItsUpload) const;
    bool lastWasUsb() const { return m_lastWasUsb; }
    bool lastReplacedExisting() const { return m_lastReplacedExisting; }
    bool lastOverwriteUnchecked() const { return m_lastOverwriteUnchecked; }

    // Takes the card's gate for the upload; false with the reason when
    // another upload or card operation holds it.
    bool takeSdGate(QString *whyNot);
    void releaseSdGate();

    // The auto-plot of a verified upload: the kick names the card file, the
    // link asks for the plot when it fires.
    bool autoPlotRequested() const { return m_autoPlotRequested; }
    void setAutoPlotRequested(bool requested);
    void armAutoPlotKick(const QString &cardName);
    void stopAutoPlotKick() { m_autoPlotKickTimer.stop(); }
    QString takeAutoPlotFile();
    // The plot start of the auto-plot was accepted as attemptId.
    void autoPlotAccepted(quint64 attemptId);
    // A plot start attempt settled: the session that waited for it ends.
    void endForPlotAttempt(quint64 attemptId, bool started, const QString &reason);

Q_SIGNALS:
    // A request was admitted: its file, folder and auto-plot become the upload's.
    void admitted(const UploadRequest &request);
    void started(quint64 id);
    void refused(quint64 id, const QString &reason);
    void consentRequired(quint64 id, const QString &destRelPath, bool listingTrustworthy);
    void consentDismissed(quint64 id);
    // The session passed its checks: the link starts the transfer.
    void dispatched();
    // A completed session reports 1 when it replaced a file, else 0.
    void finished(quint64 id, int outcome, const QString &reason);
    void autoPlotRequestedChanged(bool requested);
    // The verified upload's plot is due: the link asks for it.
    void autoPlotKickDue();

private:
    QList<SdReservation> sdReservations(const QUuid &jobId) const;
    void refuse(quint64 id, const QString &reason);
    void withdrawParked();
    QString replaceBlockedReason(const UploadRequest &request) const;
    void begin(quint64 id, const UploadRequest &request);
    void onPreflightFinished(quint64 sessionId, bool collision, bool unchecked, quint64 listingId);

    const LinkTuning &m_tuning;
    const ConnectionState &m_connection;
    UploadStatus &m_status;
    SdOperationOwner &m_sdOperationOwner;
    SdReservationSource m_sdReservations;
    std::function<int()> m_transportResolver;
    QTimer m_autoPlotKickTimer;
    QTimer m_autoPlotBackstopTimer;
    UploadPreflight *m_preflight = nullptr;
    quint64 m_lastRequestId = 0;
    quint64 m_lastSessionId = 0;
    std::optional<Session> m_session;
    std::optional<UploadRequest> m_parked;
    bool m_parkedWithdrawn = false;
    std::shared_ptr<SdOpToken> m_sdToken;
    bool m_autoPlotRequested = false;
    QString m_pendingAutoPlotFile;
    bool m_lastReplacedExisting = false;
    bool m_lastOverwriteUnchecked = false;
    bool m_lastWasUsb = true;
};

}  // namespace rv::plotter
