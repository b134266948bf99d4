/*
 * Checks a gate that lets one requester in at a time. requestTicket() queues a callback under a
 * context object; when its turn comes the callback receives a grant through the event loop, and
 * the gate stays taken until that grant is released or destroyed. The ticket can withdraw a
 * request that has not been admitted yet. Requesters stores the grants by name and logs the
 * deliveries, and most tests drive it step by step with release() and turn().
 */
#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "plotter/PlotterHttpAdmission.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::AdmissionTicket;

using rv::plotter::AdmissionGrant;
using rv::plotter::AdmissionOutcome;
using rv::plotter::PlotterHttpAdmission;

namespace {

// Requesters that keep their grant until told to release it, recording the
// order of admissions as "name" and of refusals as "name:closed".
class Requesters
{
public:
    explicit Requesters(PlotterHttpAdmission &gate)
        : m_gate(gate)
    { }

    AdmissionTicket request(const QString &name, bool priority = false, QObject *context = nullptr)
    {
        return m_gate.requestTicket(priority, context ? context : &m_context,
            [this, name](AdmissionOutcome outcome, AdmissionGrant grant) {
                if (outcome == AdmissionOutcome::Closed) {
                    events.append(name + QStringLiteral(":closed"));
                    return;
                }
                events.append(name);
                m_grants[name] = std::move(grant);
            });
    }

    // operator[] makes an empty grant for an unknown name, so releasing one that was not admitted
    // does nothing and holds() answers false.
    void release(const QString &name) { m_grants[name].release(); }
    bool holds(const QString &name) { return m_grants[name].isActive(); }
    AdmissionGrant &grant(const QString &name) { return m_grants[name]; }

    QStringList events;

private:
    PlotterHttpAdmission &m_gate;
    QObject m_context;
    std::map<QString, AdmissionGrant> m_grants;
};

void turn()
{
    // The second pass picks up deliveries that the first one left queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(PlotterHttpAdmission, GrantsArriveOneTurnLaterInArrivalOrderWithPriorityFirst)
{
    PlotterHttpAdmission gate;
    Requesters r(gate);
    AdmissionTicket a = r.request("A");
    EXPECT_EQ(a.id(), 1u);
    AdmissionTicket b = r.request("B");
    EXPECT_TRUE(r.events.isEmpty()) << "never delivered inside the request";
    turn();
    EXPECT_EQ(r.events, QStringList({"A"}));

    // Priority overtakes B in the queue but doesn't take the gate from A.
    AdmissionTicket p = r.request("P", true);
    turn();
    EXPECT_EQ(r.events, QStringList({"A"})) << "A still holds the gate";
    r.release("A");
    EXPECT_EQ(r.events, QStringList({"A"})) << "never delivered inside the release";
    turn();
    EXPECT_EQ(r.events, QStringList({"A", "P"}));
    r.release("P");
    turn();
    EXPECT_EQ(r.events, QStringList({"A", "P", "B"}));
}

TEST(PlotterHttpAdmission, PriorityRequestsKeepTheirOwnOrderAheadOfNormalOnes)
{
    PlotterHttpAdmission gate;
    Requesters r(gate);
    AdmissionTicket holder = r.request("H");
    // H has to hold the gate first: with the gate free, N would be admitted inside its own request
    // and priority would have nothing to reorder.
    turn();
    AdmissionTicket n = r.request("N");
    AdmissionTicket p1 = r.request("P1", true);
    AdmissionTicket p2 = r.request("P2", true);
    for (const char *name : {"H", "P1", "P2"}) {
        r.release(name);
        turn();
    }
    EXPECT_EQ(r.events, QStringList({"H", "P1", "P2", "N"}));
}

TEST(PlotterHttpAdmission, SkipsCancelledWaitersAndDestroyedContextsInOneStep)
{
    PlotterHttpAdmission gate;
    Requesters r(gate);
    AdmissionTicket holder = r.request("H");
    turn();
    AdmissionTicket cancelled = r.request("C");
    auto gone = std::make_unique<QObject>();
    AdmissionTicket orphan = r.request("G", false, gone.get());
    AdmissionTicket live = r.request("L");
    EXPECT_TRUE(cancelled.isPending());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    EXPECT_EQ(cancelled.id(), 0u);
    gone.reset();
    // One release has to pass over C, withdrawn by its ticket, and G, whose context is gone, and
    // still reach L.
    r.release("H");
    turn();
    EXPECT_EQ(r.events, QStringList({"H", "L"}));
}

TEST(PlotterHttpAdmission, ContextDestroyedDuringDeliveryFreesTheGate)
{
    PlotterHttpAdmission gate;
    Requesters r(gate);
    auto context = std::make_unique<QObject>();
    AdmissionTicket doomed = r.request("D", false, context.get());
    AdmissionTicket next = r.request("N");
    // D was admitted when it asked, the gate being free. Its callback can no longer run, so the
    // undelivered grant has to free the gate by itself, or N would go on waiting.
    context.reset();  // the grant is on its way to it
    turn();
    EXPECT_EQ(r.events, QStringList({"N"}));
}

TEST(PlotterHttpAdmission, CallbackThatKeepsNothingFreesTheGateOnReturn)
{
    PlotterHttpAdmission gate;
    QObject context;
    QStringList events;
    // The unnamed grant parameter is destroyed when the callback returns, which releases the gate
    // for the second request.
    AdmissionTicket first = gate.requestTicket(
        false, &context, [&](AdmissionOutcome, AdmissionGrant) { events.append("first"); });
    AdmissionTicket second = gate.requestTicket(
        false, &context, [&](AdmissionOutcome, AdmissionGrant) { events.append("second"); });
    turn();
    turn();
    EXPECT_EQ(events, QStringList({"first", "second"}));
}

TEST(PlotterHttpAdmission, StoredGrantKeepsTheGateUntilReleasedOnceAndIsInertAfterTheGate)
{
    auto gate = std::make_unique<PlotterHttpAdmission>();
    Requesters r(*gate);
    AdmissionTicket a = r.request("A");
    AdmissionTicket b = r.request("B");
    AdmissionTicket c = r.request("C");
    turn();
    a.cancel();  // already admitted: changes nothing
    EXPECT_TRUE(r.holds("A"));
    turn();
    EXPECT_EQ(r.events, QStringList({"A"}));

    // The move leaves the stored "A" empty. Of the three releases that follow, the first admits B;
    // were another to count, C would get in while B holds the gate.
    AdmissionGrant moved = std::move(r.grant("A"));
    moved.release();
    moved.release();
    r.release("A");
    turn();
    EXPECT_EQ(r.events, QStringList({"A", "B"})) << "a second release admits nobody else";

    gate.reset();
    // No turn() comes before this check: the refusal is delivered inside the gate's destructor.
    EXPECT_EQ(r.events, QStringList({"A", "B", "C:closed"}));
    EXPECT_FALSE(r.holds("B"));
    r.release("B");  // the gate is gone: nothing happens
}

TEST(PlotterHttpAdmission, CancelledTicketOfAnAdmittedWaiterStillGetsItsGrant)
{
    PlotterHttpAdmission gate;
    Requesters r(gate);
    AdmissionTicket a = r.request("A");
    a.cancel();  // the waiter was admitted inside the request
    turn();
    EXPECT_EQ(r.events, QStringList({"A"}));
}

TEST(PlotterHttpAdmission, DestructionTellsEveryWaiterClosedInQueueOrder)
{
    auto gate = std::make_unique<PlotterHttpAdmission>();
    Requesters r(*gate);
    AdmissionTicket holder = r.request("H");
    turn();
    AdmissionTicket one = r.request("1");
    AdmissionTicket two = r.request("2");
    AdmissionTicket three = r.request("3");
    // Cancelling takes away the chance of a grant, not the news of the closing: 2 is still told,
    // at its place in the queue.
    two.cancel();
    r.events.clear();
    gate.reset();
    EXPECT_EQ(r.events, QStringList({"1:closed", "2:closed", "3:closed"}));
}

TEST(PlotterHttpAdmission, ClosedGateRefusesAtOnceWithoutUsingAnId)
{
    PlotterHttpAdmission *closing = nullptr;
    // The callback runs while the gate is being destroyed, so what it writes to is declared
    // outside the inner block and outlives the gate.
    AdmissionTicket refused;
    QStringList events;
    QObject context;
    {
        PlotterHttpAdmission gate;
        closing = &gate;
        Requesters r(gate);
        AdmissionTicket holder = r.request("H");
        turn();
        AdmissionTicket waiting
            = gate.requestTicket(false, &context, [&](AdmissionOutcome outcome, AdmissionGrant) {
                  events.append(outcome == AdmissionOutcome::Closed ? "closed" : "granted");
                  // A request made while the gate closes is refused at once.
                  refused = closing->requestTicket(
                      false, &context, [&](AdmissionOutcome again, AdmissionGrant grant) {
                          events.append(again == AdmissionOutcome::Closed ? "refused" : "granted");
                          EXPECT_FALSE(grant.isActive());
                      });
              });
        holder.cancel();
        // r is destroyed before the gate, and its grant with it, which frees the gate; a waiter
        // not cancelled could then be admitted instead of being told Closed.
        waiting = AdmissionTicket();  // moving in an empty ticket cancels the waiting one
    }
    // The second request is made and refused inside the first callback, so both entries are there
    // without a turn of the event loop.
    EXPECT_EQ(events, QStringList({"closed", "refused"}));
    EXPECT_EQ(refused.id(), 0u);
}
