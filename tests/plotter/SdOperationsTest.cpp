/*
 * Tests the operations that must not collide on the plotter's card: a lock with one holder, a
 * batch that deletes files, a check for an existing file before an upload, and a decision on
 * whether a plot really ran. The last three follow one path: start() asks a scripted link for a
 * fresh listing, its completion or a backstop timer moves the operation on, and a finished signal
 * reports the outcome. Fixtures record those signals in lists, and tests spin the event loop until
 * one arrives. The link's fields set how a refresh ends and whether its listing can be trusted, so
 * they must be set before start().
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "SdTestLink.h"
#include "plotter/PlotStartReconciler.h"
#include "plotter/SdDeleteBatch.h"
#include "plotter/UploadPreflight.h"
#include "rvtest/MessageCapture.h"

using rv::plotter::MachineState;
using rv::plotter::PlotStartReconciler;
using rv::plotter::SdDeleteBatch;
using rv::plotter::SdOperationOwner;
using rv::plotter::SdOpKind;
using rv::plotter::SdOpToken;
using rv::plotter::UploadPreflight;

TEST(SdOperationOwner, OneHolderAtATimeWithTheHoldersName)
{
    // The numbers are cast to the lock's kinds. 7 has no name of its own and gets the general
    // wording.
    const struct
    {
        int kind;
        const char *text;
    } cases[] = {{0, "an upload"}, {1, "a delete"}, {2, "SD card cleanup"}, {3, "starting a plot"},
        {7, "another operation"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        SdOperationOwner owner;
        QSignalSpy busy(&owner, &SdOperationOwner::busyChanged);
        // The leftover text shows that a successful acquire clears it.
        QString why = "stale";
        SdOpToken held = owner.tryAcquire(static_cast<SdOpKind>(c.kind), &why);
        EXPECT_TRUE(held.isLive());
        EXPECT_TRUE(why.isEmpty());
        // The refusal names the operation that holds the lock, not the upload that asks for it.
        SdOpToken refused = owner.tryAcquire(SdOpKind::Upload, &why);
        EXPECT_FALSE(refused.isLive());
        EXPECT_EQ(
            why, QString("The plotter is busy with %1. Wait for it to finish, then try again.").arg(c.text));
        // Moving hands the hold over without letting go. The owner stays busy and sends no second
        // signal, and the emptied token reports itself as not live.
        SdOpToken moved = std::move(held);
        EXPECT_FALSE(held.isLive());
        EXPECT_TRUE(owner.busy());
        EXPECT_EQ(busy.count(), 1);
        moved = SdOpToken();  // assigning into a live token releases it
        EXPECT_FALSE(owner.busy());
        EXPECT_EQ(busy.count(), 2);
    }
}

TEST(SdOperationOwner, DestroyedTokenReleasesAndATokenOutlivesItsOwner)
{
    SdOperationOwner owner;
    {
        // The token is the hold itself, so leaving the scope ends it without a call to release().
        SdOpToken token = owner.tryAcquire(SdOpKind::Delete);
        EXPECT_TRUE(owner.busy());
    }
    EXPECT_FALSE(owner.busy());

    // The owner goes first here. Its token must notice, stop being live, and accept a release()
    // with no owner left to tell.
    auto shortLived = std::make_unique<SdOperationOwner>();
    SdOpToken token = shortLived->tryAcquire(SdOpKind::Upload);
    shortLived.reset();
    EXPECT_FALSE(token.isLive());
    token.release();
}

namespace {

struct BatchResult
{
    QStringList
        events;  // "deleted:<paths>:<isDir>", "finished:<ok>:<failed>:<names>:<verified>", "refused:<text>"
};

// Writes all the batch's signals as text into one list, so that their order is compared along with
// their contents.
class DeleteBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *path : {"a.gcode", "b.gcode", "c.gcode", "jobs/x.gcode", "keep.gcode"})
            link.card.addFile(path);
        // Done before the handlers below are connected, so it leaves no trace in events.
        link.endRefresh(0);
        QObject::connect(&batch, &SdDeleteBatch::pathsDeleted, [this](const QStringList &paths, bool isDir) {
            events.append(QStringLiteral("deleted:%1:%2").arg(paths.join(','), isDir ? "dir" : "files"));
        });
        QObject::connect(&batch, &SdDeleteBatch::finished,
            [this](int ok, int failed, const QStringList &names, bool verified) {
                events.append(QStringLiteral("finished:%1:%2:%3:%4")
                                  .arg(ok)
                                  .arg(failed)
                                  .arg(names.join(','), verified ? "verified" : "unverified"));
            });
        QObject::connect(
            &batch, &SdDeleteBatch::refused, [this](const QString &why) { events.append("refused:" + why); });
    }

    // Looks at the last event only, as the deleted signal comes before the finished one. After a
    // refusal nothing finishes, so this would wait until its timeout and return false.
    bool waitFinished()
    {
        return QTest::qWaitFor([this] { return !events.isEmpty() && events.last().startsWith("finished"); });
    }

    SdTestLink link;
    // Holds a pointer to the link declared above it and is therefore destroyed before it.
    SdDeleteBatch batch {&link};
    QStringList events;
};

}  // namespace

TEST_F(DeleteBatchTest, SecondFailsAndIsStillListed)
{
    // The delete of b.gcode is answered with a failure and, through the next line, the file also
    // stays in the listing. Both are needed for it to count as failed in a verified result.
    link.failingDeletes = {"b.gcode"};
    link.keptOnCard = {"b.gcode"};
    QSignalSpy phase(&batch, &SdDeleteBatch::phaseChanged);
    QSignalSpy busy(&batch, &SdDeleteBatch::busyChanged);
    QSignalSpy ownerBusy(&link.owner, &SdOperationOwner::busyChanged);
    batch.start({"a.gcode", "b.gcode", "c.gcode"});
    EXPECT_TRUE(batch.busy());
    ASSERT_TRUE(waitFinished());
    // The deleted paths are reported together, after the listing has confirmed them, and b.gcode
    // is named only as failed.
    EXPECT_EQ(events, QStringList({"deleted:a.gcode,c.gcode:files", "finished:2:1:b.gcode:verified"}));
    // The failure of b.gcode does not stop the batch: c.gcode is still sent.
    EXPECT_EQ(link.deleteCalls, QStringList({"a.gcode", "b.gcode", "c.gcode"}));
    EXPECT_EQ(phase.count(), 4);
    EXPECT_EQ(busy.count(), 2);
    // One change on and one off: the lock is held for the whole batch, not taken anew for each
    // file.
    EXPECT_EQ(ownerBusy.count(), 2);
    EXPECT_EQ(batch.phase(), SdDeleteBatch::Phase::Idle);
    EXPECT_FALSE(link.owner.busy());
}

TEST_F(DeleteBatchTest, OutcomesFromTheReplyWhenTheListingCannotBeTrusted)
{
    struct Case
    {
        const char *label;
        bool refreshOk;
        std::optional<bool> complete;
    };
    // The first listing fails outright, the second arrives but says it is incomplete. Neither can
    // prove that a path is gone.
    for (const Case &c : {Case {"listing failed", false, true}, Case {"listing incomplete", true, false}}) {
        SCOPED_TRACE(c.label);
        events.clear();
        link.refreshOk = c.refreshOk;
        link.frame.complete = c.complete;
        link.failingDeletes = {"b.gcode"};
        batch.start({"a.gcode", "b.gcode", "c.gcode"});
        ASSERT_TRUE(waitFinished());
        // The counts now rest on the replies to the deletes: a and c succeeded, b failed. No
        // deleted signal is sent, since nothing confirmed the paths.
        EXPECT_EQ(events, QStringList({"finished:2:1:b.gcode:unverified"}));
    }
}

TEST_F(DeleteBatchTest, AFailedDeleteWhosePathIsGoneCountsAsDeleted)
{
    // The reply reports a failure, but the file is not kept on the card, so the fresh listing
    // lacks it. A trusted listing outweighs the reply.
    link.failingDeletes = {"a.gcode"};
    batch.start({"a.gcode"});
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(events, QStringList({"deleted:a.gcode:files", "finished:1:0::verified"}));
}

TEST_F(DeleteBatchTest, FolderDelete)
{
    batch.startFolder("jobs");
    ASSERT_TRUE(waitFinished());
    // The slash at the end marks a folder in the request to the link. The signal below carries the
    // path without it and sets its folder flag instead.
    EXPECT_EQ(link.deleteCalls, QStringList({"jobs/"}));
    EXPECT_EQ(events, QStringList({"deleted:jobs:dir", "finished:1:0::verified"}));
}

TEST_F(DeleteBatchTest, RefusalsInOrder)
{
    // Every check fails at once; each step lifts the first refusal to show the next.
    SdDeleteBatch unlinked(nullptr);
    QString refusedWhy;
    QObject::connect(&unlinked, &SdDeleteBatch::refused, [&](const QString &why) { refusedWhy = why; });
    unlinked.start({"a.gcode"});
    EXPECT_EQ(refusedWhy, QString("No plotter connection."));
    // Empty input is refused ahead of the missing connection: this object still has no link, yet
    // the text is about the selection.
    unlinked.start({});
    EXPECT_EQ(refusedWhy, QString("Select at least one file to delete."));
    unlinked.startFolder("");
    EXPECT_EQ(refusedWhy, QString("No folder was specified."));

    // With the lock held elsewhere, b.gcode is refused by the guard and a.gcode by the lock, which
    // shows that the guard is asked first.
    SdOpToken upload = link.owner.tryAcquire(SdOpKind::Upload);
    batch.deleteGuard = [](const QStringList &paths, bool) {
        return paths.contains("b.gcode") ? QStringLiteral("b.gcode is plotting now and cannot be deleted.")
                                         : QString();
    };
    batch.start({"b.gcode"});
    batch.start({"a.gcode"});
    EXPECT_EQ(events,
        QStringList({"refused:b.gcode is plotting now and cannot be deleted.",
            "refused:The plotter is busy with an upload. Wait for it to finish, then try again."}));
    upload.release();

    events.clear();
    batch.start({"a.gcode"});
    // The list is empty, but the answer is that a delete is running, so that check comes before
    // the one for empty input.
    batch.start({});
    EXPECT_EQ(events, QStringList({"refused:A delete is already running. Wait for it to finish."}));
    ASSERT_TRUE(waitFinished());
    // None of the refused starts sent a delete.
    EXPECT_EQ(link.deleteCalls, QStringList({"a.gcode"}));
}

TEST_F(DeleteBatchTest, ANewBatchStartsFromTheFinishedHandler)
{
    bool chained = false;
    // For this to work the batch must be idle and the lock free by the time finished is sent. The
    // fixture's handler was connected earlier and Qt calls handlers in that order, so the first
    // result is logged before the second batch begins.
    QObject::connect(&batch, &SdDeleteBatch::finished, [&] {
        if (!chained) {
            // Set before the start, so that the second result does not begin a third batch.
            chained = true;
            batch.start({"c.gcode"});
        }
    });
    batch.start({"a.gcode"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.count() == 4; }));
    EXPECT_EQ(events,
        QStringList({"deleted:a.gcode:files", "finished:1:0::verified", "deleted:c.gcode:files",
            "finished:1:0::verified"}));
}

TEST_F(DeleteBatchTest, ARefreshEndedWhileAskedForIsLeftToTheBackstop)
{
    rv::test::MessageCapture messages;
    // The refresh completes inside the call that asks for it, while the batch does not yet wait
    // for its id. The completion is missed, and only the timer set below can end the batch.
    link.refresh = SdTestLink::Refresh::AtOnce;
    batch.setBackstopMs(100);
    batch.start({"a.gcode"});
    ASSERT_TRUE(waitFinished());
    // Without a listing the result rests on the reply alone, and so it is unverified and has no
    // deleted signal.
    EXPECT_EQ(events, QStringList({"finished:1:0::unverified"}));
    EXPECT_TRUE(
        messages.contains("rivvel.networking: SdDeleteBatch: refresh backstop fired; reporting unverified"));

    // A listing that completes after the backstop changes nothing.
    events.clear();
    link.refresh = SdTestLink::Refresh::Never;
    batch.start({"c.gcode"});
    ASSERT_TRUE(waitFinished());
    // Carries the id the batch had asked for, so it is the batch having finished that must make it
    // ignore this.
    link.endRefresh(link.lastRefreshId);
    // Gives anything still queued a chance to run before the check that nothing was added.
    QTest::qWait(10);
    EXPECT_EQ(events, QStringList({"finished:1:0::unverified"}));
}

namespace {

// Collects each result of the upload check with its session number, so tests can tell which
// request was answered.
class PreflightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        link.card.addFile("jobs/a.gcode");
        QObject::connect(&preflight, &UploadPreflight::finished,
            [this](qulonglong session, bool collision, bool unchecked, qulonglong listingId) {
                results.append({session, collision, unchecked, listingId});
            });
    }

    struct Result
    {
        quint64 session;
        bool collision;
        bool unchecked;
        quint64 listingId;
    };

    SdTestLink link;
    UploadPreflight preflight {&link};
    QList<Result> results;
};

}  // namespace

TEST_F(PreflightTest, CollisionOnlyOnATrustedListing)
{
    struct Case
    {
        const char *label;
        QString dest;
        std::optional<bool> complete;
        bool depthLimited;
        bool collision;
        bool unchecked;
    };
    // A collision is claimed only when the listing is complete and not limited in depth. In the
    // last two rows the file is on the card, yet the answer is "unchecked" and not "no collision",
    // so the caller knows that nothing was established.
    const Case cases[] = {
        {"present", "jobs/a.gcode", true, false, true, false},
        {"absent", "jobs/b.gcode", true, false, false, false},
        {"incomplete", "jobs/a.gcode", false, false, false, true},
        {"depth limited", "jobs/a.gcode", true, true, false, true},
    };
    quint64 session = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        results.clear();
        link.frame.complete = c.complete;
        link.depthLimited = c.depthLimited;
        // The session goes up for every case, from 11 to 14, and has to come back unchanged in the
        // result.
        preflight.start(++session, c.dest);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }));
        EXPECT_EQ(results[0].session, session);
        EXPECT_EQ(results[0].collision, c.collision);
        EXPECT_EQ(results[0].unchecked, c.unchecked);
        // Tells the caller which listing the decision was based on.
        EXPECT_EQ(results[0].listingId, link.lastRefreshId);
        EXPECT_EQ(preflight.phase(), UploadPreflight::Phase::Idle);
    }
}

TEST_F(PreflightTest, ARefreshEndedWhileAskedForDecidesAtOnce)
{
    // Unlike the delete batch, this check takes a refresh that ends inside the request as an
    // answer, so finished is sent before start() returns.
    link.refresh = SdTestLink::Refresh::AtOnce;
    link.refreshOk = false;
    QSignalSpy phase(&preflight, &UploadPreflight::phaseChanged);
    preflight.start(5, "jobs/a.gcode");
    // Checked without running the event loop, which is what proves the result came at once.
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results[0].collision);
    EXPECT_TRUE(results[0].unchecked);
    EXPECT_EQ(phase.count(), 3);

    results.clear();
    // Session 0 is answered directly as unchecked. The listing id is 0 as well, because no listing
    // stands behind the answer.
    preflight.start(0, "jobs/a.gcode");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].session, 0u);
    EXPECT_TRUE(results[0].unchecked);
    EXPECT_EQ(results[0].listingId, 0u);
}

TEST_F(PreflightTest, BackstopAndReset)
{
    rv::test::MessageCapture messages;
    link.refresh = SdTestLink::Refresh::Never;
    preflight.setBackstopMs(50);
    preflight.start(6, "jobs/a.gcode");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }));
    EXPECT_TRUE(results[0].unchecked);
    EXPECT_TRUE(
        messages.contains("UploadPreflight: refresh backstop fired; proceeding with overwriteUnchecked"));

    results.clear();
    link.refresh = SdTestLink::Refresh::Later;
    preflight.start(7, "jobs/a.gcode");
    // Drops the pending check without a result. The wait below is 100 ms against a backstop of 50
    // ms, so both the late listing and the timer have had their turn.
    preflight.reset();
    QTest::qWait(100);
    EXPECT_TRUE(results.isEmpty());
}

TEST(UploadChecksum, Sha256HexOfFile)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.gcode");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QByteArray hex = "stale";
    // A file of no bytes still has a digest, so this is a success and not an error.
    EXPECT_TRUE(UploadPreflight::sha256HexOfFile(empty, hex));
    EXPECT_EQ(hex, QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    hex = "stale";
    EXPECT_FALSE(UploadPreflight::sha256HexOfFile(dir.filePath("missing.gcode"), hex));
    // A failure empties the output, so an older digest cannot be taken for the missing file's.
    EXPECT_TRUE(hex.isEmpty());
}

namespace {

// Holds a card with one plotted file, whose name carries the mark, and one that still waits. The
// outcomes appear as numbers: 1 for a plot that ran, 2 for one that did not, 3 for undecided.
class ReconcilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        link.card.addFile("jobs/\u2713done.gcode");
        link.card.addFile("jobs/waiting.gcode");
        reconciler.setProbeDelayMs(5);
        // The test decides what time it is. The clock stands still, so the part of the window
        // already used is exactly what the start time says, while the timers still run in real
        // time.
        reconciler.setClock([this] { return now; });
        QObject::connect(&reconciler, &PlotStartReconciler::finished,
            [this](qulonglong attempt, int outcome, const QString &reason, bool neverRan) {
                results.append({attempt, outcome, reason, neverRan});
            });
    }

    struct Result
    {
        quint64 attempt;
        int outcome;
        QString reason;
        bool neverRan;
    };

    bool waitResult(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([this] { return !results.isEmpty(); }, timeoutMs);
    }

    const QString unconfirmed
        = "Could not confirm whether this plot ran. Check the plotter and the card before retrying.";
    const QString busyText
        = "The plotter was busy with another file — this plot was not confirmed. Check the "
          "plotter before retrying.";
    // Milliseconds since 1970. Declared ahead of the reconciler, whose clock reads it.
    qint64 now = 1'700'000'000'000;
    SdTestLink link;
    PlotStartReconciler reconciler {&link};
    QList<Result> results;
};

}  // namespace

TEST_F(ReconcilerTest, DecisionsOnAnIdleMachine)
{
    struct Case
    {
        const char *label;
        QString path;
        std::optional<bool> complete;
        int outcome;
        QString reason;
        bool neverRan;
    };
    // The mark on the card decides that the first plot ran, although it is asked for without the
    // mark. Absence proves that a plot never ran only when the listing is complete; the same
    // missing path on an incomplete one stays undecided.
    const Case cases[] = {
        {"present and marked", "jobs/done.gcode", true, 1, QString(), false},
        {"absent", "jobs/gone.gcode", true, 2, "gone.gcode is no longer on the plotter's card.", true},
        {"untrusted listing", "jobs/gone.gcode", false, 3, unconfirmed, false},
    };
    quint64 attempt = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        results.clear();
        link.frame.complete = c.complete;
        // A start time of 0 lies far more than 8000 ms before the clock, so the window has closed
        // and the first listing decides.
        reconciler.start(++attempt, c.path, 0, 8000);
        ASSERT_TRUE(waitResult());
        EXPECT_EQ(results[0].attempt, attempt);
        EXPECT_EQ(results[0].outcome, c.outcome);
        EXPECT_EQ(results[0].reason, c.reason);
        EXPECT_EQ(results[0].neverRan, c.neverRan);
    }
    // One query for each of the three starts.
    EXPECT_EQ(link.statQueries, 3);
}

TEST_F(ReconcilerTest, PresentButUnmarkedIsLookedAtOnceMoreWhenTheWindowCloses)
{
    // Sent 3000 ms ago with a window of 8000 ms, so 5000 ms remain. The file is on the card
    // without its mark, which decides nothing while the window is open.
    reconciler.start(9, "jobs/waiting.gcode", now - 3000, 8000, "error:70");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reconciler.phase() == PlotStartReconciler::Phase::Refreshing; }));
    // Real time, just short of the 5000 ms left. A result by now would mean the first look was
    // taken as final.
    QTest::qWait(4500);
    EXPECT_TRUE(results.isEmpty());
    ASSERT_TRUE(waitResult(3000));
    EXPECT_EQ(results[0].outcome, 3);
    // The reply received when the plot was sent is added to the reason, to help the user judge an
    // undecided case.
    EXPECT_EQ(results[0].reason, unconfirmed + " The plotter reported \"error:70\" when the plot was sent.");
    EXPECT_EQ(link.lastRefreshId, 1u);  // the re-check reuses the listing
}

TEST_F(ReconcilerTest, BusyMachine)
{
    link.state = MachineState::Run;
    reconciler.start(1, "jobs/done.gcode", 0, 8000);
    ASSERT_TRUE(waitResult());
    // The file is marked as plotted, but a running machine is not asked to prove anything, so the
    // outcome stays undecided.
    EXPECT_EQ(results[0].outcome, 3);
    EXPECT_EQ(results[0].reason, busyText);

    // Busy when the listing was asked for, idle when it failed.
    results.clear();
    link.refreshOk = false;
    // Turns the machine idle as the listing ends. The busy text must still come out, so the state
    // seen earlier has to be remembered.
    const QMetaObject::Connection settle = QObject::connect(
        &link, &SdTestLink::filelistCompletedFor, [this] { link.state = MachineState::Idle; });
    reconciler.start(2, "jobs/done.gcode", 0, 8000, "Busy");
    ASSERT_TRUE(waitResult());
    EXPECT_EQ(results[0].reason, busyText + " The plotter reported \"Busy\" when the plot was sent.");
    // Otherwise the handler would set the machine to idle again in the loop below and undo the
    // states under test.
    QObject::disconnect(settle);

    for (MachineState state : {MachineState::Alarm, MachineState::Unknown}) {
        results.clear();
        link.state = state;
        link.refreshOk = true;
        reconciler.start(3, "jobs/gone.gcode", 0, 8000);
        ASSERT_TRUE(waitResult());
        EXPECT_EQ(results[0].outcome, 3);
        // On a complete listing an absent file would mean that the plot never ran. In an alarm or
        // an unknown state that conclusion is not drawn.
        EXPECT_EQ(results[0].reason, unconfirmed);
    }
}

TEST_F(ReconcilerTest, EarlyFinishResetAndBackstop)
{
    PlotStartReconciler unlinked(nullptr);
    QSignalSpy finished(&unlinked, &PlotStartReconciler::finished);
    unlinked.start(4, "a.gcode", 0, 8000, "error:70");
    // Without a link the result is sent from within start(). Its reason is the plain text, without
    // the reply that was passed in.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][1].toInt(), 3);
    EXPECT_EQ(finished[0][2].toString(), unconfirmed);

    // Attempt 0 is finished at once too, even with a working link.
    reconciler.start(0, "a.gcode", 0, 8000);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, 3);

    results.clear();
    reconciler.setProbeDelayMs(50);
    reconciler.start(5, "jobs/done.gcode", 0, 8000);
    // Comes before the 50 ms probe delay is over, so not even a listing is asked for, as the
    // refresh id of 0 shows.
    reconciler.reset();
    QTest::qWait(150);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(link.lastRefreshId, 0u);

    rv::test::MessageCapture messages;
    link.refresh = SdTestLink::Refresh::AtOnce;
    reconciler.setBackstopMs(50);
    reconciler.start(6, "jobs/done.gcode", 0, 8000);
    ASSERT_TRUE(waitResult());
    // The file is marked on the card, but the refresh that ended inside its own request was
    // missed. The timer decides with an untrusted listing, which cannot confirm the plot.
    EXPECT_EQ(results[0].reason, unconfirmed);
    EXPECT_TRUE(messages.contains(
        "PlotStartReconciler: refresh backstop fired; reconciling with an untrusted listing"));
}

TEST(PlotStartRefusal, MessageTable)
{
    // The reply text can outweigh the code: 8 normally means an alarm, but with "Busy" in the
    // reply it gives the busy text, and 20 with "Cannot prepare" reads like 70. Codes 65 and 66
    // share one message, and a code without its own text, such as 3, is quoted in the general one.
    const struct
    {
        int code;
        QString reply;
        QString text;
    } cases[] = {
        {120, "error:120", "The plotter was busy, so the plot did not start."},
        {70, "", "The plotter could not prepare x.gcode to run, so nothing was plotted."},
        {8, "Busy\r\nerror:8\r\n", "The plotter was busy, so the plot did not start."},
        {8, "error:8",
            "The plotter is in an alarm state, so the plot did not start. Clear the alarm and try again."},
        {20, "Cannot prepare file to run\nerror:20",
            "The plotter could not prepare x.gcode to run, so nothing was plotted."},
        {65, "", "x.gcode could not be opened on the plotter's card, so nothing was plotted."},
        {66, "", "x.gcode could not be opened on the plotter's card, so nothing was plotted."},
        {60, "", "The plotter's SD card is missing or could not be read, so nothing was plotted."},
        {3, "", "The plotter refused to start the plot (error:3), so nothing was plotted."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The path goes in with its folder, while the messages name only x.gcode.
        EXPECT_EQ(PlotStartReconciler::refusalMessage(c.code, c.reply, "jobs/x.gcode"), c.text);
    }
}
