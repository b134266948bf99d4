#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

#include "plotter/UploadRequest.h"

namespace rv::plotter {

struct LinkTuning;
struct SdReservation;
class SdListingSource;
class SdOpToken;
class SdOperationOwner;
class UploadPreflight;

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

    // What the sessions ask of the link and tell it.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual const LinkTuning &tuning() const = 0;
        virtual quint64 connectionGeneration() const = 0;
        virtual QList<SdReservation> sdReservations(const QUuid &jobId) const = 0;
        virtual bool usbOpen() const = 0;
        // The transport chooser's answer: 0 USB, 1 Wi-Fi, -1 wait or none.
        virtual int resolvedTransport() const = 0;
        // Nothing of the upload runs any more: no transfer, verification or
        // POST, and the upload state is idle or failed.
        virtual bool uploadIdle() const = 0;
        virtual QString uploadActivityText() const = 0;
        virtual bool uploadSucceeded() const = 0;
        virtual SdOperationOwner &sdOperationOwner() = 0;
        virtual QString lastUploadError() const = 0;
        virtual quint64 pendingPlotAttemptId() const = 0;

        // The admitted request's file, folder and auto-plot become the upload's.
        virtual void adoptRequest(const UploadRequest &request) = 0;
        virtual void dropAutoUploadRequest() = 0;
        virtual void dispatch() = 0;
        // The upload is asked again, through the link's own entry.
        virtual void request(const UploadRequest &request) = 0;
        virtual void retryLastFile() = 0;
        virtual void cancelActiveOperation() = 0;
        virtual void settlePendingPlotStartOnCancel(quint64 attemptId) = 0;
        virtual void autoPlotKickDue() = 0;
        virtual void autoPlotRequestedChanged(bool requested) = 0;
        virtual void sessionStarted(quint64 id) = 0;
        virtual void requestRefused(quint64 id, const QString &reason) = 0;
        virtual void consentRequired(quint64 id, const QString &destRelPath, bool listingTrustworthy) = 0;
        virtual void consentDismissed(quint64 id) = 0;
        virtual void sessionFinished(quint64 id, int outcome, const QString &reason) = 0;
        virtual void replayDeferredChannelLoss() = 0;
    };

    explicit UploadSessions(std::unique_ptr<Link> link, QObject *parent = nullptr);
    ~UploadSessions() override;

    // The preflight reads the card listing of source.
    void buildPreflight(SdListingSource *source, QObject *parent);
    void dropPreflight();
    void stopTimers();

    // The id is returned even for a refused request; the refusal follows on a
    // later turn of the event loop.
    quint64 request(UploadRequest request);
    void confirmOverwrite(quint64 id);
    void cancel(quint64 id);
    void end(Outcome outcome, const QString &reason);
    // A consent given for another connection no longer holds.
    void invalidateConsent(const QString &reason);
    // The upload state changed to entered: the session ends, parks or waits
    // for the auto-plot.
    void uploadStateEntered(Entered entered);
    // The parked request, else the last file, is asked again unless a live
    // session holds the upload.
    void retrigger();

    const Session *current() const { return m_session ? &*m_session : nullptr; }
    bool active() const { return m_session.has_value(); }
    quint64 currentId() const { return m_session ? m_session->id : 0; }
    std::optional<Phase> phase() const;
    bool beforeDispatch() const;
    bool outlivedItsUpload() const;
    // A session short of its auto-plot wait, or a parked request, still needs the link.
    bool waitsForLink() const;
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

private:
    void refuse(quint64 id, const QString &reason);
    QString replaceBlockedReason(const UploadRequest &request) const;
    void begin(quint64 id, const UploadRequest &request);
    void onPreflightFinished(quint64 sessionId, bool collision, bool unchecked, quint64 listingId);

    const std::unique_ptr<Link> m_link;
    QTimer m_autoPlotKickTimer;
    QTimer m_autoPlotBackstopTimer;
    UploadPreflight *m_preflight = nullptr;
    quint64 m_lastRequestId = 0;
    std::optional<Session> m_session;
    std::optional<UploadRequest> m_parked;
    std::shared_ptr<SdOpToken> m_sdToken;
    bool m_autoPlotRequested = false;
    QString m_pendingAutoPlotFile;
    bool m_lastReplacedExisting = false;
    bool m_lastOverwriteUnchecked = false;
    bool m_lastWasUsb = true;
};

}  // namespace rv::plotter
