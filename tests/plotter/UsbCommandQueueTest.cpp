/*
 * Drives the USB command queue against a simulated controller over a pty pair and compares the
 * callbacks it makes with exact event lists. Each test scripts the simulator's reply by a regular
 * expression on the sent line, wraps its commands in a recorder that turns callbacks into strings
 * such as "sent 1" or "completed 1 ok", and enqueues them. It then spins the event loop until the
 * expected number of events or received lines is there. The script rule and the recorder have to
 * be in place before the enqueue, because a command on an idle queue is sent within that call.
 */
#include <QElapsedTimer>
#include <QSignalSpy>

#include "QueueRecorder.h"
#include "UsbLinkFixture.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::HttpGetPayload;
using rv::plotter::JUSBChannel;
using rv::plotter::QueuedCommand;
using rv::plotter::UsbPayload;

using rv::plottersim::late;
using rv::plottersim::lines;
using rv::plottersim::SerialReply;
using rv::plottersim::split;

using UsbCommandQueueTest = UsbLinkFixture;

TEST_F(UsbCommandQueueTest, RunsCommandsOneAtATimeOverThePty)
{
    QueueRecorder recorder(queue);
    sim.script().when(QStringLiteral("^G0 X1$"), late(300, "ok\n"));
    queue.enqueue(recorder.track(command("G0 X1\n"), "1"));
    queue.enqueue(recorder.track(command("$I\n"), "2"));
    // The status query is ended by ">", the last character of its report; the expected success
    // text holds the report alone, with no "ok" after it.
    queue.enqueue(recorder.track(command("?\n", ">"), "3"));
    // Three events for each of the three commands: sent, completed, success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 9; }));

    EXPECT_EQ(recorder.events,
        QStringList({"sent 1", "completed 1 ok", "success 1 ok|", "sent 2", "completed 2 ok",
            "success 2 [VER:3.7 Tovera Firmware v2.11.5:]|ok|", "sent 3", "completed 3 ok",
            "success 3 <Idle|MPos:0.000,0.000,0.000|FS:0,0>|"}));
    const QList<rv::plottersim::Received> &received = sim.log().entries();
    ASSERT_EQ(received.size(), 3);
    // The first reply is held back 300 ms, so a queue that wrote ahead would show a gap near zero;
    // 290 leaves 10 ms of slack for timing.
    EXPECT_GE(received[1].atMs - received[0].atMs, 290) << "the second line waits for the first reply";
}

TEST_F(UsbCommandQueueTest, CompletesOnTerminatorOrPatternAnywhereInTheCollectedReply)
{
    struct Case
    {
        const char *name;
        QByteArray terminator;
        QString pattern;
        SerialReply reply;
        QString expected;  // the success event ("#" is the command's id), or empty for "still waiting"
    };
    // The line feed of the first line is byte 34, so "ok" takes bytes 35 and 36. A split at 36
    // therefore parts the "o" from the "k", and the command can complete only after the pieces are
    // joined again.
    const QByteArray version = "[VER:3.7 Tovera Firmware v2.11.5:]\nok\n";
    // The terminator is looked for anywhere in the text, so "looking" completes a command that
    // waits for "ok". A pattern takes precedence over the terminator: "ok then more" contains "ok"
    // but must not end the reply, which is complete once the SDCACHE-END line is followed by an
    // "ok" line. In the expected texts "|" stands for a line feed, while a carriage return is
    // kept.
    const Case cases[] = {
        {"report, then ok", "ok", {}, lines({"<Idle|MPos:0,0,0|FS:0,0>", "ok"}),
            "success # <Idle|MPos:0,0,0|FS:0,0>|ok|"},
        {"inside a longer word", "ok", {}, lines({"[MSG:looking]"}), "success # [MSG:looking]|"},
        {"CRLF lines", "ok", {}, lines({"[MSG:INFO: ready]", "ok"}, "\r\n"),
            "success # [MSG:INFO: ready]\r|ok\r|"},
        {"split at offsets", "ok", {}, split(version, {3, 20, 36}, 30),
            "success # [VER:3.7 Tovera Firmware v2.11.5:]|ok|"},
        {"pattern over lines", "ok", QStringLiteral("SDCACHE-END[^\\n]*\\nok\\s*\\n?$"),
            lines({"SDCACHE-BEGIN", "ok then more", "SDCACHE-END count=0", "ok"}),
            "success # SDCACHE-BEGIN|ok then more|SDCACHE-END count=0|ok|"},
        {"neither terminator nor pattern", "", {}, lines({"ok"}), ""},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::number(++id);
        QueueRecorder recorder(queue);
        sim.script().when(QStringLiteral("^Q$"), c.reply, 1);
        QueuedCommand q = command("Q\n", c.terminator);
        // Most cases pass an empty pattern here. An empty expression matches any text, so the
        // queue has to take it as no pattern at all; the last case, which must go on waiting after
        // "ok", depends on that.
        std::get<UsbPayload>(q.payload).completionPattern = QRegularExpression(c.pattern);
        queue.enqueue(recorder.track(q, name));
        // This case leaves its command in flight, so it has to stay last in the table: a command
        // enqueued after it would wait behind it.
        if (c.expected.isEmpty()) {
            QTest::qWait(300);
            EXPECT_EQ(recorder.events, QStringList({"sent " + name}));
            EXPECT_EQ(queue.dispatchState(), rv::plotter::CommandQueueBase::DispatchState::InFlight);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }));
        EXPECT_EQ(recorder.events,
            QStringList(
                {"sent " + name, "completed " + name + " ok", QString(c.expected).replace("#", name)}));
    }
}

TEST_F(UsbCommandQueueTest, FirmwareErrorsFailWithTheQueueTextsUnlessTolerated)
{
    struct Case
    {
        const char *reply;
        QSet<int> tolerated;
        QStringList expected;  // "#" is the command's id
    };
    // A tolerated code turns the reply into a success with empty text. Otherwise the order is
    // completed, the firmware callback with code and raw line, then the error text. Code 99 has no
    // description and appears bare. 99999999999 is beyond the 32-bit maximum of 2147483647, so the
    // code is reported as 0 while the raw line keeps its digits.
    const Case cases[] = {
        {"error:20", {20}, {"sent #", "completed # ok", "success # "}},
        {"error:20", {},
            {"sent #", "completed # failed", "firmware # 20 error:20|",
                "error # error:20 (unsupported command)"}},
        {"error:17", {},
            {"sent #", "completed # failed", "firmware # 17 error:17|",
                "error # error:17 (setting disabled \u2014 laser mode)"}},
        {"error:99", {}, {"sent #", "completed # failed", "firmware # 99 error:99|", "error # error:99"}},
        {"error:99999999999", {},
            {"sent #", "completed # failed", "firmware # 0 error:99999999999|", "error # error:0"}},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        const QString name = QString::number(++id);
        QueueRecorder recorder(queue);
        sim.script().when(QStringLiteral("^E$"), lines({c.reply}), 1);
        QueuedCommand e = command("E\n");
        e.toleratedErrors = c.tolerated;
        queue.enqueue(recorder.track(e, name));
        // The count comes from the case, since a tolerated error gives three events and a failing
        // one four.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == c.expected.size(); }));
        QStringList expected;
        for (const QString &event : c.expected)
            expected.append(QString(event).replace("#", name));
        EXPECT_EQ(recorder.events, expected);
    }
}

TEST_F(UsbCommandQueueTest, LateOkAfterATimeOutIsSwallowedWhileIdle)
{
    QueueRecorder recorder(queue);
    sim.script().when(QStringLiteral("^SLOW$"), late(500, "ok\n"));
    QueuedCommand slow = command("SLOW\n");
    slow.timeoutMs = 200;
    queue.enqueue(recorder.track(slow, "1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }));
    EXPECT_EQ(recorder.events, QStringList({"sent 1", "completed 1 failed", "error 1 timeout 200ms"}));

    // The time-out came at about 200 ms and the reply is due at 500 ms, so this wait ends some 200
    // ms after it. Had the stray "ok" been kept, command 2 would have succeeded with it instead of
    // the version text.
    QTest::qWait(500);  // the late "ok" arrives while nothing is in flight
    queue.enqueue(recorder.track(command("$I\n"), "2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 6; }));
    EXPECT_EQ(recorder.events.last(), "success 2 [VER:3.7 Tovera Firmware v2.11.5:]|ok|");
}

TEST_F(UsbCommandQueueTest, LateRepliesAfterATimeOutAreCollectedIntoTheNextCommand)
{
    QueueRecorder recorder(queue);
    // The timeline is: SLOW times out at 200 ms, QUIET is sent at once, and SLOW's error arrives
    // at about 400 ms. Reply lines name no command, so the queue gives the error to QUIET, which
    // gets no reply of its own.
    sim.script().when(QStringLiteral("^SLOW$"), late(400, "error:5\n"));
    sim.script().when(QStringLiteral("^QUIET$"), {});
    QueuedCommand slow = command("SLOW\n");
    slow.timeoutMs = 200;
    queue.enqueue(recorder.track(slow, "1"));
    queue.enqueue(recorder.track(command("QUIET\n"), "2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 6; }));
    // The late error fails the command in flight, without its firmware-error callback.
    EXPECT_EQ(recorder.events,
        QStringList({"sent 1", "completed 1 failed", "error 1 timeout 200ms", "sent 2", "completed 2 failed",
            "error 2 error:5 (setting disabled)"}));

    // The same overlap with a late "ok": it completes command 4 as a success, though the simulator
    // never answered that line.
    sim.script().when(QStringLiteral("^SLOW$"), late(400, "ok\n"));
    recorder.events.clear();
    queue.enqueue(recorder.track(slow, "3"));
    queue.enqueue(recorder.track(command("QUIET\n"), "4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 6; }));
    EXPECT_EQ(recorder.events.last(), "success 4 ok|");
}

TEST_F(UsbCommandQueueTest, ClosedSendGateDropsEveryWaitingCommandInOneKick)
{
    QueueRecorder recorder(queue);
    bool held = true;
    bool open = false;
    // The hold is asked before the gate: with both against sending, the commands stay queued, and
    // the gate drops them only once the hold is lifted.
    queue.writeHold = [&] { return held; };
    queue.sendGate = [&] { return open; };
    for (const char *name : {"1", "2", "3"})
        queue.enqueue(recorder.track(command("G0 X1\n"), name));
    QTest::qWait(200);
    EXPECT_TRUE(recorder.events.isEmpty()) << "held commands wait";
    EXPECT_EQ(queue.size(), 3);

    held = false;
    queue.resume();
    // Compared without waiting, because resume() drops all three commands before it returns. No
    // "sent" event appears, and completed comes before error here, as after a time-out.
    EXPECT_EQ(recorder.events,
        QStringList({"completed 1 failed", "error 1 plotter busy \u2014 dropped", "completed 2 failed",
            "error 2 plotter busy \u2014 dropped", "completed 3 failed",
            "error 3 plotter busy \u2014 dropped"}));
    EXPECT_EQ(queue.size(), 0);
    QTest::qWait(100);
    EXPECT_TRUE(sim.log().entries().isEmpty());
}

TEST_F(UsbCommandQueueTest, WriteHoldKeepsCommandsUntilResume)
{
    QueueRecorder recorder(queue);
    bool held = true;
    queue.writeHold = [&] { return held; };
    queue.enqueue(recorder.track(command("$I\n"), "1"));
    QTest::qWait(200);
    EXPECT_TRUE(sim.log().entries().isEmpty());
    // resume() makes the queue ask the hold again; it doesn't override it.
    queue.resume();
    EXPECT_TRUE(recorder.events.isEmpty()) << "still held";
    held = false;
    queue.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }));
    EXPECT_EQ(simLines(), QList<QByteArray>({"$I"}));
}

TEST_F(UsbCommandQueueTest, CommandsPutAtTheFrontBehindABusyHeadRunLatestFirst)
{
    QueueRecorder recorder(queue);
    sim.script().when(QStringLiteral("^HEAD$"), late(200, "ok\n"));
    queue.enqueue(recorder.track(command("HEAD\n"), "1"));
    queue.enqueue(recorder.track(command("TAIL\n"), "2"));
    // HEAD is already in flight and keeps its place, so a front insert lands right behind it:
    // HEAD, TAIL becomes HEAD, PAUSE, TAIL and then HEAD, CANCEL, PAUSE, TAIL.
    queue.enqueueFront(recorder.track(command("PAUSE\n"), "3"));
    queue.enqueueFront(recorder.track(command("CANCEL\n"), "4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.log().entries().size() == 4; }));
    EXPECT_EQ(simLines(), QList<QByteArray>({"HEAD", "CANCEL", "PAUSE", "TAIL"}));
}

TEST_F(UsbCommandQueueTest, WrongPayloadFailsBeforeEnqueueReturnsAndUsesItsId)
{
    QueueRecorder recorder(queue);
    QueuedCommand http;
    http.payload = HttpGetPayload {QUrl(QStringLiteral("http://127.0.0.1/command"))};
    // The callbacks run inside this call, so a caller can't yet know the returned id when they
    // arrive. The rejected command still uses up id 1, and the next one gets 2.
    const quint64 id = queue.enqueue(recorder.track(http, "1"));
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(recorder.events,
        QStringList({"error 1 internal: wrong payload type for queue", "completed 1 failed"}));
    EXPECT_EQ(queue.enqueue(recorder.track(command("$I\n"), "2")), 2u);
}

TEST_F(UsbCommandQueueTest, FireAndForgetCompletesInTheSameTurn)
{
    QueueRecorder recorder(queue);
    QueuedCommand reset = command("\x18", "");
    std::get<UsbPayload>(reset.payload).fireAndForget = true;
    queue.enqueue(recorder.track(reset, "1"));
    EXPECT_EQ(recorder.events, QStringList({"sent 1", "completed 1 ok", "success 1 "}));
    // Completion says only that the queue is done with the byte, not that it has arrived, so the
    // simulator's log needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.log().entries().isEmpty(); }));
    EXPECT_EQ(sim.log().entries().first().data, QByteArray("\x18"));
}

TEST_F(UsbCommandQueueTest, WithoutTimeOutACommandWaitsUntilCancelledAndClearSaysNothing)
{
    QueueRecorder recorder(queue);
    sim.script().when(QStringLiteral("^QUIET$"), {});
    QueuedCommand quiet = command("QUIET\n");
    // Zero turns the time-out off, so only a reply or a cancel can end the command.
    quiet.timeoutMs = 0;
    queue.enqueue(recorder.track(quiet, "1"));
    queue.enqueue(recorder.track(command("$I\n"), "2"));
    QTest::qWait(400);
    EXPECT_EQ(queue.dispatchState(), rv::plotter::CommandQueueBase::DispatchState::InFlight);
    queue.cancelAll(QStringLiteral("link closed"));
    // The command in flight and the one still waiting both fail, in queue order and with error
    // before completed; command 2 has no "sent" event as it was never written.
    EXPECT_EQ(recorder.events,
        QStringList({"sent 1", "error 1 link closed", "completed 1 failed", "error 2 link closed",
            "completed 2 failed"}));

    recorder.events.clear();
    // Cancelling an empty queue makes no callbacks, and clear() drops even a command in flight
    // silently, so "sent 3" is the only event left.
    queue.cancelAll(QStringLiteral("again"));
    queue.enqueue(recorder.track(quiet, "3"));
    queue.clear();
    EXPECT_EQ(recorder.events, QStringList({"sent 3"}));
    EXPECT_EQ(queue.dispatchState(), rv::plotter::CommandQueueBase::DispatchState::Idle);
}

TEST_F(UsbCommandQueueTest, CuttingTheLineFailsTheWaitingCommand)
{
    QueueRecorder recorder(queue);
    // As the link manager does: a lost port cancels what waits on it.
    QObject::connect(&channel, &JUSBChannel::connectionError, &queue,
        [this] { queue.cancelAll(QStringLiteral("USB connection lost")); });
    sim.script().when(QStringLiteral("^QUIET$"), {});
    QueuedCommand quiet = command("QUIET\n");
    quiet.timeoutMs = 0;
    queue.enqueue(recorder.track(quiet, "1"));
    // Once the simulator has the line, the command is surely in flight when the pty is cut. With
    // no time-out and no reply, the lost connection is all that can end it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.log().entries().isEmpty(); }));
    pty.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }));
    EXPECT_EQ(recorder.events, QStringList({"sent 1", "error 1 USB connection lost", "completed 1 failed"}));
}
