// Starts the real program on a private X server, the way a desktop session
// would, and watches what it leaves in the support folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include "document/PrivateTempFiles.h"
#include "rvtest/PrivateXServer.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"
#include "tools/ToolPaths.h"

using namespace rv::test;

namespace {

const QString kAppExecutable = QStringLiteral(RV_APP_EXECUTABLE);

// A missing file and an empty one both give an empty text, so the waiting loops can call this
// before the program has written anything.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gone, or a zombie nobody has collected yet.
bool processEnded(qint64 pid)
{
    // The line reads like "812 (name) Z 1 ...". The name may itself contain brackets or spaces, so
    // the state is looked for after the last closing bracket. An empty text means that /proc has
    // no such process any more.
    const QString stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.section(QLatin1Char(')'), -1).trimmed().startsWith(QLatin1Char('Z'));
}

// GoogleTest builds a new fixture for each test, so each has its own X server. The QProcess
// objects are locals of the test bodies and are gone before the server is.
class ApplicationEntryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test starts the program without
        // a display.
        if (xServer.display().isEmpty())
            GTEST_SKIP() << "Xvfb could not be started";
    }

    // A failed ASSERT leaves only this helper, not the test. Callers that can't go on without the
    // program wrap the call in ASSERT_NO_FATAL_FAILURE.
    void start(QProcess &process, const QString &program, const QStringList &arguments = {},
        const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = xServer.environment();
        // Inserted last, so a variable in extra replaces one of the same name from the X server's
        // environment.
        env.insert(extra);
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Up, with its window shown and its environment block logged.
    void startPrimary(QProcess &process)
    {
        start(process, kAppExecutable);
        // What the program said tells a slow start from a stuck one.
        ASSERT_TRUE(waitFor([&] {
            return windowIsMapped(xServer.display(), QStringLiteral("Rivvel Vantor"));
        })) << "no window titled \"Rivvel Vantor\" appeared; state "
            << process.state() << "\nits output:\n"
            << process.readAllStandardError().toStdString() << "\nsession log:\n"
            << sessionLog().toStdString();
        // The window can show before the log is complete. Machine is the last entry of the
        // environment block, so once it is there the entries above it can be read too.
        ASSERT_TRUE(waitFor([&] { return sessionLog().contains(QStringLiteral("  Machine: ")); }));
    }

    PrivateXServer xServer;
};

TEST_F(ApplicationEntryTest, FirstStartShowsItsWindowLogsTheEnvironmentAndSweepsOldMergeFiles)
{
    // Asks the same function as the program's own code, so the files are laid where the start is
    // expected to look.
    const QString temp = rv::document::privateTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    // Both files are written just now, so their age on disk says nothing: the first can count as
    // old only by the number at the end of its name, and the second has no such number.
    const QString stale = temp + QStringLiteral("/rivvel-merge-ab12CD-1700000000000.csv");
    const QString unreadable = temp + QStringLiteral("/rivvel-merge-x.csv");
    for (const QString &path : {stale, unreadable}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a,b\n1,2\n");
    }

    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startPrimary(app));
    const QString log = sessionLog();
    // The exact text ties the test to Qt 6.4.2 and a 1280x1024 screen. The block is logged before
    // anything is drawn, hence the placeholder for the GPU, and it closes with a row of 47
    // box-drawing characters.
    EXPECT_TRUE(log.contains(QStringLiteral("  GPU: (available after first render)\n"
                                            "  Display: 1 screen(s), primary 1280x1024 @1x\n"
                                            "  Qt: 6.4.2\n"
                                            "  Machine: Rivvel Canvero 1824\n")
        + QString(47, QChar(0x2550))))
        << log.toStdString();
    // Checked without waiting: the sweep must be finished by the time the environment block is in
    // the log.
    EXPECT_FALSE(QFile::exists(stale)) << "a day-old merge file is removed at start";
    EXPECT_TRUE(QFile::exists(unreadable)) << "a name without a readable stamp is kept";

    terminate(app);
}

// Saves of tools, palettes and toolsets cut short by a kill leave their
// temporaries in the tool library's folders, which lie apart from the
// application's own: the next start takes them, and leaves the files saved.
TEST_F(ApplicationEntryTest, AStartSweepsTheToolLibrarysFoldersOfKilledSaves)
{
    using namespace rv::tools;
    const QStringList folders {
        ToolPaths::toolFolder(), ToolPaths::userPalettesFolder(), ToolPaths::toolsetFolder()};
    QStringList strays;
    QStringList saved;
    for (const QString &folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        // The two names differ in their id and in what follows ".tmp-": the stray ends in six
        // characters, as in "Ab3dE9", and the saved file in four, "kept". A sweep matching just
        // ".tmp-" would delete the second as well.
        strays << folder + QStringLiteral("/{5e1d0c7a-0000-4000-8000-00000000aaaa}.json.tmp-Ab3dE9");
        saved << folder + QStringLiteral("/{5e1d0c7a-0000-4000-8000-00000000bbbb}.json.tmp-kept");
    }
    // Both kinds get the same broken JSON, so the content can't tell them apart and the name has
    // to.
    for (const QString &path : strays + saved)
        writeFileBytes(path, "{\"half\": ");

    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startPrimary(app));
    for (const QString &path : strays)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : saved)
        EXPECT_TRUE(QFile::exists(path)) << "not a temporary: " << path.toStdString();
    // The program must have ended before the kept files are removed, or it could still be using
    // the folders. Removing them spares later starts these half-written files.
    terminate(app);
    for (const QString &path : saved)
        QFile::remove(path);
}

// A relaunched program inherits its launcher's output pipes and outlives
// their reader: writing to them must not end it.
TEST_F(ApplicationEntryTest, OutputToAClosedPipeDoesNotEndTheProgram)
{
    int pipeEnds[2];
    // With the read end closed, a write to this pipe fails and raises SIGPIPE, which by default
    // ends the process.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    const int orphanedWriteEnd = pipeEnds[1];
    QProcess app;
    // Runs in the child between fork and exec, after QProcess has set up its own channels, so
    // these dup2 calls replace them. Only async-signal-safe calls such as dup2 belong here.
    app.setChildProcessModifier([orphanedWriteEnd] {
        ::dup2(orphanedWriteEnd, STDOUT_FILENO);
        ::dup2(orphanedWriteEnd, STDERR_FILENO);
    });
    start(app, kAppExecutable);
    ::close(orphanedWriteEnd);
    // Kept in a variable because processId() falls back to 0 once QProcess notices that the
    // program has ended.
    const qint64 pid = app.processId();
    // Waits for either outcome, so a program that dies early fails the test at once instead of
    // using up the whole wait.
    ASSERT_TRUE(waitFor([&] {
        return windowIsMapped(xServer.display(), QStringLiteral("Rivvel Vantor")) || processEnded(pid);
    }));
    ASSERT_FALSE(processEnded(pid)) << "the program ended on its first write";
    ASSERT_TRUE(waitFor([&] { return sessionLog().contains(QStringLiteral("  Machine: ")); }));
    terminate(app);
}

TEST_F(ApplicationEntryTest, TerminationSavesTheToolsAndFreesTheLockForTheNextStart)
{
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startPrimary(first));
    terminate(first);
    // Read before the next start, which moves this log to session-log.prev.txt and begins a new
    // one.
    const QString firstLog = sessionLog();
    const qsizetype saving = firstLog.indexOf(QStringLiteral("Saving tool library data before cleanup..."));
    // Without this check a missing first message would give -1, and any position of the second
    // would then count as later.
    EXPECT_GE(saving, 0) << firstLog.toStdString();
    EXPECT_GT(firstLog.indexOf(QStringLiteral("Tool library data saved successfully")), saving);

    QProcess next;
    ASSERT_NO_FATAL_FAILURE(startPrimary(next)) << "the next start takes the support folder over";
    // Equality of the whole text also shows that the first program wrote nothing more after
    // terminate() returned.
    EXPECT_EQ(readFile(supportFolder() + QStringLiteral("/session-log.prev.txt")), firstLog);
    terminate(next);
}

TEST_F(ApplicationEntryTest, SecondStartHandsItsMergeUrlToTheFirstAndLeavesNoTraces)
{
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startPrimary(first));
    // Taken before the second start, to tell later what was already there.
    const QString trace = readFile(supportFolder() + QStringLiteral("/trace.jsonl"));

    QProcess second;
    // "a,b\n1,2\n" in base64.
    start(second, kAppExecutable,
        {QStringLiteral("rivvel://merge?data=YSxiCjEsMgo="), QStringLiteral("/tmp/drawing.svg")});
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    // Handing over to the running program counts as success, not as an error.
    EXPECT_EQ(second.exitCode(), 0);
    const QString secondOutput = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(secondOutput.contains(
        QStringLiteral("\nRivvel Vantor is already running; this instance will exit.\n")))
        << secondOutput.toStdString();

    const QDir temp(rv::document::privateTempFolder());
    // The hand-over goes between two processes, so the file may appear only after the second one
    // has ended.
    EXPECT_TRUE(waitFor([&] {
        return !temp.entryList({QStringLiteral("rivvel-merge-*.csv")}, QDir::Files).isEmpty();
    })) << "the first instance writes the merge payload";
    const QStringList merges = temp.entryList({QStringLiteral("rivvel-merge-*.csv")}, QDir::Files);
    ASSERT_EQ(merges.size(), 1);
    EXPECT_EQ(readFile(temp.filePath(merges.first())), QStringLiteral("a,b\n1,2\n"));

    // The first instance may go on tracing (its link probes ports on its own
    // time); the second adds no run of its own.
    const QString traceAfter = readFile(supportFolder() + QStringLiteral("/trace.jsonl"));
    // The old text must still be the beginning of the new one: lines may be added, but the file
    // may not be started afresh.
    EXPECT_TRUE(traceAfter.startsWith(trace)) << traceAfter.toStdString();
    EXPECT_EQ(traceAfter.count(QStringLiteral("\"anchor\"")), 1) << "no trace of the second start";
    EXPECT_EQ(traceAfter.count(QStringLiteral("\"startup\"")), 1) << traceAfter.toStdString();
    EXPECT_EQ(sessionLog().count(QStringLiteral("Rivvel Vantor Software - 4.1.91")), 1)
        << "no second log header";
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Rivvel/Rivvel Vantor"));
    // The pattern wants a hyphen after "session-log", so it would catch a log of the second
    // instance's own but not session-log.prev.txt.
    EXPECT_TRUE(data.entryList({QStringLiteral("session-log-*.txt")}, QDir::Files).isEmpty());
    terminate(first);
}

// Tells the probe program which QML root to load, and optionally which one its relaunched
// successor gets. Without a next root the variable is left unset rather than set to an empty text.
// start() lays these over the X server's environment.
QProcessEnvironment probeRoots(const QString &root, const QString &nextRoot = {})
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("RV_PROBE_ROOT"), root);
    if (!nextRoot.isEmpty())
        env.insert(QStringLiteral("RV_PROBE_NEXT_ROOT"), nextRoot);
    return env;
}

TEST_F(ApplicationEntryTest, BrokenRootEndsWithMinusOneAfterSavingTheTools)
{
    QProcess app;
    start(app, QStringLiteral(RV_ENTRY_PROBE), {}, probeRoots(QStringLiteral("qrc:/no-such-root.qml")));
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    // Separates a program that returned an error code from one that crashed; the exit code means
    // something only in the first case.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    // The system keeps only the low eight bits of an exit status, so -1 arrives as 255; the cast
    // to signed char turns it back into -1.
    EXPECT_EQ(static_cast<signed char>(app.exitCode()), -1);
    const QString log = sessionLog();
    const qsizetype warning = log.indexOf(QStringLiteral(
        "QML root not populated after engine->load; URL draining skipped (engine will exit via "
        "objectCreated error path)."));
    EXPECT_GE(warning, 0) << log.toStdString();
    // Saving has to come after the warning: a failed load still passes through the normal
    // shutdown.
    EXPECT_GT(log.indexOf(QStringLiteral("Tool library data saved successfully")), warning);
}

// What the entry publishes wins over the context's test-mode values, and
// the command line reaches the root: documents first, then the custom URL.
TEST_F(ApplicationEntryTest, RootSeesTheEntrysValuesAndTheCommandLineDocuments)
{
    QProcess app;
    start(app, QStringLiteral(RV_ENTRY_PROBE),
        {QStringLiteral("rivvel://ping"), QStringLiteral("drawing.SVG"), QStringLiteral("notes.txt"),
            QStringLiteral("RIVVEL://x"), QStringLiteral("/work/job.rvsp")},
        probeRoots(QUrl::fromLocalFile(RV_TEST_DATA("StartupRoot.qml")).toString()));
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(app.exitCode(), 0);

    QStringList probeLines;
    for (const QString &line : sessionLog().split(QLatin1Char('\n'))) {
        // "probe: " is seven characters long, so at + 7 drops it with everything the log put in
        // front: a line ending in "probe: url ping" becomes "url ping".
        const qsizetype at = line.indexOf(QStringLiteral("probe: "));
        if (at >= 0)
            probeLines.append(line.mid(at + 7));
    }
    // Stops here on a wrong count, because at(0) below needs at least one line.
    ASSERT_EQ(probeLines.size(), 4) << probeLines.join('\n').toStdString();
    // The width is the screen's 1280 rather than test mode's 3840, and the about and tutorial
    // texts are HTML instead of "Test mode".
    EXPECT_EQ(probeLines.at(0),
        QStringLiteral("context {\"displayName\":\"Rivvel Vantor 4.1.91\","
                       "\"version\":\"Rivvel Vantor Software - 4.1.91\",\"qt\":\"6.4.2\","
                       "\"maxScreenWidth\":1280,\"aboutIsHtml\":true,\"tutorialIsHtml\":true,"
                       "\"uiScale\":{\"developerOverride\":false,\"effectivePercent\":100},"
                       "\"font\":\"Open Sans 20\",\"link\":\"disconnected\"}"));
    // Both documents fire after 100 ms, in argument order; the URL after 200 ms.
    EXPECT_EQ(
        probeLines.mid(1), QStringList({"file drawing.SVG", "project file:///work/job.rvsp", "url ping"}));
}

// The new process must find the support lock and the single-instance name
// free: it then keeps a session log of its own instead of handing over.
TEST_F(ApplicationEntryTest, RelaunchStartsOnlyAfterTheOldProcessLetGo)
{
    // The first process loads the arming root and its successor the quitting one, so the root's
    // address tells the two apart in the file of starts.
    const QString armingRoot = QUrl::fromLocalFile(RV_TEST_DATA("ArmRelaunchRoot.qml")).toString();
    const QString quittingRoot = QUrl::fromLocalFile(RV_TEST_DATA("QuitRoot.qml")).toString();
    const QString started = QDir::tempPath() + QStringLiteral("/probe-starts.txt");
    QProcessEnvironment env = probeRoots(armingRoot, quittingRoot);
    env.insert(QStringLiteral("RV_PROBE_STARTED"), started);
    QProcess app;
    // The relaunched program outlives this process object: it writes to the
    // test's own streams, not to pipes that close with the first program.
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    start(app, QStringLiteral(RV_ENTRY_PROBE), {}, env);
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(app.exitCode(), 0);

    // The relaunched process itself, known by the line it wrote at its start.
    qint64 relaunched = 0;
    // Each line there begins with a process id and ends with the root, so the line ending in the
    // quitting root gives the successor's id. An id that can't be read becomes 0 and the wait goes
    // on.
    ASSERT_TRUE(waitFor([&] {
        for (const QString &line : readFile(started).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char(' ') + quittingRoot))
                relaunched = line.section(QLatin1Char(' '), 0, 0).toLongLong();
        }
        return relaunched > 0;
    })) << "the relaunched program started";
    // A different id shows that a new process was started.
    ASSERT_NE(relaunched, app.processId());
    // The successor isn't a child of this QProcess, so waitForFinished can't cover it and its
    // state is read from /proc instead.
    ASSERT_TRUE(waitFor([&] { return processEnded(relaunched); })) << "the relaunched program ended";

    EXPECT_FALSE(QFile::exists(supportFolder() + QStringLiteral("/.instance.lock")));
    // The first program's log, with its scheduling line, was moved aside when the successor opened
    // its own. Had the successor found the lock taken and handed over, there would be no such pair
    // of logs.
    EXPECT_TRUE(readFile(supportFolder() + QStringLiteral("/session-log.prev.txt"))
                    .contains(QStringLiteral("Relaunch: scheduling")));
    const QString log = sessionLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Tool library data saved successfully")))
        << "the relaunched program kept a session log of its own";
    EXPECT_FALSE(log.contains(QStringLiteral("Relaunch: scheduling")));
}

TEST_F(ApplicationEntryTest, QuittingWithAnUnwritableToolFolderLogsWhatFailed)
{
    // A file where the toolset folder's parent should be: the "Custom tools"
    // toolset of a first start can't be written at quit.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Rivvel/Rivvel Vantor");
    ASSERT_TRUE(QDir().mkpath(appData));
    // A plain file takes the name of the folder, so creating anything below it fails, even for a
    // user whom permission bits wouldn't stop.
    QFile blocker(appData + QStringLiteral("/RivvelVantor"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QProcess app;
    // The blocked folder must not keep the program from starting; the failure is expected to show
    // only at the end.
    ASSERT_NO_FATAL_FAILURE(startPrimary(app));
    terminate(app);
    const QString log = sessionLog();
    // A missing warning gives -1, which can't be greater than the other position, so the check
    // below fails as it should. The search for the file's name starts from this position, so an
    // earlier mention of the folder doesn't count.
    const qsizetype failed = log.indexOf(QStringLiteral("Tool library data could not be saved:"));
    EXPECT_GT(failed, log.indexOf(QStringLiteral("Saving tool library data before cleanup...")))
        << log.toStdString();
    // The log shortens the home folder, so the file is known by its tail.
    EXPECT_GT(log.indexOf(QStringLiteral("/Rivvel Vantor/RivvelVantor/ToolGroupings/{"), failed), failed)
        << "the warning names the file";
    EXPECT_FALSE(log.contains(QStringLiteral("Tool library data saved successfully")));
}

// The path is worked out in the test's own process, so it is right only while the test and the
// program resolve the same cache location.
QString sessionsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/sessions");
}

// Hidden entries are included so that a folder whose name starts with a dot isn't overlooked. A
// missing parent folder gives an empty list.
QStringList sessionFolders()
{
    return QDir(sessionsFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A second start makes a folder of its own for the moment it runs and
// removes it on the way out; the first one's stays until it ends.
TEST_F(ApplicationEntryTest, EachRunKeepsItsWorkingFilesInASessionFolderOfItsOwn)
{
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startPrimary(first));
    const QStringList sessions = sessionFolders();
    // Stops here if there is no folder, since first() needs one.
    ASSERT_EQ(sessions.size(), 1);
    const QDir folder(sessionsFolder() + QLatin1Char('/') + sessions.first());
    // Hidden has to be asked for, or .session.lock would not be listed. The names are compared in
    // the sorted order that entryList returns.
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({".session.lock", "snapshots", "sources"}));

    QProcess second;
    start(second, kAppExecutable);
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    // Comparing names and not just the count shows that the first run's folder survived and the
    // second's is gone.
    EXPECT_EQ(sessionFolders(), sessions);

    terminate(first);
    EXPECT_TRUE(sessionFolders().isEmpty()) << "removed on SIGTERM";
}

TEST_F(ApplicationEntryTest, AKilledRunsSessionFolderGoesAtTheNextStart)
{
    QProcess killed;
    ASSERT_NO_FATAL_FAILURE(startPrimary(killed));
    const QStringList left = sessionFolders();
    ASSERT_EQ(left.size(), 1);
    ASSERT_GT(killed.processId(), 0) << "ended early; kill(0) would hit the whole process group";
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(kProcessDeadlineMs));
    // Makes sure that the kill really left the folder behind; SIGKILL gives the program no chance
    // to clean up. Without this the checks below would prove nothing.
    ASSERT_EQ(sessionFolders(), left);

    QProcess next;
    ASSERT_NO_FATAL_FAILURE(startPrimary(next));
    const QStringList now = sessionFolders();
    // One folder, and not the old one: the new run removed what was left and made its own under
    // another name instead of taking the old folder over.
    EXPECT_EQ(now.size(), 1);
    EXPECT_FALSE(now.contains(left.first()));
    terminate(next);
}

TEST_F(ApplicationEntryTest, QmlSeesTheDocumentControllerAndThePreviewGeometry)
{
    QProcess app;
    // The root writes the controller's state into the log as one JSON line. The values expected
    // are those of a start without a document: no pages, and -1 for the active file.
    start(app, QStringLiteral(RV_ENTRY_PROBE), {},
        probeRoots(QUrl::fromLocalFile(RV_TEST_DATA("DocumentRoot.qml")).toString()));
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(app.exitCode(), 0);
    const QString log = sessionLog();
    EXPECT_TRUE(
        log.contains(QStringLiteral("probe: document {\"pages\":0,\"activeFileIndex\":-1,\"documentMode\":0,"
                                    "\"inputFile\":\"Unassigned\",\"keys\":0,\"renderGroup\":0,"
                                    "\"visible\":true}")))
        << log.toStdString();
}

TEST_F(ApplicationEntryTest, QmlSeesTheJobQueueButCannotMakeOne)
{
    QProcess app;
    // Needs the started program, since a context in test mode publishes null for the job queue.
    // The line expected holds an empty queue that accepts jobs, the hint that a USB connection is
    // needed, and the error QML gets when it tries to make a queue itself.
    start(app, QStringLiteral(RV_ENTRY_PROBE), {},
        probeRoots(QUrl::fromLocalFile(RV_TEST_DATA("QueueRoot.qml")).toString()));
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(app.exitCode(), 0);
    const QString log = sessionLog();
    EXPECT_TRUE(log.contains(
        QStringLiteral("probe: queue {\"count\":0,\"accepts\":true,\"unblocked\":true,"
                       "\"unplotted\":\"Queue Unplotted needs a USB connection.\","
                       "\"refusal\":\"RvVantorJobQueue is uncreatable; access via App.vantorJobQueue\"}")))
        << log.toStdString();
}

}  // namespace
