#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

namespace rv::plotter {

class PlotterHttpAdmission;

enum class AdmissionOutcome {
    Granted = 0,
    Closed = 2,
};

// Permission to run one HTTP exchange with the plotter. Releasing it (or
// destroying it) lets the gate admit its next waiter; once the gate is gone a
// grant is inert.
class AdmissionGrant
{
public:
    AdmissionGrant() = default;
    AdmissionGrant(AdmissionGrant &&other) noexcept;
    AdmissionGrant &operator=(AdmissionGrant &&other) noexcept;
    AdmissionGrant(const AdmissionGrant &) = delete;
    AdmissionGrant &operator=(const AdmissionGrant &) = delete;
    ~AdmissionGrant();

    void release();
    // True while the grant is held and its gate still exists.
    bool isActive() const;

private:
    friend class PlotterHttpAdmission;
    AdmissionGrant(std::weak_ptr<PlotterHttpAdmission *> handle, PlotterHttpAdmission *gate);

    std::weak_ptr<PlotterHttpAdmission *> m_handle;
    PlotterHttpAdmission *m_gate = nullptr;
};

// A waiting request at the gate. It does not keep the gate alive, and once
// the gate is gone it is inert.
class AdmissionTicket
{
public:
    AdmissionTicket() = default;
    AdmissionTicket(AdmissionTicket &&other) noexcept;
    AdmissionTicket &operator=(AdmissionTicket &&other) noexcept;
    AdmissionTicket(const AdmissionTicket &) = delete;
    AdmissionTicket &operator=(const AdmissionTicket &) = delete;
    ~AdmissionTicket();

    // Withdraws the request; a grant already on its way is still delivered.
    void cancel();
    bool isPending() const;
    quint64 id() const { return m_id; }

private:
    friend class PlotterHttpAdmission;
    AdmissionTicket(PlotterHttpAdmission *gate, quint64 id);

    std::weak_ptr<PlotterHttpAdmission *> m_handle;
    PlotterHttpAdmission *m_gate = nullptr;
    quint64 m_id = 0;
};

// The plotter's controller serves one HTTP exchange at a time: every exchange
// waits here for its grant. Waiters are admitted first in, first out, priority
// ones ahead of normal ones. A grant always arrives through the event loop of
// the requester's context object, never inside a call to the gate.
class PlotterHttpAdmission
{
public:
    using Callback = std::function<void(AdmissionOutcome, AdmissionGrant)>;

    PlotterHttpAdmission();
    // Tells every waiter Closed, synchronously and in queue order.
    ~PlotterHttpAdmission();
    PlotterHttpAdmission(const PlotterHttpAdmission &) = delete;
    PlotterHttpAdmission &operator=(const PlotterHttpAdmission &) = delete;

    AdmissionTicket requestTicket(bool priority, QObject *context, Callback callback);

private:
    friend class AdmissionGrant;
    friend class AdmissionTicket;

    struct Waiter
    {
        quint64 ticketId = 0;
        bool priority = false;
        QPointer<QObject> context;
        Callback callback;
        bool cancelled = false;
    };

    void admitNext();
    void releaseGrant();
    void cancel(quint64 ticketId);
    bool isWaiting(quint64 ticketId) const;

    std::deque<Waiter> m_waiters;
    quint64 m_nextTicketId = 1;
    bool m_busy = false;
    bool m_closed = false;
    std::shared_ptr<PlotterHttpAdmission *> m_selfHandle;
};

}  // namespace rv::plotter
