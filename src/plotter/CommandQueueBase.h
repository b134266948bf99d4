#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

#include "plotter/PlotterHttpAdmission.h"
#include "plotter/QueuedCommand.h"

namespace rv::plotter {

// A first-in, first-out queue of plotter commands with at most one in flight,
// a time-out for it and a callback per outcome. Subclasses hand the head to
// their transport. Callbacks run synchronously and may call the queue again:
// the head is always removed before they run.
class CommandQueueBase : public QObject
{
    Q_OBJECT

public:
    enum class DispatchState {
        Idle = 0,
        AwaitingAdmission = 1,
        InFlight = 2,
        WaitingToRetry = 3,
    };
    Q_ENUM(DispatchState)

    explicit CommandQueueBase(QObject *parent = nullptr);
    ~CommandQueueBase() override;

    // Only once, before the first enqueue: refused while a ticket waits or a
    // grant is held at the current gate.
    void setAdmission(std::shared_ptr<PlotterHttpAdmission> admission);

    quint64 enqueue(QueuedCommand command);
    // Directly behind a busy head, else at the very front.
    quint64 enqueueFront(QueuedCommand command);
    // Starts the head when idle and the transport is not held.
    void resume();
    // Fails every command with the reason, in queue order; starts nothing.
    void cancelAll(const QString &reason);
    // Drops every command without a callback or signal.
    void clear();
    // Drops the commands with the label that are not on the line yet, without
    // their callbacks: what they were queued for no longer holds.
    void dropWaiting(const QString &label);
    // One received line with its line ending (USB only).
    void handleUsbReplyLine(const QByteArray &line);

    DispatchState dispatchState() const { return m_state; }
    qsizetype size() const { return static_cast<qsizetype>(m_commands.size()); }
    // The command in flight before timed out and its answer has not come yet.
    bool lateReplyOwed() const { return m_lateReplyOwed; }

Q_SIGNALS:
    void commandSent(quint64 id);
    void commandCompleted(quint64 id, bool success);

protected:
    // Hands the head (a copy) to the transport.
    virtual bool dispatch(const QueuedCommand &head) = 0;
    virtual bool acceptsPayload(const QueuedCommand &command) const;
    virtual bool isTransportHeld() const;
    virtual void abortInFlight();
    virtual void onHeadTimeoutHook();

    void kick();
    bool hasHead() const { return !m_commands.empty(); }
    const QueuedCommand &head() const { return m_commands.front(); }
    // Removes the head and returns it, so the caller can run its callbacks.
    std::optional<QueuedCommand> finishHead(bool success);
    // Finishes the head, calls onSuccess or onError, then resumes.
    void succeedHead(const QByteArray &reply);
    void failHead(const QString &text);
    // Pauses the head for a retry: it keeps its place and its remaining time
    // but gives the gate back.
    void suspendHeadForRetry();

private Q_SLOTS:
    void onHeadTimeout();

private:
    quint64 offer(QueuedCommand command, bool front);
    bool accept(QueuedCommand &command, const char *operation);
    void onAdmission(quint64 headId, AdmissionOutcome outcome, AdmissionGrant grant);
    void startInFlight();
    void sent(const QueuedCommand &command);
    bool usbReplyComplete() const;
    void dropAll();

    std::deque<QueuedCommand> m_commands;
    QByteArray m_replyBytes;
    QString m_replyText;
    QTimer m_headTimer;
    quint64 m_nextId = 1;
    std::shared_ptr<PlotterHttpAdmission> m_admission;
    AdmissionTicket m_ticket;
    AdmissionGrant m_grant;
    DispatchState m_state = DispatchState::Idle;
    qint64 m_timeoutOverrideMs = -1;
    bool m_lateReplyOwed = false;
};

}  // namespace rv::plotter
