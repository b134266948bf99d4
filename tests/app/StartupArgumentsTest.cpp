/*
 * Follows command-line arguments along both roads they can take: into this program once its event
 * loop runs, or over the local socket to an instance that is already running. For the first, a
 * small QML root records the drawings and projects it is given, while a FileOpenEventHandler takes
 * links and text documents. For the second, the test itself listens as the running instance and
 * compares the exact bytes written. Scheduled work runs from timers, so those tests wait for
 * results instead of reading them straight after the call.
 */
#include <QLocalServer>
#include <QLocalSocket>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/FileOpenEventHandler.h"
#include "app/SingleInstance.h"
#include "app/StartupArguments.h"
#include "rvtest/QtPrinters.h"

namespace {

using rv::app::StartupArgument;

// A root that records what the start-up hands it.
constexpr char kRecordingRoot[]
    = "import QtQml\n"
      "QtObject {\n"
      "  property var calls: []\n"
      "  function loadFileFromStartup(filePath) { calls.push('file ' + filePath) }\n"
      "  function loadProjectFromStartup(fileUrl) { calls.push('project ' + fileUrl) }\n"
      "}";

QStringList calls(QQmlApplicationEngine &engine)
{
    return engine.rootObjects().first()->property("calls").toStringList();
}

}  // namespace

TEST(StartupArguments, FirstFittingRuleDecides)
{
    struct Case
    {
        const char *argument;
        StartupArgument kind;
    };
    const Case cases[] = {
        {"rivvel://merge?data=YSxiCg", StartupArgument::CustomUrl},
        {"rivvel://open.svg", StartupArgument::CustomUrl},
        {"drawing.SVG", StartupArgument::SvgFile},
        {"/home/u/art.svg", StartupArgument::SvgFile},
        {"job.rvsp", StartupArgument::ProjectFile},
        {"RIVVEL://x", StartupArgument::Ignored},
        {"notes.txt", StartupArgument::Ignored},
        {"drawing.svg.bak", StartupArgument::Ignored},
        {"", StartupArgument::Ignored},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(rv::app::classifyStartupArgument(QString::fromUtf8(c.argument)), c.kind);
    }
}

TEST(StartupArguments, DocumentsReachTheRootBeforeUrlsReachTheHandler)
{
    QQmlApplicationEngine engine;
    engine.loadData(kRecordingRoot);
    ASSERT_EQ(engine.rootObjects().size(), 1);
    // This handler is never marked ready, so a link given to it stays pending and can be counted.
    rv::app::FileOpenEventHandler handler;

    rv::app::scheduleStartupArguments(
        {"rivvel://merge?data=YSxiCg", "drawing.SVG", "notes.txt", "RIVVEL://x", "/work/job.rvsp"}, engine,
        handler);
    EXPECT_TRUE(calls(engine).isEmpty()) << "nothing before the event loop runs";

    ASSERT_TRUE(QTest::qWaitFor([&] { return calls(engine).size() == 2; }, 15000));
    // The drawing's path arrives as it was typed, the project's as a file URL.
    EXPECT_EQ(calls(engine), QStringList({"file drawing.SVG", "project file:///work/job.rvsp"}));
    EXPECT_EQ(handler.pendingUrlCount(), 0) << "the URL waits twice as long as the documents";
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.pendingUrlCount() == 1; }, 15000));
    // A further pause gives a late or repeated delivery time to show up before the counts are
    // checked again.
    QTest::qWait(300);
    EXPECT_EQ(calls(engine).size(), 2) << "the ignored arguments reach nobody";
    EXPECT_EQ(handler.pendingUrlCount(), 1);
}

// Where no open event brings documents, a text document on the command
// line takes the road such an event takes: the file-open handler opens it.
TEST(StartupArguments, TextDocumentsReachTheFileOpenHandlerOnLinux)
{
    QQmlApplicationEngine engine;
    engine.loadData(kRecordingRoot);
    rv::app::FileOpenEventHandler handler;
    QCoreApplication::instance()->installEventFilter(&handler);
    handler.markQmlReadyAndDrain();
    QSignalSpy opened(&handler, &rv::app::FileOpenEventHandler::fileOpenRequested);

    // classifyStartupArgument calls notes.txt Ignored, yet it arrives here: text documents are
    // picked out by a separate rule. The path is passed on as it stands; this test creates no such
    // file.
    rv::app::scheduleStartupArguments({"/tmp/notes.txt", "/tmp/table.csv"}, engine, handler);
    ASSERT_TRUE(opened.wait(5000));
    EXPECT_EQ(opened.first().first().toString(), "/tmp/notes.txt");
    QTest::qWait(300);
    EXPECT_EQ(opened.size(), 1) << "a table is not a document";
    EXPECT_TRUE(calls(engine).isEmpty());
    QCoreApplication::instance()->removeEventFilter(&handler);
}

TEST(StartupArguments, TimersRunEvenWithoutARoot)
{
    // Nothing is loaded, so the engine has no root object. The drawing's timer fires first and
    // must cope with that, or the link behind it would not arrive.
    QQmlApplicationEngine engine;
    rv::app::FileOpenEventHandler handler;
    rv::app::scheduleStartupArguments({"drawing.svg", "rivvel://merge?data=YSxiCg"}, engine, handler);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handler.pendingUrlCount() == 1; }, 15000));
}

// Elsewhere than on macOS, no file-open event reaches the running program,
// so documents go over the same line as the links.
TEST(StartupArguments, HandOffWritesTheCustomUrlsAndTheDocuments)
{
    EXPECT_FALSE(rv::app::handOffToRunningInstance({"rivvel://merge?data=x"})) << "nobody is listening";

    QLocalServer server;
    ASSERT_TRUE(rv::app::listenForSecondInstances(server));
    struct Case
    {
        QStringList arguments;
        QByteArray written;
    };
    // Each forwarded argument becomes one line ending in a newline, in the order given, with paths
    // turned into file URLs. The table and the photo are left out, and a row with nothing to
    // forward still connects and succeeds.
    const Case cases[] = {
        {{"rivvel://merge?data=YSxiCg", "/tmp/drawing.svg", "rivvel://open?x=1"},
            "rivvel://merge?data=YSxiCg\nfile:///tmp/drawing.svg\nrivvel://open?x=1\n"},
        {{"/tmp/notes.txt", "/tmp/table.csv", "/tmp/job.rvsp"},
            "file:///tmp/notes.txt\nfile:///tmp/job.rvsp\n"},
        {{"/tmp/photo.png"}, ""},
        {{}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Nothing reads from the connection until this call has returned, so true means the lines
        // were sent, not that anyone has acted on them.
        EXPECT_TRUE(rv::app::handOffToRunningInstance(c.arguments));
        ASSERT_TRUE(server.waitForNewConnection(2000));
        QLocalSocket *peer = server.nextPendingConnection();
        ASSERT_TRUE(peer);
        QByteArray received;
        QTest::qWaitFor(
            [&] {
                received += peer->readAll();
                return peer->state() == QLocalSocket::UnconnectedState;
            },
            2000);
        // Picks up whatever is left after the wait ends, whether by disconnect or by timeout; the
        // comparison below then decides.
        received += peer->readAll();
        EXPECT_EQ(received, c.written);
        // The server would otherwise keep the socket as its child until the end of the test.
        delete peer;
    }
}
