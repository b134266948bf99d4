/*
 * Runs the HTTP command queue against a simulated controller over real sockets and checks what is
 * sent, when, and how each result is reported. A command waits at the admission gate, may get the
 * page id added, goes out through the accessor, and then ends in success, a retry or an error. The
 * tests follow this from two sides: the simulator's request log, and the events and signals of the
 * queue. Several tests measure real time, so their limits leave room for timer tolerance.
 */
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "HttpGetCommand.h"
#include "QueueRecorder.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/QtNetworkAccessor.h"
#include "plottersim/HttpSim.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::AdmissionTicket;
using rv::plotter::HttpPostPayload;
using rv::plotter::QtNetworkAccessor;
using rv::plotter::QueuedCommand;

using rv::plotter::HttpCommandQueue;
using rv::plotter::PlotterHttpAdmission;
using rv::plottersim::HttpReply;

namespace {

// The controller's web server on 127.0.0.2 and the link manager's side of it:
// one accessor, one shared admission gate and the HTTP queue behind it, with
// the page id 7 the WebSocket would have given.
class HttpQueueTest : public ::testing::Test
{
protected:
    // The provider reads the pageId member at the time of the call, so a test can change the id
    // between commands without setting the provider again.
    void SetUp() override
    {
        ASSERT_TRUE(sim.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
        queue.setAdmission(gate);
        queue.pageIdProvider = [this] { return pageId; };
    }

    QUrl url(const QString &pathAndQuery) const { return QUrl(sim.baseUrl().toString() + pathAndQuery); }
    // The text has to be percent-encoded already, for example "%3F" for a question mark or
    // "G0%20X1" for "G0 X1".
    QUrl command(const QString &encodedText) const
    {
        return url(QStringLiteral("/command?commandText=") + encodedText);
    }

    rv::plottersim::HttpSim sim;
    QtNetworkAccessor accessor;
    std::shared_ptr<PlotterHttpAdmission> gate = std::make_shared<PlotterHttpAdmission>();
    // Declared after the accessor and the gate, so it is destroyed before them; it holds a plain
    // pointer to the accessor.
    HttpCommandQueue queue {&accessor};
    // The simulator accepts 7 as its live page id; a command carrying 5 is answered with "Error".
    std::optional<int> pageId = 7;
};

}  // namespace

TEST_F(HttpQueueTest, CommandsPassTheGateOneAtATimeBesideOtherExchanges)
{
    QueueRecorder recorder(queue);
    // Each reply is held back for 60 ms, long enough for a second request to overlap if the gate
    // let one through.
    sim.script().when(QStringLiteral("commandText=G0"), HttpReply {200, "ok", 60});
    for (const char *name : {"1", "2", "3", "4"})
        queue.enqueue(recorder.track(httpGet(command(QStringLiteral("G0%20X1"))), name));

    // Another exchange of the link manager (its Wi-Fi probe) takes its turn at the same gate.
    QObject context;
    // Stays null until the gate grants the turn, which is why the wait below tests the pointer
    // before using it.
    QNetworkReply *probe = nullptr;
    AdmissionTicket ticket = gate->requestTicket(
        false, &context, [&](rv::plotter::AdmissionOutcome, rv::plotter::AdmissionGrant grant) {
            probe = accessor.get(QNetworkRequest(command(QStringLiteral("%5BESP800%5D"))));
            // Dropping a grant gives the turn back. Moving it into the finished handler keeps the
            // turn until the probe's reply is complete, instead of ending it when this callback
            // returns.
            auto held = std::make_shared<rv::plotter::AdmissionGrant>(std::move(grant));
            QObject::connect(probe, &QNetworkReply::finished, &context, [held] { held->release(); });
        });

    // Four commands with three events each, sent, completed and success, make 12; the probe is not
    // recorded and is awaited separately.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder.events.size() == 12 && probe && probe->isFinished(); }));
    EXPECT_EQ(recorder.events.filter("success").size(), 4);
    // Four queued commands plus the probe.
    EXPECT_EQ(sim.requests().size(), 5);
    EXPECT_FALSE(sim.overlapSeen());
    delete probe;
}

// Counterpart of the test above: it shows that overlapSeen() can become true, so a false result
// there means something.
TEST_F(HttpQueueTest, TheSimulatorSeesOverlapsWithoutTheGate)
{
    HttpCommandQueue first(&accessor);
    HttpCommandQueue second(&accessor);
    // These two queues have no page id provider, so the simulator's page id check is switched off.
    sim.setLivePageId(std::nullopt);
    // The pattern matches any request, and the 200 ms delay keeps the first exchange open while
    // the second arrives.
    sim.script().when(QStringLiteral("."), HttpReply {200, "ok", 200});
    QSignalSpy done1(&first, &HttpCommandQueue::commandCompleted);
    QSignalSpy done2(&second, &HttpCommandQueue::commandCompleted);
    first.enqueue(httpGet(command(QStringLiteral("A"))));
    second.enqueue(httpGet(command(QStringLiteral("B"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done1.size() == 1 && done2.size() == 1; }));
    EXPECT_TRUE(sim.overlapSeen());
}

TEST_F(HttpQueueTest, PageIdGoesOnlyOnCommandsThatNeedIt)
{
    // The target is compared as sent, so both the encoding and the position of an added PAGEID
    // count.
    struct Case
    {
        const char *name;
        QString pathAndQuery;
        bool post;
        std::optional<int> pageId;
        QByteArray expectedTarget;
    };
    // Only the first row gains an id: its target ends in "&PAGEID=7". The others go out unchanged,
    // because of the command itself, an id already present, another path, a POST, or no id being
    // known.
    const Case cases[] = {
        {"card run command", "/command?commandText=%24SD%2FRun%3D%2Fmy%20file.gcode", false, 7,
            "/command?commandText=%24SD%2FRun%3D%2Fmy%20file.gcode&PAGEID=7"},
        {"controller command", "/command?commandText=%5BESP800%5D", false, 7,
            "/command?commandText=%5BESP800%5D"},
        {"already carries one", "/command?commandText=%3F&PAGEID=3", false, 7,
            "/command?commandText=%3F&PAGEID=3"},
        {"other path", "/sdmenu?commandText=%3F", false, 7, "/sdmenu?commandText=%3F"},
        {"post", "/command?commandText=%3F", true, 7, "/command?commandText=%3F"},
        {"no page id yet", "/command?commandText=%3F", false, std::nullopt, "/command?commandText=%3F"},
    };
    // Otherwise the simulator would judge the ids, while this test is only about what is sent.
    sim.setLivePageId(std::nullopt);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pageId = c.pageId;
        QueuedCommand command = httpGet(url(c.pathAndQuery));
        // The whole payload is replaced by a POST to the same URL, so the method is the only
        // difference from the GET rows.
        if (c.post)
            command.payload = HttpPostPayload {url(c.pathAndQuery), "x", {}, {}};
        // A new spy for each row, so its count starts at zero although the queue is shared.
        QSignalSpy done(&queue, &HttpCommandQueue::commandCompleted);
        queue.enqueue(command);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }));
        EXPECT_EQ(sim.requests().last().target, c.expectedTarget);
    }
}

TEST_F(HttpQueueTest, CommandsWithoutTheLivePageIdAreRefusedByTheController)
{
    QueueRecorder recorder(queue);
    // Counts the calls of the provider. It has to be asked once per command, as it is sent, for
    // the first to carry 5 and the second 7.
    int asked = 0;
    // A stale page id for the first command, the live one after.
    queue.pageIdProvider = [&] { return ++asked == 1 ? 5 : 7; };
    queue.enqueue(recorder.track(httpGet(command(QStringLiteral("%3F"))), "1"));
    queue.enqueue(recorder.track(httpGet(command(QStringLiteral("%3F"))), "2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 6; }));
    // The refusal arrives as an ordinary reply, so the queue reports success and the caller has to
    // read the body.
    EXPECT_TRUE(recorder.events.contains("success 1 Error"));
    EXPECT_TRUE(recorder.events.contains("success 2 ok"));
}

TEST_F(HttpQueueTest, HostNotFoundIsRetriedWithBackOffAfterANewAdmissionEachTime)
{
    QueueRecorder recorder(queue);
    QElapsedTimer clock;
    QList<qint64> sentAt;
    QList<qint64> admittedElsewhereAt;
    QObject::connect(&queue, &HttpCommandQueue::commandSent, [&] { sentAt.append(clock.elapsed()); });
    QSignalSpy failed(&queue, &HttpCommandQueue::commandFailed);

    // The .invalid domain is reserved and never resolves, so the failure does not depend on the
    // network the test runs in.
    QueuedCommand lookup = httpGet(QUrl(QStringLiteral("http://plotter.invalid/command?commandText=%3F")));
    lookup.retryEnabled = true;
    // Two retries after the first attempt make three sends. With one completion and one error that
    // gives the five events awaited below.
    lookup.maxRetries = 2;
    clock.start();
    queue.enqueue(recorder.track(lookup, "1"));

    // A second requester waits at the gate: it gets its turn in the first pause.
    QObject context;
    // The grant is not kept, so the turn is given back as soon as this callback returns and the
    // queue can go on with its retry.
    AdmissionTicket other = gate->requestTicket(
        false, &context, [&](rv::plotter::AdmissionOutcome, rv::plotter::AdmissionGrant) {
            admittedElsewhereAt.append(clock.elapsed());
        });

    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 5; }));
    ASSERT_EQ(sentAt.size(), 3);
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(sentAt[1] - sentAt[0], 475);
    // The pauses are 500 ms and then 1000 ms; 475 and 950 are 95 % of them.
    EXPECT_GE(sentAt[2] - sentAt[1], 950);
    // The two pauses take 1500 ms together, which leaves about a second for the lookups
    // themselves.
    EXPECT_LT(sentAt[2] - sentAt[0], 2500);
    ASSERT_EQ(admittedElsewhereAt.size(), 1);
    EXPECT_GT(admittedElsewhereAt[0], sentAt[0]);
    // Admission before the second send shows that the queue does not keep its turn while it
    // pauses.
    EXPECT_LT(admittedElsewhereAt[0], sentAt[1]);

    // The signal comes once, after the last attempt, and not for each failed one.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toInt(), int(QNetworkReply::HostNotFoundError));
    EXPECT_EQ(
        failed[0][1].toString(), QStringLiteral("http://plotter.invalid/command?commandText=%3F&PAGEID=7"));
    // The first three events are the sends. The error callback gets the same text as the third
    // argument of the signal.
    EXPECT_EQ(
        recorder.events.mid(3), QStringList({"completed 1 failed", "error 1 " + failed[0][2].toString()}));
}

TEST_F(HttpQueueTest, BusyControllerIsRetriedOnlyWhenBothFlagsAreSet)
{
    struct Case
    {
        const char *name;
        int status;
        bool retryOnBusy;
        bool retryEnabled;
        int expectedRequests;
    };
    // Three requests are the first attempt plus two retries. A 503 is not retried even with both
    // flags and the same busy text, so the status decides as well.
    const Case cases[] = {
        {"busy, both flags", 500, true, true, 3},
        {"busy, retry not enabled", 500, true, false, 1},
        {"busy, not retried on busy", 500, false, true, 1},
        {"unavailable", 503, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator's log runs on through all rows, so each row counts from where the previous
        // one ended.
        const qsizetype before = sim.requests().size();
        // A rule added later is tried first, which lets the 503 of the last row take over from the
        // earlier 500 rules.
        sim.script().when(QStringLiteral("commandText=BUSY"),
            HttpReply {c.status, "Error: Another interface is busy, try later"});
        QSignalSpy failed(&queue, &HttpCommandQueue::commandFailed);
        QSignalSpy done(&queue, &HttpCommandQueue::commandCompleted);
        QueuedCommand busy = httpGet(command(QStringLiteral("BUSY")));
        busy.retryOnBusy = c.retryOnBusy;
        busy.retryEnabled = c.retryEnabled;
        busy.maxRetries = 2;
        busy.retryBaseDelayMs = 20;
        queue.enqueue(busy);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }));
        EXPECT_EQ(sim.requests().size() - before, c.expectedRequests);
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed[0][0].toInt(),
            int(c.status == 500 ? QNetworkReply::InternalServerError
                                : QNetworkReply::ServiceUnavailableError));
        EXPECT_FALSE(done[0][1].toBool());
    }
}

// A validator can reject a reply that came with status 200, and its detail becomes the error text.
// Without one, a 202 is a success too.
TEST_F(HttpQueueTest, ValidatorJudgesRepliesWithoutANetworkError)
{
    QueueRecorder recorder(queue);
    QSignalSpy failed(&queue, &HttpCommandQueue::commandFailed);
    sim.script().when(QStringLiteral("^GET /sdmenu"), HttpReply {200, "no listing"});
    sim.script().when(QStringLiteral("^GET /odd"), HttpReply {202, "accepted"});
    QueuedCommand validated = httpGet(url(QStringLiteral("/sdmenu")));
    validated.validator = [](int status, const QByteArray &body, QString &detail) {
        detail = QStringLiteral("missing sdcache header (status %1, %2 bytes)").arg(status).arg(body.size());
        return false;
    };
    queue.enqueue(recorder.track(validated, "1"));
    queue.enqueue(recorder.track(httpGet(url(QStringLiteral("/odd"))), "2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 6; }));
    // The second command is sent only after the first has reported its error. The detail counts 10
    // bytes, the length of "no listing".
    EXPECT_EQ(recorder.events,
        QStringList({"sent 1", "completed 1 failed", "error 1 missing sdcache header (status 200, 10 bytes)",
            "sent 2", "completed 2 ok", "success 2 accepted"}));
    ASSERT_EQ(failed.size(), 1);
    // There is no network error to report here, so the code is -1.
    EXPECT_EQ(failed[0][0].toInt(), -1);
    EXPECT_EQ(failed[0][1].toString(), url(QStringLiteral("/sdmenu")).toString());
    EXPECT_EQ(failed[0][2].toString(), QStringLiteral("missing sdcache header (status 200, 10 bytes)"));
}

TEST_F(HttpQueueTest, SilentControllerTimesOutAndTheAbortedRequestIsIgnored)
{
    QueueRecorder recorder(queue);
    QSignalSpy failed(&queue, &HttpCommandQueue::commandFailed);
    // The final 1 limits the rule to one request, so the command sent later gets the normal
    // answer.
    sim.script().when(QStringLiteral("commandText=STALL"), HttpReply {200, "", 0, HttpReply::Mode::Stall}, 1);
    QueuedCommand stalled = httpGet(command(QStringLiteral("STALL")));
    stalled.timeoutMs = 3000;
    QElapsedTimer clock;
    clock.start();
    queue.enqueue(recorder.track(stalled, "1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }));
    // 95 % of the 3000 ms timeout, as the timer may fire early.
    EXPECT_GE(clock.elapsed(), 2850);
    EXPECT_EQ(recorder.events, QStringList({"sent 1", "completed 1 failed", "error 1 timeout 3000ms"}));

    queue.enqueue(recorder.track(httpGet(command(QStringLiteral("%3F"))), "2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 6; }));
    // Gives the aborted request time to report its end; a late event from it would show up in the
    // list compared next.
    QTest::qWait(100);
    EXPECT_EQ(recorder.events.mid(3), QStringList({"sent 2", "completed 2 ok", "success 2 ok"}));
    // A timeout reaches the command's own error callback but does not emit commandFailed.
    EXPECT_TRUE(failed.isEmpty());
}

// The timeout covers all attempts together. The first answer takes 800 of 2000 ms, so the retry
// may wait about 1200 ms and not another 2000.
TEST_F(HttpQueueTest, RetriedCommandKeepsOnlyItsRemainingTime)
{
    QueueRecorder recorder(queue);
    QElapsedTimer clock;
    QList<qint64> sentAt;
    QObject::connect(&queue, &HttpCommandQueue::commandSent, [&] { sentAt.append(clock.elapsed()); });
    sim.script().when(QStringLiteral("commandText=SLOW"), HttpReply {200, "", 0, HttpReply::Mode::Stall});
    // Added last and limited to one request, so it answers the first attempt; the retry falls
    // through to the stalling rule above.
    sim.script().when(
        QStringLiteral("commandText=SLOW"), HttpReply {500, "Error: Another interface is busy", 800}, 1);
    QueuedCommand slow = httpGet(command(QStringLiteral("SLOW")));
    slow.timeoutMs = 2000;
    slow.retryEnabled = true;
    slow.retryOnBusy = true;
    slow.maxRetries = 1;
    slow.retryBaseDelayMs = 100;
    clock.start();
    queue.enqueue(recorder.track(slow, "1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 4; }));
    const qint64 failedAt = clock.elapsed();
    ASSERT_EQ(sentAt.size(), 2);
    // The text names the full timeout of the command, not the part left for the last attempt.
    EXPECT_EQ(recorder.events.last(), "error 1 timeout 2000ms");
    // About 1200 ms were left after the first attempt's 800 ms in flight.
    EXPECT_GE(failedAt - sentAt[1], 900);
    // A retry given a fresh 2000 ms would go past this limit.
    EXPECT_LT(failedAt - sentAt[1], 1700);
}

TEST_F(HttpQueueTest, MultipartIsBuiltForEveryAttemptAndANullOneFailsTheDispatch)
{
    QueueRecorder recorder(queue);
    QSignalSpy failed(&queue, &HttpCommandQueue::commandFailed);
    sim.script().when(QStringLiteral("^POST /upload"), HttpReply {200, "uploaded"});
    sim.script().when(
        QStringLiteral("^POST /upload"), HttpReply {500, "Error: Another interface is busy"}, 1);
    int built = 0;
    QList<qint64> progressTotals;
    HttpPostPayload upload {url(QStringLiteral("/upload")), {}, {}, {}};
    // A multipart body is read while it is sent and cannot serve twice, so the command carries a
    // factory. Each call returns a new object without a parent, which the queue has to take over.
    upload.multipartFactory = std::make_shared<HttpPostPayload::MultipartFactory>([&]() -> QHttpMultiPart * {
        ++built;
        auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"dontlist\""));
        part.setBody("yes");
        multiPart->append(part);
        return multiPart;
    });
    upload.onUploadProgress = [&](qint64, qint64 total) { progressTotals.append(total); };
    QueuedCommand post;
    post.payload = upload;
    post.retryEnabled = true;
    post.retryOnBusy = true;
    post.maxRetries = 1;
    post.retryBaseDelayMs = 20;
    queue.enqueue(recorder.track(post, "1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 4; }));
    EXPECT_EQ(recorder.events.last(), "success 1 uploaded");
    // One body for the attempt answered with 500 and one for the retry.
    EXPECT_EQ(built, 2);
    ASSERT_EQ(sim.requests().size(), 2);
    // A blank line separates the part's header from its content, so this checks that the retry
    // carried the full body.
    EXPECT_TRUE(sim.requests()[1].body.contains("name=\"dontlist\"\r\n\r\nyes"));
    EXPECT_FALSE(progressTotals.isEmpty());

    QueuedCommand broken = post;
    // The copy shares the factory with the first command, so the pointer is replaced rather than
    // the function behind it.
    std::get<HttpPostPayload>(broken.payload).multipartFactory
        = std::make_shared<HttpPostPayload::MultipartFactory>([]() -> QHttpMultiPart * { return nullptr; });
    recorder.events.clear();
    queue.enqueue(recorder.track(broken, "2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 2; }));
    // There is no "sent" event, as nothing went out, and commandFailed stays silent too.
    EXPECT_EQ(recorder.events, QStringList({"completed 2 failed", "error 2 dispatch failed"}));
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(HttpQueueTest, ConnectionClosedMidReplyFailsTheCommand)
{
    QueueRecorder recorder(queue);
    QSignalSpy failed(&queue, &HttpCommandQueue::commandFailed);
    // The connection closes within the body, after the status 200 was sent, so the status alone
    // must not count as success.
    sim.script().when(QStringLiteral("commandText=CUT"),
        HttpReply {200, "a reply cut in the middle", 50, HttpReply::Mode::CloseMidBody});
    QueuedCommand cut = httpGet(command(QStringLiteral("CUT")));
    queue.enqueue(recorder.track(cut, "1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }));
    EXPECT_EQ(recorder.events.mid(0, 2), QStringList({"sent 1", "completed 1 failed"}));
    // Only the beginning is compared, because the rest is Qt's own error wording.
    EXPECT_TRUE(recorder.events[2].startsWith("error 1 "));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toInt(), int(QNetworkReply::RemoteHostClosedError));
}

TEST_F(HttpQueueTest, GateIsNotReplacedWhileATicketWaitsAtIt)
{
    QueueRecorder recorder(queue);
    QObject context;
    // Keeps the grant beyond the callback, so the gate stays occupied until release() is called.
    std::optional<rv::plotter::AdmissionGrant> held;
    AdmissionTicket holder = gate->requestTicket(false, &context,
        [&](rv::plotter::AdmissionOutcome, rv::plotter::AdmissionGrant grant) { held = std::move(grant); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.has_value(); }));
    queue.enqueue(recorder.track(httpGet(command(QStringLiteral("%3F"))), "1"));

    rv::test::MessageCapture capture;
    // The queued command's ticket belongs to the first gate, so the queue refuses the exchange and
    // logs it.
    queue.setAdmission(std::make_shared<PlotterHttpAdmission>());
    EXPECT_TRUE(capture.contains("setAdmission() refused"));
    // The new gate is free, so if it had been accepted the command would have gone out within this
    // time.
    QTest::qWait(100);
    EXPECT_TRUE(recorder.events.isEmpty()) << "still waiting at the first gate";
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }));
    EXPECT_EQ(recorder.events.last(), "success 1 ok");
}
