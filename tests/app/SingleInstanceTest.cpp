/*
 * Plays the running instance inside the test process: a local server listens, and a helper program
 * or a plain client socket writes to it. The receiver cuts the bytes into lines and signals each
 * URL, or a rejection when unfinished data grows past the cap; two spies record both signals.
 * Delivery needs the event loop, so the tests wait on a spy or with qWaitFor before they compare.
 * The last two tests use real windows instead and check which one becomes active when the main
 * window is raised.
 */
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/SingleInstance.h"
#include "app/SingleInstanceReceiver.h"
#include "document/PrivateTempFiles.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::SingleInstanceReceiver;

constexpr qint64 kCap = SingleInstanceReceiver::kDefaultMaxMessageBytes;

QStringList receivedUrls(const QSignalSpy &spy)
{
    QStringList urls;
    for (const QList<QVariant> &arguments : spy)
        urls.append(arguments.at(0).toString());
    return urls;
}

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rv::app::listenForSecondInstances(server)); }

    // An in-process second start that writes `bytes` as they are.
    std::unique_ptr<QLocalSocket> connectAndWrite(const QByteArray &bytes)
    {
        auto client = std::make_unique<QLocalSocket>();
        client->connectToServer(rv::app::singleInstanceServerName());
        EXPECT_TRUE(client->waitForConnected(2000));
        // The bytes may still be queued when this returns. disconnectFromServer() lets pending
        // data go out before it closes, and the caller must keep the socket, since destroying it
        // ends the connection.
        client->write(bytes);
        return client;
    }

    QLocalServer server;
    // Members are initialised in the order they are declared: the receiver needs the server, the
    // spies need the receiver, and all of them exist before SetUp starts to listen.
    SingleInstanceReceiver *receiver = new SingleInstanceReceiver(&server, &server, kCap);
    QSignalSpy urlSpy {receiver, &SingleInstanceReceiver::urlReceived};
    QSignalSpy rejectedSpy {receiver, &SingleInstanceReceiver::payloadRejected};
};

TEST_F(SingleInstanceTest, SecondProcessForwardsItsUrlsInOrder)
{
    const QStringList urls {"rivvel://merge?data=YSxiCg", "rivvel://open?data=x"};
    QProcess second;
    // Waiting on the spy runs this process's event loop, so the server can take the connection
    // while the helper is still running.
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QStringLiteral(RV_SINGLE_INSTANCE_CLIENT), urls);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray("sent=1\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return urlSpy.count() == 2; }, 15000));
    EXPECT_EQ(receivedUrls(urlSpy), urls);
    EXPECT_EQ(rejectedSpy.count(), 0);
}

TEST_F(SingleInstanceTest, ServerNameIsPrivateToTheUser)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(rv::app::singleInstanceServerName(), runtime + "/RivvelVantor-SingleInstance");
    EXPECT_EQ(server.fullServerName(), rv::app::singleInstanceServerName());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(server.fullServerName()).permissions() & others, QFile::Permissions());

    // The name is worked out anew at each call, so the fallback shows at once. The variable is put
    // back because it belongs to the whole process.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(rv::app::singleInstanceServerName(),
        rv::document::privateTempFolder() + "/RivvelVantor-SingleInstance");
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

TEST_F(SingleInstanceTest, NameLeftBehindByACrashIsTakenOver)
{
    server.close();
    // A plain file holds the name here: it exists, but nothing accepts connections on it.
    rv::test::writeFileBytes(rv::app::singleInstanceServerName(), "stale");
    QLocalServer next;
    EXPECT_TRUE(rv::app::listenForSecondInstances(next));
}

TEST_F(SingleInstanceTest, LinesAreTrimmedAndBlankLinesDropped)
{
    // Five pieces make three URLs: the second holds only a carriage return and the third only
    // spaces. The last has no newline and counts as complete once the client disconnects.
    auto client = connectAndWrite("rivvel://a\r\n\r\n   \n\trivvel://b \nrivvel://c");
    client->disconnectFromServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return urlSpy.count() == 3; }, 15000));
    EXPECT_EQ(receivedUrls(urlSpy), (QStringList {"rivvel://a", "rivvel://b", "rivvel://c"}));
}

TEST_F(SingleInstanceTest, UnterminatedDataOverTheCapDropsTheConnection)
{
    rv::test::MessageCapture capture;
    // The finished first line is still delivered; only the 65,537 bytes after it, one over the
    // cap, are refused.
    auto client = connectAndWrite("rivvel://first\n" + QByteArray(kCap + 1, 'x'));
    ASSERT_TRUE(rejectedSpy.wait(5000));
    EXPECT_EQ(receivedUrls(urlSpy), QStringList {"rivvel://first"});
    EXPECT_TRUE(capture.contains("Forwarded URL exceeded 65536 bytes; dropped without dispatch"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->state() == QLocalSocket::UnconnectedState; }, 15000));
}

TEST_F(SingleInstanceTest, TailOfExactlyTheCapIsOneUrlAtDisconnect)
{
    // The prefix is 20 bytes long, so the URL is 20 + 65,516 = 65,536 bytes.
    const QByteArray url = "rivvel://merge?data=" + QByteArray(kCap - 20, 'x');
    ASSERT_EQ(url.size(), kCap);
    auto client = connectAndWrite(url);
    client->disconnectFromServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return urlSpy.count() == 1; }, 15000));
    EXPECT_EQ(urlSpy.at(0).at(0).toString(), QString::fromLatin1(url));
    EXPECT_EQ(rejectedSpy.count(), 0);
}

TEST_F(SingleInstanceTest, CompleteLinesAreDispatchedWhateverTheirTotal)
{
    QByteArray lines;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QByteArray url = "rivvel://open?data=" + QByteArray::number(i) + QByteArray(1000, 'y');
        lines += url + '\n';
        expected.append(QString::fromLatin1(url));
    }
    // The 200 lines come to 204,490 bytes against 3 * 65,536 = 196,608, so a cap on the total
    // would reject them. No single line is longer than 1,023 bytes.
    ASSERT_GT(lines.size(), 3 * kCap);
    auto client = connectAndWrite(lines + "rivvel://last");
    client->disconnectFromServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return urlSpy.count() == 201; }, 15000));
    expected.append("rivvel://last");
    EXPECT_EQ(receivedUrls(urlSpy), expected);
    EXPECT_EQ(rejectedSpy.count(), 0);
}

TEST(RaiseMainWindow, RestoresAMinimisedWindowAndActivatesIt)
{
    rv::app::raiseMainWindow(nullptr);
    QWindow window;
    window.resize(200, 120);
    window.show();
    // Only the minimised flag may go; a window that was full screen must come back full screen.
    window.setWindowStates(Qt::WindowMinimized | Qt::WindowFullScreen);
    rv::app::raiseMainWindow(&window);
    EXPECT_EQ(window.windowStates(), Qt::WindowFullScreen);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(RaiseMainWindow, OpenModalDialogComesFirst)
{
    QWindow window;
    window.resize(200, 120);
    window.show();
    QWindow dialog;
    dialog.resize(100, 60);
    dialog.setTransientParent(&window);
    dialog.setModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QGuiApplication::modalWindow(), &dialog);
    rv::app::raiseMainWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QGuiApplication::focusWindow(), &dialog);
}

}  // namespace
