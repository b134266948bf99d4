/*
 * Checks the steps from a quit request to a fresh process: flagging the quit event, arming a
 * relaunch, scheduling it and cleaning the environment it gets. The first tests drive each class
 * inside the test process, with lambdas standing in for the launcher and a message capture reading
 * the log. The scheduler launches when it is destroyed, so its tests put it in an inner scope and
 * check the outcome after the closing brace. The last test runs a separate probe program, which
 * relaunches itself, and reads the JSON report the new process leaves.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/RelaunchScheduler.h"
#include "app/RvQuitIntent.h"
#include "app/RvRelaunchRequest.h"
#include "rvtest/MessageCapture.h"

using rv::test::MessageCapture;

namespace {

// Records the events that reach it, to show the filter lets them through.
class EventProbe : public QObject
{
public:
    QList<QEvent::Type> seen;
    bool event(QEvent *e) override
    {
        seen.append(e->type());
        return QObject::event(e);
    }
};

// Opening for writing creates the file without execute permission, and the QFile destructor closes
// it. The path is usable only while the caller's directory object lives, since that removes the
// folder when it goes.
QString nonExecutableFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("plain.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

}  // namespace

// The flag rises on the first Quit event and falls by itself once the event loop has run, so a
// quit that was refused does not leave it set. The change signal therefore counts 1 after the
// first quit, still 1 after a repeated one, and 2 after the reset.
TEST(RvQuitIntent, QuitIsFlaggedForTheRestOfTheTurnAndStillDelivered)
{
    rv::app::RvQuitIntent intent;
    EventProbe target;
    target.installEventFilter(&intent);
    QSignalSpy changed(&intent, &rv::app::RvQuitIntent::quitRequestedChanged);

    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&target, &other);
    EXPECT_FALSE(intent.quitRequested());

    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(&target, &quit);
    EXPECT_TRUE(intent.quitRequested());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(target.seen.contains(QEvent::Quit)) << "the filter must not swallow the quit";

    QCoreApplication::sendEvent(&target, &quit);
    EXPECT_EQ(changed.count(), 1);

    // Even a zero wait processes pending events, which is what lets the flag drop; without it the
    // intent would still read as requested.
    QTest::qWait(0);
    EXPECT_FALSE(intent.quitRequested());
    EXPECT_EQ(changed.count(), 2);
    // A null event is tolerated and reported as not filtered.
    EXPECT_FALSE(intent.eventFilter(&target, nullptr));
}

TEST(RvRelaunchRequest, ArmsOnceAndSettlesAnAbandonedQuit)
{
    // The running test binary serves as the program to relaunch, as it is sure to exist and be
    // executable.
    rv::app::RvRelaunchRequest request(QCoreApplication::applicationFilePath());
    QSignalSpy armedChanged(&request, &rv::app::RvRelaunchRequest::armedChanged);
    EXPECT_TRUE(request.arm());
    // Arming again still succeeds but changes nothing, so the signal count stays at 1.
    EXPECT_TRUE(request.arm());
    EXPECT_TRUE(request.armed());
    EXPECT_EQ(armedChanged.count(), 1);

    // Either argument being true keeps the request armed; only when both are false does it count
    // as abandoned and get disarmed.
    request.settleQuitFlow(true, false);
    request.settleQuitFlow(false, true);
    EXPECT_TRUE(request.armed());
    EXPECT_EQ(armedChanged.count(), 1);

    request.settleQuitFlow(false, false);
    EXPECT_FALSE(request.armed());
    EXPECT_EQ(armedChanged.count(), 2);

    // Disarming an idle request is silent, and the request can be armed again afterwards.
    request.disarm();
    EXPECT_EQ(armedChanged.count(), 2);
    EXPECT_TRUE(request.arm());
    request.disarm();
    EXPECT_FALSE(request.armed());
}

TEST(RvRelaunchRequest, UnusablePathIsLoggedAndLeavesTheRequestAsItWas)
{
    QTemporaryDir dir;
    // The directory matters as a case of its own: on Unix it normally carries the execute bit, so
    // a check of permissions alone would accept it.
    for (const QString &path : {nonExecutableFile(dir), dir.filePath("missing"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        rv::app::RvRelaunchRequest request(path);
        MessageCapture capture;
        EXPECT_FALSE(request.arm());
        EXPECT_FALSE(request.armed());
        EXPECT_TRUE(capture.contains(QtWarningMsg,
            QStringLiteral("Restart unavailable: cannot relaunch \"%1\" (not an executable file)").arg(path)))
            << capture.messages().join('\n').toStdString();
    }
}

// The hook runs before the launcher, and both run only as the scheduler is destroyed. The
// recording variables sit outside the inner scope because the lambdas hold references to them
// until that moment.
TEST(RelaunchScheduler, SchedulesOnlyAnExecutableAndLaunchesAtTheEnd)
{
    QStringList calls;
    QProcessEnvironment passedEnvironment;
    const QString program = QCoreApplication::applicationFilePath();
    // Starts empty rather than from the system, so the later comparison shows that exactly this
    // one variable reached the launcher.
    QProcessEnvironment environment;
    environment.insert("A", "1");
    {
        MessageCapture capture;
        rv::app::RelaunchScheduler scheduler(
            [&](const QString &p, const QStringList &args, const QProcessEnvironment &env) {
                calls << "launch " + p + " " + args.join(',');
                passedEnvironment = env;
                return true;
            });
        scheduler.setBeforeLaunch([&] { calls << "hook"; });
        EXPECT_TRUE(scheduler.schedule(program, {"x", "y"}, environment));
        EXPECT_TRUE(capture.contains(QtInfoMsg, "Relaunch: scheduling " + program));
        EXPECT_TRUE(calls.isEmpty()) << "nothing starts before the scheduler ends";
    }
    EXPECT_EQ(calls, (QStringList {"hook", "launch " + program + " x,y"}));
    EXPECT_EQ(passedEnvironment, environment);
}

TEST(RelaunchScheduler, BadPathIsNotScheduledAndNothingRuns)
{
    QTemporaryDir dir;
    const QString path = nonExecutableFile(dir);
    bool ran = false;
    MessageCapture capture;
    {
        // The assignment doubles as the launcher's result: it records the call and returns true.
        rv::app::RelaunchScheduler scheduler([&](auto &&...) { return ran = true; });
        scheduler.setBeforeLaunch([&] { ran = true; });
        EXPECT_FALSE(scheduler.schedule(path, {}, {}));
        EXPECT_FALSE(scheduler.schedule(QString(), {}, {}));
        EXPECT_FALSE(scheduler.isScheduled());
    }
    // Checked after the scope closes, because a wrongly scheduled launch would only show up on
    // destruction.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(
        capture.contains(QtWarningMsg, "Relaunch: not scheduled, " + path + " is not an executable file"));
}

TEST(RelaunchScheduler, FailedLaunchIsLogged)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString expected = QStringLiteral("Relaunch failed to start \"%1\"").arg(program);
    {
        // This capture ends before the second half begins, so the warning expected there cannot be
        // the one logged here.
        MessageCapture capture;
        {
            rv::app::RelaunchScheduler scheduler([](auto &&...) { return false; });
            ASSERT_TRUE(scheduler.schedule(program, {}, {}));
        }
        EXPECT_TRUE(capture.contains(QtWarningMsg, expected));
    }
    MessageCapture capture;
    {
        rv::app::RelaunchScheduler scheduler(nullptr);
        ASSERT_TRUE(scheduler.schedule(program, {}, {}));
    }
    EXPECT_TRUE(capture.contains(QtWarningMsg, expected)) << "no launcher is a failed launch";
}

// The marker variable decides: with it, both the marker and the scale factor are removed and the
// rest is kept; without it, the scale of 2 is the user's own and the environment comes back
// unchanged.
TEST(RelaunchEnvironment, DropsTheScaleFactorOnlyWhenTheApplicationPlacedIt)
{
    QProcessEnvironment marked;
    marked.insert("QT_SCALE_FACTOR", "1.5");
    marked.insert("RV_UI_SCALE_FROM_SETTINGS", "1");
    marked.insert("HOME", "/home/u");
    const QProcessEnvironment cleaned = rv::app::relaunchEnvironment(marked);
    EXPECT_FALSE(cleaned.contains("QT_SCALE_FACTOR"));
    EXPECT_FALSE(cleaned.contains("RV_UI_SCALE_FROM_SETTINGS"));
    EXPECT_EQ(cleaned.value("HOME"), "/home/u");

    QProcessEnvironment users;
    users.insert("QT_SCALE_FACTOR", "2");
    EXPECT_EQ(rv::app::relaunchEnvironment(users), users);
}

namespace {

struct RelaunchCase
{
    const char *name;
    bool marker;
    // A default QJsonValue is null, which differs from the undefined value read for an absent key,
    // so the report has to state a null scale explicitly.
    QJsonValue expectedScale;
};

}  // namespace

// Both cases give the parent a scale of 2 and differ only in the marker: with it the new process
// must see no scale, without it the scale must still be "2".
TEST(Relaunch, NewProcessStartsAfterTeardownWithTheRelaunchEnvironment)
{
    const RelaunchCase cases[] = {
        {"scale placed from the settings", true, QJsonValue()},
        {"scale set by the user", false, QJsonValue("2")},
    };
    for (const RelaunchCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the first case's report from being taken for the
        // second's.
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", "2");
        // The marker may be inherited from the shell that runs the tests, which would spoil the
        // user-set case.
        env.remove("RV_UI_SCALE_FROM_SETTINGS");
        if (c.marker)
            env.insert("RV_UI_SCALE_FROM_SETTINGS", "1");

        QProcess parent;
        parent.setProcessEnvironment(env);
        parent.setProcessChannelMode(QProcess::ForwardedChannels);
        parent.start(QStringLiteral(RV_RELAUNCH_PROBE), {dir.path(), "parent"});
        ASSERT_TRUE(parent.waitForFinished(15000));
        ASSERT_EQ(parent.exitCode(), 0);

        const QString reportPath = dir.filePath("child.json");
        // The relaunched process is not a child the test can wait on, so its report file is polled
        // every 50 ms for up to 15 seconds.
        const QDeadlineTimer deadline(15000);
        while (!QFile::exists(reportPath) && !deadline.hasExpired())
            QTest::qWait(50);
        QFile report(reportPath);
        ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << "the relaunched process never ran";
        const QJsonObject seen = QJsonDocument::fromJson(report.readAll()).object();
        EXPECT_TRUE(seen["hookRanBefore"].toBool());
        EXPECT_TRUE(seen["teardownBefore"].toBool());
        EXPECT_FALSE(seen["marker"].toBool());
        EXPECT_EQ(seen["scaleFactor"], c.expectedScale);
    }
}
