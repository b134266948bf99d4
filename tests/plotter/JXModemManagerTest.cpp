/*
 * Checks the XMODEM sender at three depths: the frame bytes alone, whole transfers over a pty pair
 * to a receiver, and reply parsing with bytes handed straight to handleReceivedData(). In the link
 * tests a file goes out through the channel, and the replies come back by the dataReceived
 * connection. SenderEvents turns the sender's signals into one ordered list of strings, which the
 * tests compare. A transfer ends with "complete" or "cancelled", a failure putting an "error:"
 * entry before the latter, so the list has to be cleared before the next run.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

#include "plotter/JUSBChannel.h"
#include "plotter/JXModemManager.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/XModemReceiver.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::JUSBChannel;
using rv::plotter::JXModemManager;

namespace {

using rv::plottersim::XModemReceiver;
using Fault = XModemReceiver::Fault;

// Everything the sender reports, in order.
class SenderEvents
{
public:
    // The lambdas hold this, so the object has to stay in place while the sender can emit.
    // Progress 50 is kept as "50", the first retry of block 3 as "retry 3 1/10".
    explicit SenderEvents(JXModemManager &sender)
    {
        QObject::connect(
            &sender, &JXModemManager::error, [this](const QString &m) { events << "error:" + m; });
        QObject::connect(&sender, &JXModemManager::transferCancelled, [this] { events << "cancelled"; });
        QObject::connect(&sender, &JXModemManager::transferComplete, [this] { events << "complete"; });
        QObject::connect(
            &sender, &JXModemManager::progressUpdated, [this](int p) { events << QString::number(p); });
        QObject::connect(&sender, &JXModemManager::retryAttempt, [this](int block, int attempt, int max) {
            events << QStringLiteral("retry %1 %2/%3").arg(block).arg(attempt).arg(max);
        });
    }
    bool ended() const { return events.contains("cancelled") || events.contains("complete"); }
    QStringList filtered(const QString &prefix) const
    {
        return events.filter(QRegularExpression("^" + prefix));
    }
    QStringList events;
};

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes and would make all blocks alike; i / 1024 adds the block
    // index, so byte 0 is 0 in the first block and 1 in the second. A swapped or doubled neighbour
    // then changes the content.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 1024) & 0xFF);
    return bytes;
}

QByteArray padded(const QByteArray &data)
{
    // 1500 bytes give 2523 / 1024 = 2 blocks and 548 bytes of padding, 2048 give 2 blocks and
    // none. An empty file still takes one block, all padding.
    const qsizetype blocks = qMax<qsizetype>(1, (data.size() + 1023) / 1024);
    return data + QByteArray(blocks * 1024 - data.size(), 0x1A);
}

const QString kCommand = QStringLiteral("$Xmodem/Receive=/sd/art/cat.gcode\n");

// The sender on end A of a pty pair, the simulated controller on end B.
class XModemLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(channel.open(QStringLiteral("SIM-0001"), pty.endA()));
        QObject::connect(&channel, &JUSBChannel::dataReceived, &sender, &JXModemManager::handleReceivedData);
        ASSERT_TRUE(dir.isValid());
    }

    // The file keeps one name, so a later call replaces the content; it is closed on return, which
    // flushes it before the sender opens it.
    QString writeFile(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("cat.gcode"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // False when the time runs out. Events left from an earlier run would end the wait at once, so
    // callers clear them between runs.
    bool run(const QByteArray &content, int timeoutMs = 15000)
    {
        sender.beginFileTransfer(kCommand, writeFile(content));
        return QTest::qWaitFor([&] { return events.ended(); }, timeoutMs);
    }

    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    JUSBChannel channel;
    // The order of the members matters: the sender is built on the channel and the event recorder
    // on the sender, and they are destroyed in reverse. The last argument is the reply time-out in
    // ms.
    JXModemManager sender {&channel, 2000, 300};
    SenderEvents events {sender};
    QTemporaryDir dir;
};

}  // namespace

TEST(JXModemFrameTest, CrcAndFrameLayout)
{
    EXPECT_EQ(JXModemManager::crc16("123456789"), 0x31C3);
    // Block 263 doesn't fit the one-byte number: 263 & 0xFF = 7, followed by its complement 255 -
    // 7 = 248. Three header bytes, 1024 data bytes and two CRC bytes make 1029.
    const QByteArray frame = JXModemManager::buildFrame(256 + 7, "abc");
    ASSERT_EQ(frame.size(), 1029);
    EXPECT_EQ(frame.at(0), char(0x02));
    EXPECT_EQ(quint8(frame.at(1)), 7);
    EXPECT_EQ(quint8(frame.at(2)), 248);
    const QByteArray data = frame.mid(3, 1024);
    EXPECT_EQ(data, padded("abc"));
    const quint16 crc = JXModemManager::crc16(data);
    // The CRC covers the padded data without the header, high byte first.
    EXPECT_EQ(quint8(frame.at(1027)), crc >> 8);
    EXPECT_EQ(quint8(frame.at(1028)), crc & 0xFF);
}

TEST_F(XModemLinkTest, FilesArriveIntactWithTheirProgress)
{
    struct Case
    {
        qsizetype size;
        QStringList progress;
    };
    // Progress is the acknowledged share of the file size, held at 99 until the EOT is
    // acknowledged: 1024 / 1500 gives 68, and the second block would pass 100. An empty file still
    // sends one block and goes straight to 99. The empty list of the last case skips the exact
    // comparison.
    const Case cases[] = {
        {0, {"99", "100", "complete"}}, {2048, {"50", "99", "100", "complete"}},
        {1500, {"68", "99", "100", "complete"}},
        {300 * 1024, {}},  // block numbers 1-255, 0, 1, …: the receiver refuses any other
    };
    XModemReceiver receiver(sim);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        events.events.clear();
        const QByteArray content = patterned(c.size);
        ASSERT_TRUE(run(content, 60000));
        EXPECT_EQ(events.events.last(), QStringLiteral("complete"));
        EXPECT_TRUE(events.filtered("error").isEmpty());
        EXPECT_TRUE(events.filtered("retry").isEmpty());
        if (!c.progress.isEmpty()) {
            EXPECT_EQ(events.events, c.progress);
        }
        EXPECT_EQ(receiver.files().value("/sd/art/cat.gcode"), padded(content));
        EXPECT_EQ(sender.state(), JXModemManager::Complete);
    }
}

TEST_F(XModemLinkTest, DebianRxReceivesTheFile)
{
    // rx drains the line for a second before it answers an EOT: the owner's
    // reply time-out of 3000 ms leaves it room.
    QObject::disconnect(&channel, nullptr, &sender, nullptr);
    JXModemManager patient(&channel, 10000, 3000);
    QObject::connect(&channel, &JUSBChannel::dataReceived, &patient, &JXModemManager::handleReceivedData);
    SenderEvents patientEvents(patient);
    rv::plottersim::LrzszReceiver rx(sim);

    const QByteArray content = patterned(5000);
    patient.beginFileTransfer(kCommand, writeFile(content));
    ASSERT_TRUE(QTest::qWaitFor([&] { return patientEvents.ended(); }, 30000));
    EXPECT_EQ(patientEvents.events.last(), QStringLiteral("complete"))
        << patientEvents.events.join(" | ").toStdString();
    // The sender is done as soon as its EOT is acknowledged, and the rx process may end later;
    // exit code and file are read after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rx.finished(); }, 10000));
    EXPECT_EQ(rx.exitCode(), 0);
    QFile received(QDir(rx.receivedDir()).filePath(QStringLiteral("cat.gcode")));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    QByteArray data = received.readAll();
    // Stripping can't eat content here: the last content byte is (4999 * 7 + 4) & 0xFF = 0xB5, not
    // the padding byte.
    while (data.endsWith(char(0x1A)))
        data.chop(1);
    EXPECT_EQ(data, content);
}

TEST_F(XModemLinkTest, StartRepliesThatStartOnce)
{
    const rv::plottersim::SerialReply replies[] = {
        {{"CCC", 0}},
        {{"ok\nC", 0}},
        rv::plottersim::split("ok\nC", {1, 3}, 30),
        {{"ok\n", 0}, {"C", 200}},
        // A status report the controller pushed right behind its 'C'.
        {{"C<Idle|MPos:0.000,0.000,0.000|FS:0,0>\n", 0}},
    };
    XModemReceiver receiver(sim);
    for (const rv::plottersim::SerialReply &reply : replies) {
        events.events.clear();
        receiver.setStartReply(reply);
        ASSERT_TRUE(run("one block"));
        EXPECT_EQ(events.events, QStringList({"99", "100", "complete"}));
        // Further 'C's must not send the block again; a second copy would raise this count.
        EXPECT_EQ(receiver.blocksSeen(), 1);
    }
}

TEST_F(XModemLinkTest, ControllerRefusalsAndFaults)
{
    struct Case
    {
        Fault fault;
        int block;
        int naks;
        QString error;
        bool cancelSent;
        int retries;
    };
    // CANs go out where the sender gives up on a started transfer, not where the controller
    // refused, did not start or cancelled by itself. Ten NAKs reach the limit: the tenth still
    // reports its retry, then the transfer fails.
    const Case cases[] = {
        {Fault::Error160, 1, 0, "Upload canceled; microSD card may not be present or fully seated.", false,
            0},
        {Fault::Error8, 1, 0,
            "Machine is busy - cannot receive file. Please wait for current operation to complete.", false,
            0},
        {Fault::NoStart, 1, 0, "Device not responding to XModem transfer request", false, 0},
        {Fault::NakTimes, 2, 10, "Transfer failed: max retries exceeded", true, 10},
        {Fault::SilentAt, 2, 0, "Transfer failed: machine may have rebooted", true, 3},
        {Fault::CancelAt, 3, 0,
            "Transfer aborted by the plotter (possible SD write error, full card, or cancel)", false, 0},
    };
    XModemReceiver receiver(sim);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        events.events.clear();
        receiver.setFault(c.fault, c.block, c.naks);
        ASSERT_TRUE(run(patterned(5000)));
        EXPECT_EQ(
            events.events.mid(events.events.size() - 2), QStringList({"error:" + c.error, "cancelled"}));
        EXPECT_EQ(events.filtered("cancelled").size(), 1);
        EXPECT_EQ(events.filtered("retry").size(), c.retries);
        QTest::qWait(100);
        EXPECT_EQ(receiver.received().endsWith("\x18\x18\x18"), c.cancelSent);
        EXPECT_FALSE(receiver.files().contains("/sd/art/cat.gcode"));
    }
}

TEST_F(XModemLinkTest, NaksAndALostAckAreRetried)
{
    XModemReceiver receiver(sim);
    // Nine NAKs stay one below the limit, so the tenth sending of block 2 gets through.
    receiver.setFault(Fault::NakTimes, 2, 9);
    const QByteArray content = patterned(4000);
    ASSERT_TRUE(run(content));
    EXPECT_EQ(events.events.last(), QStringLiteral("complete"));
    QStringList expected;
    for (int attempt = 1; attempt <= 9; ++attempt)
        expected << QStringLiteral("retry 2 %1/10").arg(attempt);
    EXPECT_EQ(events.filtered("retry"), expected);
    EXPECT_EQ(receiver.files().value("/sd/art/cat.gcode"), padded(content));

    events.events.clear();
    // Block 3 arrives but its ACK is lost, so the time-out brings a second copy; the file matches
    // only if that copy is not stored again. The attempt count starts afresh at 1.
    receiver.setFault(Fault::LostAck, 3, 0);
    ASSERT_TRUE(run(content));
    EXPECT_EQ(events.events.last(), QStringLiteral("complete"));
    EXPECT_EQ(events.filtered("retry"), QStringList({"retry 3 1/10"}));
    EXPECT_EQ(receiver.files().value("/sd/art/cat.gcode"), padded(content));
}

TEST_F(XModemLinkTest, CuttingTheLineMidTransferNeverCompletes)
{
    XModemReceiver receiver(sim);
    QObject::connect(&channel, &JUSBChannel::connectionError, &sender, &JXModemManager::forceAbortTransfer);
    bool cut = false;
    QObject::connect(&sender, &JXModemManager::progressUpdated, [&](int percentage) {
        // Progress goes on past 10, but std::exchange returns the old flag, so the line is cut
        // once, with about 180 of the 200 blocks still to send.
        if (percentage >= 10 && !std::exchange(cut, true))
            pty.stop();
    });
    ASSERT_TRUE(run(patterned(200 * 1024)));
    EXPECT_FALSE(events.events.contains("complete"));
    // Either the port error or unanswered blocks may end the transfer first, so the error text is
    // left open; what counts is that it ends once.
    const QStringList ends = events.events.filter(QRegularExpression("^(error|cancelled)"));
    ASSERT_EQ(ends.size(), 2) << events.events.join(" | ").toStdString();
    EXPECT_TRUE(ends[0].startsWith("error:"));
    EXPECT_EQ(ends[1], QStringLiteral("cancelled"));
}

TEST_F(XModemLinkTest, UserCancelSendsCanWithoutError)
{
    XModemReceiver receiver(sim);
    receiver.setFault(Fault::SilentAt, 2, 0);
    sender.beginFileTransfer(kCommand, writeFile(patterned(5000)));
    // The receiver has block 2 and stays silent, so the cancel meets a sender waiting for a reply;
    // it has to come before the 300 ms time-out asks for a retry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.blocksSeen() >= 2; }));
    sender.cancelTransfer();
    // One acknowledged block of 5000 bytes is 20 percent. The check follows without a wait, so the
    // signal has to come from inside cancelTransfer().
    EXPECT_EQ(events.events, QStringList({"20", "cancelled"}));
    EXPECT_EQ(sender.state(), JXModemManager::Cancelled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.received().endsWith("\x18\x18\x18"); }));
    QTest::qWait(400);  // the armed reply time-out passes harmlessly
    EXPECT_EQ(events.filtered("cancelled").size(), 1);
    EXPECT_TRUE(events.filtered("retry").isEmpty());
}

TEST_F(XModemLinkTest, UnopenableFileEndsAtOnce)
{
    sender.beginFileTransfer(kCommand, dir.filePath("missing.gcode"));
    // No event loop runs in between: both signals come from inside beginFileTransfer(), and the
    // state is Idle rather than Failed.
    EXPECT_EQ(events.events,
        QStringList({"error:Failed to open file: " + dir.filePath("missing.gcode"), "cancelled"}));
    EXPECT_EQ(sender.state(), JXModemManager::Idle);
}

// The reply parsing, fed byte by byte without a line: the sender's writes go
// nowhere, its reactions show in its state and signals.
class XModemReplyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath("f.gcode"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 3000 bytes make three blocks, with progress 34, 68 and 99.
        file.write(patterned(3000));
    }
    void begin() { sender.beginFileTransfer(kCommand, dir.filePath("f.gcode")); }

    QTemporaryDir dir;
    JXModemManager sender {nullptr, 5000, 150};
    SenderEvents events {sender};
};

TEST_F(XModemReplyTest, StartReplyParsing)
{
    struct Case
    {
        QList<QByteArray> chunks;
        JXModemManager::State state;
        QString error;
    };
    // A 'C' counts when no other text than a status report follows it; one inside a report or
    // before an ok does not. "error" needs its colon, and the message is built as soon as that is
    // read: with "error:" alone in the first read, the 42 comes too late for it.
    const Case cases[] = {
        {{"ok\n"}, JXModemManager::AwaitC, {}},
        {{"ok\n", "C"}, JXModemManager::AwaitAck, {}},
        {{"C\nok"}, JXModemManager::AwaitC, {}},
        // Status reports are no answer; one may share the read with the 'C'.
        {{"C<Idle|MPos:0.000,0.000,0.000|FS:0,0>\n"}, JXModemManager::AwaitAck, {}},
        {{"C<Idle|MPos:0.0", "00,0.000,0.000|FS:0,0>\r\n"}, JXModemManager::AwaitAck, {}},
        {{"<Check|MPos:0.000,0.000,0.000|FS:0,0>\n"}, JXModemManager::AwaitC, {}},
        {{"error", ":8\n"}, JXModemManager::Failed,
            "Machine is busy - cannot receive file. Please wait for current operation to complete."},
        {{"error\n", "C"}, JXModemManager::AwaitAck, {}},
        {{"error:", "42\n"}, JXModemManager::Failed, "Machine rejected transfer: error:"},
        {{"error:42\n"}, JXModemManager::Failed, "Machine rejected transfer with error:42"},
        {{"  error: card  \n"}, JXModemManager::Failed, "Machine rejected transfer: error: card"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chunks.join('|').toStdString());
        events.events.clear();
        begin();
        for (const QByteArray &chunk : c.chunks)
            sender.handleReceivedData(chunk);
        EXPECT_EQ(sender.state(), c.state);
        if (c.error.isEmpty())
            EXPECT_TRUE(events.events.isEmpty());
        else
            EXPECT_EQ(events.events, QStringList({"error:" + c.error, "cancelled"}));
        // Leaves no transfer running for the next case; the events of this abort are cleared at
        // the top of the loop.
        sender.forceAbortTransfer();
    }
}

TEST_F(XModemReplyTest, TimeoutsCountOnlyInARowAndNoiseGoesWithTheAck)
{
    begin();
    sender.handleReceivedData("C");
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.filtered("retry").size() == 2; }));
    sender.handleReceivedData("\x15");  // a NAK restarts the count of silent replies
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.filtered("retry").size() == 5; }));
    EXPECT_EQ(events.filtered("retry"),
        QStringList({"retry 1 1/10", "retry 1 2/10", "retry 1 3/10", "retry 1 4/10", "retry 1 5/10"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.ended(); }));
    EXPECT_EQ(events.events.last(2),
        QStringList({"error:Transfer failed: machine may have rebooted", "cancelled"}));
    // Two time-outs, the NAK's retry and three more from silence make six. Had the NAK not
    // restarted the count of silences, the end would have come sooner; the attempt number itself
    // runs on.
    EXPECT_EQ(events.filtered("retry").size(), 6);

    events.events.clear();
    begin();
    sender.handleReceivedData("C");
    sender.handleReceivedData("ok\r\n<Idle|MPos:0,0,0>\x06");
    EXPECT_EQ(events.events, QStringList({"34"}));
    // The junk behind the ACK must not stay buffered and be read as part of block 3's reply.
    sender.handleReceivedData("\x06junk");
    EXPECT_EQ(events.events, QStringList({"34", "68"}));
    QTest::qWait(100);
    sender.handleReceivedData("\x06");
    QTest::qWait(200);  // the time-outs armed for blocks 2 and 3 fire after their ACKs: nothing
    EXPECT_EQ(events.events, QStringList({"34", "68", "99"}));
    EXPECT_EQ(sender.state(), JXModemManager::AwaitEotAck);
    sender.handleReceivedData("\x06");
    EXPECT_EQ(events.events, QStringList({"34", "68", "99", "100", "complete"}));
}

TEST_F(XModemReplyTest, EotNakedTenTimesFailsWithoutRetrySignals)
{
    begin();
    sender.handleReceivedData("C");
    for (int block = 0; block < 3; ++block)
        sender.handleReceivedData("\x06");
    ASSERT_EQ(sender.state(), JXModemManager::AwaitEotAck);
    for (int i = 0; i < 9; ++i) {
        sender.handleReceivedData("\x15");
        ASSERT_EQ(sender.state(), JXModemManager::AwaitEotAck) << i;
    }
    // Nine NAKs of the EOT are borne; this tenth one ends the transfer.
    sender.handleReceivedData("\x15");
    EXPECT_EQ(sender.state(), JXModemManager::Failed);
    EXPECT_EQ(
        events.events.last(2), QStringList({"error:Transfer failed: EOT not acknowledged", "cancelled"}));
    EXPECT_TRUE(events.filtered("retry").isEmpty());

    events.events.clear();
    begin();
    sender.handleReceivedData("C");
    // A CAN in place of the EOT's ACK gives an error as well, but the state is Cancelled, not
    // Failed.
    for (const char *reply : {"\x06", "\x06", "\x06", "\x18"})
        sender.handleReceivedData(reply);
    EXPECT_EQ(sender.state(), JXModemManager::Cancelled);
    EXPECT_EQ(events.events.last(2),
        QStringList({"error:Transfer aborted by the plotter (possible SD write error, full card, or cancel)",
            "cancelled"}));
}

TEST_F(XModemReplyTest, CancelAndAbortWhenIdleOnlyLog)
{
    sender.cancelTransfer();
    sender.forceAbortTransfer();
    EXPECT_TRUE(events.events.isEmpty());
    begin();
    sender.forceAbortTransfer();
    EXPECT_EQ(events.events, QStringList({"error:Transfer aborted - connection lost", "cancelled"}));
    sender.forceAbortTransfer();
    EXPECT_EQ(events.events.size(), 2);
}
