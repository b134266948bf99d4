/*
 * Queues callers and hands one grant from holder to holder. A request joins the queue and
 * admitNext, if the gate is idle, marks it busy and posts the callback with the grant; releasing
 * that grant clears the mark and runs admitNext again. Grants and tickets carry a raw gate pointer
 * plus a weak handle, and follow the pointer only while the handle is alive. Nothing here locks,
 * so the gate depends on its users staying on one thread.
 */
#include "plotter/PlotterHttpAdmission.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace rv::plotter {

AdmissionGrant::AdmissionGrant(std::weak_ptr<PlotterHttpAdmission *> handle, PlotterHttpAdmission *gate)
    : m_handle(std::move(handle))
    , m_gate(gate)
{ }

AdmissionGrant::AdmissionGrant(AdmissionGrant &&other) noexcept
    : m_handle(std::move(other.m_handle))
    , m_gate(std::exchange(other.m_gate, nullptr))
{
    other.m_handle.reset();
}

AdmissionGrant &AdmissionGrant::operator=(AdmissionGrant &&other) noexcept
{
    if (this == &other)
        return *this;
    // The grant held so far goes back to its gate before the other one is taken over.
    release();
    m_handle = std::move(other.m_handle);
    other.m_handle.reset();
    m_gate = std::exchange(other.m_gate, nullptr);
    return *this;
}

AdmissionGrant::~AdmissionGrant()
{
    release();
}

void AdmissionGrant::release()
{
    if (!m_gate)
        return;
    const std::shared_ptr<PlotterHttpAdmission *> handle = m_handle.lock();
    // The fields are emptied before the gate is called, so a second release, such as the
    // destructor's, returns at the first check.
    m_handle.reset();
    m_gate = nullptr;
    if (handle)
        (*handle)->releaseGrant();
}

bool AdmissionGrant::isActive() const
{
    return m_gate && !m_handle.expired();
}

PlotterHttpAdmission::PlotterHttpAdmission()
    : m_selfHandle(std::make_shared<PlotterHttpAdmission *>(this))
{ }

PlotterHttpAdmission::~PlotterHttpAdmission()
{
    // Closing comes first: a callback that asks for a new ticket is answered Closed instead of
    // joining a dying queue. Dropping the handle then makes the tickets and grants still held
    // inert.
    m_closed = true;
    m_selfHandle.reset();
    std::deque<Waiter> waiters;
    waiters.swap(m_waiters);
    for (Waiter &waiter : waiters) {
        if (waiter.context && waiter.callback)
            waiter.callback(AdmissionOutcome::Closed, AdmissionGrant());
    }
}

AdmissionTicket PlotterHttpAdmission::requestTicket(bool priority, QObject *context, Callback callback)
{
    // This answer comes inside the call, unlike a grant, and the returned ticket is empty.
    if (m_closed) {
        callback(AdmissionOutcome::Closed, AdmissionGrant());
        return AdmissionTicket();
    }
    Waiter waiter;
    waiter.ticketId = m_nextTicketId++;
    waiter.priority = priority;
    waiter.context = context;
    waiter.callback = std::move(callback);
    const quint64 id = waiter.ticketId;
    if (priority) {
        // A priority waiter goes behind the earlier priority ones: P1 N1 N2 becomes P1 P2 N1 N2.
        const auto firstNormal
            = std::find_if(m_waiters.begin(), m_waiters.end(), [](const Waiter &w) { return !w.priority; });
        m_waiters.insert(firstNormal, std::move(waiter));
    } else {
        m_waiters.push_back(std::move(waiter));
    }
    admitNext();
    return AdmissionTicket(this, id);
}

void PlotterHttpAdmission::admitNext()
{
    if (m_busy || m_closed)
        return;
    // Cancelled waiters and those whose context was destroyed are passed over. The erase below
    // drops them together with the one admitted.
    const auto next = std::find_if(
        m_waiters.begin(), m_waiters.end(), [](const Waiter &w) { return !w.cancelled && w.context; });
    if (next == m_waiters.end())
        return;
    QPointer<QObject> context = next->context;
    Callback callback = std::move(next->callback);
    m_waiters.erase(m_waiters.begin(), next + 1);
    // Set before the callback is posted, so a request made in between waits its turn.
    m_busy = true;

    // The invocation owns the grant: when it is dropped with its receiver, the
    // grant is released with it and the gate moves on instead of jamming.
    auto grant = std::make_shared<AdmissionGrant>(AdmissionGrant(m_selfHandle, this));
    QMetaObject::invokeMethod(
        context.data(),
        [context, callback = std::move(callback), grant]() mutable {
            // The callback receives the grant by value. Unless it moves the grant elsewhere, the
            // grant ends with the call and the next waiter is admitted.
            if (context)
                callback(AdmissionOutcome::Granted, std::move(*grant));
        },
        Qt::QueuedConnection);
}

void PlotterHttpAdmission::releaseGrant()
{
    m_busy = false;
    admitNext();
}

void PlotterHttpAdmission::cancel(quint64 ticketId)
{
    const auto it = std::find_if(
        m_waiters.begin(), m_waiters.end(), [ticketId](const Waiter &w) { return w.ticketId == ticketId; });
    // The waiter is only marked; admitNext removes it later. A waiter already admitted has left
    // the queue, so nothing is found.
    if (it != m_waiters.end())
        it->cancelled = true;
}

bool PlotterHttpAdmission::isWaiting(quint64 ticketId) const
{
    return std::any_of(m_waiters.begin(), m_waiters.end(),
        [ticketId](const Waiter &w) { return w.ticketId == ticketId && !w.cancelled; });
}

AdmissionTicket::AdmissionTicket(PlotterHttpAdmission *gate, quint64 id)
    : m_handle(gate->m_selfHandle)
    , m_gate(gate)
    , m_id(id)
{ }

AdmissionTicket::AdmissionTicket(AdmissionTicket &&other) noexcept
    : m_handle(std::exchange(other.m_handle, {}))
    , m_gate(std::exchange(other.m_gate, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{ }

AdmissionTicket &AdmissionTicket::operator=(AdmissionTicket &&other) noexcept
{
    if (this == &other)
        return *this;
    cancel();
    m_handle = std::exchange(other.m_handle, {});
    m_gate = std::exchange(other.m_gate, nullptr);
    m_id = std::exchange(other.m_id, 0);
    return *this;
}

AdmissionTicket::~AdmissionTicket()
{
    cancel();
}

void AdmissionTicket::cancel()
{
    if (!m_gate)
        return;
    PlotterHttpAdmission *gate = std::exchange(m_gate, nullptr);
    const quint64 id = std::exchange(m_id, 0);
    // With the handle expired the gate is gone and the raw pointer must not be followed.
    if (std::exchange(m_handle, {}).expired())
        return;
    gate->cancel(id);
}

bool AdmissionTicket::isPending() const
{
    return m_gate && !m_handle.expired() && m_gate->isWaiting(m_id);
}

}  // namespace rv::plotter
