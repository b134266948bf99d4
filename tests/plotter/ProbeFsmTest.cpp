/*
 * Drives a ProbeFsm against a simulated plotter and checks which devices it accepts, which it
 * rejects and why, and when it writes its queries. The fixture joins a simulator and a real
 * channel through a pseudo-terminal pair, so bytes and timers need a running event loop, and the
 * simulator's log shows what was written. Device output is normally sent after start(), with waits
 * polling the probe's state or phase. The chunk test at the end swaps the serial link for an
 * in-memory transport, which makes the cut points of the input exact.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ShortProbeDurations.h"
#include "plotter/JUSBChannel.h"
#include "plotter/ProbeFsm.h"
#include "plottersim/BootOutput.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::JUSBChannel;

namespace {

using rv::plotter::ProbeFsm;
using Reason = ProbeFsm::RejectReason;
namespace boot = rv::plottersim::boot;

// With ms at 0 the probe skips listening and queries inside start(). A larger value leaves it
// passive for that long unless the device's output decides the matter sooner.
ProbeFsm::Options listen(int ms, bool strict = false)
{
    ProbeFsm::Options options;
    options.listenMs = ms;
    options.strict = strict;
    return options;
}

// The members are destroyed in reverse order, so the probe goes before the channel it was started
// on, and both ends of the line close before the pair itself. Keep the probe last.
class ProbeFsmTest : public ::testing::Test
{
protected:
    // The pair must be started before its end names are used. A failed ASSERT here makes
    // GoogleTest skip the test body, so no test runs on a half-open line.
    void SetUp() override
    {
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(channel.open(QStringLiteral("SIM-0001"), pty.endA()));
    }

    // Runs the event loop until a final state is reached. It looks at the current state, not at a
    // signal, so a probe that has already finished returns at once; a test that starts the same
    // probe again relies on start() leaving the old final state.
    bool ended(int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] { return probe.state() == ProbeFsm::Accepted || probe.state() == ProbeFsm::Rejected; },
            timeoutMs);
    }

    // Counts only complete "$I" lines, one for each query round, and ignores the "?" sent with
    // them. The times are those of the simulator's log, so they include any delay in reading.
    QList<qint64> queryTimes() const
    {
        QList<qint64> times;
        for (const rv::plottersim::Received &line : sim.log().entries()) {
            if (line.data == "$I\n")
                times.append(line.atMs);
        }
        return times;
    }

    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    JUSBChannel channel;
    ProbeFsm probe {nullptr, shortProbeDurations()};
};

}  // namespace

// Pins the default values, which the tests below never run with because they take
// shortProbeDurations().
TEST(ProbeFsmDefaultsTest, ShippedTimings)
{
    const rv::plotter::ProbeDurations d;
    EXPECT_EQ(d.budgetMs, 20000);
    EXPECT_EQ(d.retryMs, 3000);
    EXPECT_EQ(d.floorMs, 250);
    EXPECT_EQ(d.bootHoldCapMs, 10000);
    EXPECT_EQ(d.quietMs, 1500);
    EXPECT_EQ(d.bootHoldDefaultMs, 2500);
    EXPECT_EQ(d.answerWindowMs, 300);
}

TEST_F(ProbeFsmTest, QueryAtOnceIsWrittenInsideStart)
{
    probe.start(&channel, listen(0));
    // No event loop has run since start(), so the bytes are still in the port's buffer: three for
    // "$I\n" and one for "?".
    EXPECT_EQ(channel.port().bytesToWrite(), 4) << "\"$I\\n\" and \"?\" before any event";
    EXPECT_EQ(probe.phase(), ProbeFsm::Phase::Querying);
    ASSERT_TRUE(ended());
    EXPECT_EQ(probe.state(), ProbeFsm::Accepted);
}

TEST_F(ProbeFsmTest, SilentDeviceIsMute)
{
    sim.setAnswering(false);
    QSignalSpy rejected(&probe, &ProbeFsm::rejected);
    sim.log().elapsedMs();
    probe.start(&channel, listen(200));
    ASSERT_TRUE(ended());
    EXPECT_EQ(probe.state(), ProbeFsm::Rejected);
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_EQ(probe.rejectReason(), Reason::Mute);
    EXPECT_EQ(probe.bytesSeen(), 0);
    const QList<qint64> times = queryTimes();
    ASSERT_GE(times.size(), 6);
    // Queries come every 300 ms at most (a coarse timer may fire a little
    // early), and six of them within the probe's time show they keep coming.
    // The times are when the simulator read each line, so one late read
    // shortens a single gap: pace is checked on average, and each gap only
    // has to show a real wait.
    const qint64 span = times.last() - times.first();
    // 270 is nine tenths of the 300 ms interval. Six queries have five gaps, so their span must be
    // at least 1350 ms.
    EXPECT_GE(span, 270 * (times.size() - 1));
    for (qsizetype i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 150);
}

// A firmware message with no boot output before it is enough by itself. The wait of 1000 ms is
// half the listening time, so acceptance can't come from the window running out.
TEST_F(ProbeFsmTest, FirmwareMessageAloneIsAcceptedAtTheFloor)
{
    probe.start(&channel, listen(2000));
    sim.send("[MSG:INFO: Axis count 3]\n");
    ASSERT_TRUE(ended(1000));
    EXPECT_EQ(probe.state(), ProbeFsm::Accepted);
    // Gives a query that was wrongly written time to cross the line and reach the log before the
    // log is checked.
    QTest::qWait(50);
    EXPECT_TRUE(queryTimes().isEmpty());
}

// The same kind of "[MSG:" text that is accepted alone must not count once ROM lines have been
// seen, since it is then part of the boot. Only the banner ends the hold, and acceptance then
// takes an answered query.
TEST_F(ProbeFsmTest, BootOutputHoldsUntilTheBannerThenNeedsBuildInfo)
{
    QSignalSpy phases(&probe, &ProbeFsm::stateChanged);
    probe.start(&channel, listen(2000));
    sim.send(boot::romLines());
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.phase() == ProbeFsm::Phase::BootHold; }));
    sim.send(boot::firmwareLog());
    QTest::qWait(100);
    EXPECT_EQ(probe.phase(), ProbeFsm::Phase::BootHold) << "\"[MSG:\" after ROM lines is no answer";
    EXPECT_TRUE(queryTimes().isEmpty());
    sim.send(boot::bannerLine());
    ASSERT_TRUE(ended());
    EXPECT_EQ(probe.state(), ProbeFsm::Accepted);
    // One query is expected in total: none during the hold, and no second round because the first
    // is answered.
    EXPECT_EQ(queryTimes().size(), 1);
}

TEST_F(ProbeFsmTest, PeriodicStatusIsNoAnswerButALoneReportIs)
{
    // Frames closer together than the quiet time: the hold lasts to its cap
    // and every query follows a frame within the second before it.
    rv::plottersim::StatusStream stream(sim, 100);
    sim.setAnswering(false);
    stream.start();
    probe.start(&channel, listen(100));
    sim.send(boot::romLines() + boot::firmwareLog());
    ASSERT_TRUE(ended());
    EXPECT_EQ(probe.state(), ProbeFsm::Rejected);
    EXPECT_EQ(probe.rejectReason(), Reason::InputUnresponsive);
    stream.stop();

    QTest::qWait(200);  // frames still on the line

    // Rounds further apart than the second of quiet a report needs, as the
    // shipped timings have them.
    rv::plotter::ProbeDurations d = shortProbeDurations();
    d.retryMs = 1500;
    d.budgetMs = 4000;
    ProbeFsm patient(nullptr, d);
    sim.setAnswering(true);
    // The empty reply list takes "$I" out of the simulator's answers, so acceptance can rest only
    // on the report that "?" brings.
    sim.script().when("^\\$I$", {});  // only "?" is answered
    patient.start(&channel, listen(100));
    sim.send(boot::romLines() + boot::firmwareLog());
    // The fixture's ended() watches its own probe, which is already Rejected here, so this second
    // probe needs its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return patient.state() != ProbeFsm::Probing; }, 10000));
    EXPECT_EQ(patient.state(), ProbeFsm::Accepted);
}

TEST_F(ProbeFsmTest, RejectionReasons)
{
    // One row per run, all on the same probe and line. Silence gives two different reasons: Mute
    // after a reset pulse, but InputUnresponsive with strict set, so the options matter as much as
    // the output.
    struct Case
    {
        const char *name;
        QByteArray output;
        ProbeFsm::Options options;
        Reason reason;
    };
    // Tells the probe that boot output was already seen and limits the hold to 100 ms; listenMs
    // keeps its default.
    ProbeFsm::Options afterReset;
    afterReset.bootOutputSeen = true;
    afterReset.bootHoldMs = 100;
    const Case cases[] = {
        {"non-plotter text", boot::nonPlotterText(), listen(100), Reason::NoSignature},
        {"noise", boot::noise(9000), listen(100), Reason::NoSignature},
        {"strict and silent", {}, listen(0, true), Reason::InputUnresponsive},
        {"ROM and app output, no answers", boot::romLines() + boot::firmwareLog(), listen(100),
            Reason::InputUnresponsive},
        {"reset pulse, silence", {}, afterReset, Reason::Mute},
    };
    sim.setAnswering(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        probe.start(&channel, c.options);
        if (!c.output.isEmpty())
            sim.send(c.output);
        ASSERT_TRUE(ended());
        EXPECT_EQ(probe.state(), ProbeFsm::Rejected);
        EXPECT_EQ(probe.rejectReason(), c.reason);
        // Also shows that start() clears the count of the run before, as a carried-over total
        // would be too large from the second row on.
        EXPECT_EQ(probe.bytesSeen(), c.output.size());
    }
}

TEST_F(ProbeFsmTest, OneRoundOnlyIsNoSignature)
{
    rv::plotter::ProbeDurations d = shortProbeDurations();
    // The strict, silent case in the table above ends as InputUnresponsive with the usual short
    // timings. Cutting the budget to 200 ms changes only how many rounds fit, and the reason
    // becomes NoSignature.
    d.budgetMs = 200;  // ends before a second round
    ProbeFsm quick(nullptr, d);
    sim.setAnswering(false);
    quick.start(&channel, listen(0, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick.state() == ProbeFsm::Rejected; }));
    EXPECT_EQ(quick.rejectReason(), Reason::NoSignature);
}

TEST_F(ProbeFsmTest, DownloadModeQueriesAtOnceAndARebootHoldsAgain)
{
    sim.script().when("^\\$I$", {});
    sim.setAnswering(false);
    probe.start(&channel, listen(2000));
    sim.send(boot::downloadMode());
    // The limit of 500 ms is well inside the 2000 ms of listening, so a query seen by then was
    // caused by the download mode text and not by the window ending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queryTimes().isEmpty(); }, 500));
    EXPECT_EQ(probe.phase(), ProbeFsm::Phase::Querying);

    sim.send(boot::romLines());
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.phase() == ProbeFsm::Phase::BootHold; }));
    const qsizetype queries = queryTimes().size();
    // Longer than the 300 ms between queries, so a probe that had not gone back into the hold
    // would have written at least one more.
    QTest::qWait(400);
    EXPECT_EQ(queryTimes().size(), queries) << "no writes while the controller boots again";
}

TEST_F(ProbeFsmTest, RebootOnCommandIsHeldThenAccepted)
{
    sim.script().when("^\\[ESP444\\]RESTART$", boot::reboot());
    probe.start(&channel, listen(2000));
    // The test writes the restart itself, on the channel the probe is using. The probe learns of
    // the reboot only from the boot output that the script sends back.
    channel.writeBinary("[ESP444]RESTART\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.phase() == ProbeFsm::Phase::BootHold; }));
    ASSERT_TRUE(ended());
    EXPECT_EQ(probe.state(), ProbeFsm::Accepted);
}

TEST_F(ProbeFsmTest, RejectionLogEscapesDeviceBytes)
{
    // Must exist before the probe runs, or the rejection message would be logged before anything
    // captures it.
    rv::test::MessageCapture capture;
    sim.setAnswering(false);
    probe.start(&channel, listen(100));
    sim.send("\x1b[2Jhello\x07\n");
    ASSERT_TRUE(ended());
    // The newline is escaped like the other control bytes, so device output can't break the log
    // entry into several lines.
    EXPECT_TRUE(capture.contains("first 500: \\x1B[2Jhello\\x07\\x0A"));
    for (const QString &line : capture.lines())
        EXPECT_FALSE(line.contains(QChar(0x1b)));
}

TEST_F(ProbeFsmTest, TimersAfterResetDoNothing)
{
    QSignalSpy states(&probe, &ProbeFsm::stateChanged);
    probe.start(&channel, listen(100));
    probe.reset();
    sim.send("[VER:3.7 Tovera Firmware v2.11.5:]\n");
    // Outlasts the 100 ms listening window, so a timer that survived reset() would have fired by
    // now and written a query.
    QTest::qWait(400);
    EXPECT_EQ(probe.state(), ProbeFsm::Idle);
    // One change for start() and one for reset(). The version line that arrives afterwards would
    // be an answer to a running probe but must add no third.
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(queryTimes().isEmpty());
}

namespace {
// Hands chunks to the probe as they are cut here and records its writes.
class ChunkTransport : public rv::plotter::IUsbTransport
{
public:
    void writeBinary(const QByteArray &bytes) override { written += bytes; }
    // Emits every piece before it returns, so a test can check the probe straight after the call
    // without an event loop. The last piece may be shorter: ten bytes in chunks of four go out as
    // 4, 4 and 2. chunkSize must be above zero, or the loop would not advance.
    void feed(const QByteArray &bytes, int chunkSize)
    {
        for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
            Q_EMIT lineReceived(bytes.mid(at, chunkSize));
    }
    QByteArray written;
};
}  // namespace

TEST(ProbeFsmChunkTest, MarkersCutAnywhereAreStillFound)
{
    // Size 1 splits every marker at each byte, while 4096 hands over a short text in one piece.
    // The result must be the same for all sizes.
    for (int chunkSize : {1, 2, 3, 7, 64, 4096}) {
        SCOPED_TRACE(chunkSize);
        ChunkTransport transport;
        ProbeFsm probe(nullptr, shortProbeDurations());
        probe.start(&transport, listen(5000));
        // The filler puts the marker deep in the stream, so it is not found merely by looking at
        // the start of the input.
        transport.feed(QByteArray(300, 'x') + boot::romLines(), chunkSize);
        EXPECT_EQ(probe.phase(), ProbeFsm::Phase::BootHold);
        transport.feed(boot::firmwareLog() + "Grbl 3.7 [FluidNC v3.7.8]", chunkSize);
        EXPECT_EQ(probe.phase(), ProbeFsm::Phase::BootHold) << "the banner line is not finished yet";
        transport.feed("\n", chunkSize);
        EXPECT_EQ(probe.phase(), ProbeFsm::Phase::Querying);
        // The exact comparison shows both that nothing was written during the hold and that the
        // first round goes out as soon as the banner's newline arrives.
        EXPECT_EQ(transport.written, QByteArray("$I\n?"));
        transport.feed("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\n", chunkSize);
        EXPECT_EQ(probe.state(), ProbeFsm::Probing) << "after a fresh banner a report answers nothing";
        transport.feed("[VER:3.7 Tovera Firmware v2.11.5:]\n", chunkSize);
        EXPECT_EQ(probe.state(), ProbeFsm::Accepted);

        ChunkTransport listening;
        ProbeFsm plain(nullptr, shortProbeDurations());
        plain.start(&listening, listen(5000));
        // The status frame is deliberately left unfinished: its beginning is enough while the
        // probe is only listening.
        listening.feed(QByteArray(500, 'a') + "<Idle|MPos:0.000", chunkSize);
        // Unlike the checks after feed() above, this needs the event loop, because acceptance
        // comes a little later from a timer. The 1000 ms limit stays far below the 5000 ms of
        // listening.
        ASSERT_TRUE(QTest::qWaitFor([&] { return plain.state() == ProbeFsm::Accepted; }, 1000));
        EXPECT_TRUE(listening.written.isEmpty());
    }
}
