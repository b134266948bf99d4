/*
 * Runs JVersionUpdater against an HTTP server inside the test process, so that real requests,
 * replies and signals are exercised without the network. A test sets the server's status and body,
 * starts a check through the updater, and spins the event loop until an end signal (found, not
 * found or error) is counted. Server and updater share one thread, so nothing is answered unless
 * the test waits in that loop. The spies then show which signals fired, and the recorded requests
 * show what was sent.
 */
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include "app/JVersionUpdater.h"
#include "rvtest/MessageCapture.h"

using rv::app::JVersionUpdater;

namespace {

// A minimal HTTP server on 127.0.0.1 that answers every request with the same
// status and body; it can hold its answers until several requests are in.
class VersionServer
{
public:
    // Status and body are read when the answer is written, so a test may change them between
    // checks and the next reply uses the new values.
    QByteArray status = "200 OK";
    QByteArray body;
    // Number of complete requests that must be waiting before any is answered; 1 answers each at
    // once.
    int answerTogether = 1;
    QList<QByteArray> requests;

    VersionServer()
    {
        // Applies to the whole application, so a configured proxy cannot intercept the loopback
        // requests.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several queued connections, hence the loop until none is
            // pending.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/vantor.json").arg(m_server.serverPort()));
    }

    static QByteArray versionBody(int major, int minor, int patch)
    {
        return QStringLiteral(R"({"major_version": %1, "minor_version": %2, "patch_version": %3,)"
                              R"( "release_notes_url": "https://example.org/notes",)"
                              R"( "download_url": "https://example.org/get"})")
            .arg(major)
            .arg(minor)
            .arg(patch)
            .toUtf8();
    }

private:
    // Collects data per socket, because a request may arrive in pieces and readyRead fires for
    // each. The request counts only once the blank line ending its headers is in; a request body
    // is not expected.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The cut falls before the final line break, so the last header is stored without its "\r"
        // while the earlier ones keep theirs.
        requests.append(buffer.left(end));
        m_waiting.append(socket);
        if (m_waiting.size() < answerTogether)
            return;
        // Empties the waiting list before answering, so the next batch is counted from zero.
        for (QTcpSocket *waiting : std::exchange(m_waiting, {})) {
            waiting->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes only after the pending bytes are written, matching the "Connection: close"
            // header.
            waiting->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QTcpSocket *> m_waiting;
};

// An updater pointed at the test server, with a spy on each signal the tests count.
struct Updater
{
    // Must stay the first member: the spies below connect to it as they are initialised, in
    // declaration order.
    JVersionUpdater updater;
    QSignalSpy found {&updater, &JVersionUpdater::newVersionFound};
    QSignalSpy notFound {&updater, &JVersionUpdater::newVersionNotFound};
    QSignalSpy error {&updater, &JVersionUpdater::newVersionError};
    QSignalSpy semverChanged {&updater, &JVersionUpdater::newVersionSemverChanged};
    QSignalSpy notesChanged {&updater, &JVersionUpdater::releaseNotesUrlChanged};
    QSignalSpy downloadChanged {&updater, &JVersionUpdater::downloadUrlChanged};

    Updater(const QString &version, const VersionServer &server)
        : updater(version)
    {
        updater.setVersionDocumentUrl(server.url());
    }
    int ends() const { return int(found.count() + notFound.count() + error.count()); }
    // Runs one check and waits for its end signal.
    bool check()
    {
        // Compares with the earlier total rather than with 1, so check() works repeatedly on the
        // same updater.
        const int before = ends();
        updater.checkForNewVersionAsync();
        return QTest::qWaitFor([&] { return ends() > before; }, 10000);
    }
    // Leaves the end-signal spies alone, so found, notFound and error keep counting from
    // construction.
    void clearChangeSpies()
    {
        semverChanged.clear();
        notesChanged.clear();
        downloadChanged.clear();
    }
};

}  // namespace

TEST(JVersionUpdater, AsksForTheVersionDocumentWithTheUserAgent)
{
    VersionServer server;
    server.body = VersionServer::versionBody(4, 2, 0);
    Updater u("4.1.91", server);
    // "?" stands for an answer not yet known, before the first check and again after a failed one.
    EXPECT_EQ(u.updater.newVersionSemver(), "?");
    ASSERT_TRUE(u.check());

    EXPECT_EQ(u.found.count(), 1);
    EXPECT_EQ(u.updater.newVersionSemver(), "4.2.0");
    EXPECT_EQ(u.updater.releaseNotesUrl(), "https://example.org/notes");
    EXPECT_EQ(u.updater.downloadUrl(), "https://example.org/get");
    EXPECT_EQ(u.updater.currentVersionSemver(), "4.1.91");
    ASSERT_EQ(server.requests.size(), 1);
    const QList<QByteArray> lines = server.requests.first().split('\n');
    EXPECT_EQ(lines.first().trimmed(), "GET /vantor.json HTTP/1.1");
    // Splitting at "\n" leaves the "\r" on the line, so the expected text includes it.
    EXPECT_TRUE(lines.contains("User-Agent: RivvelVantor/Rivvel Vantor Software - 4.1.91\r"))
        << server.requests.first().toStdString();
}

TEST(JVersionUpdater, ReleaseIsNewerOnlyWhenItsTripleIsHigher)
{
    struct Case
    {
        const char *current;
        int major, minor, patch;
        bool newer;
    };
    // Major outweighs minor, and minor outweighs patch: 4.2.0 beats 4.1.91 although its patch is
    // lower, while 3.99.99 does not. An equal triple is not newer.
    const Case cases[] = {
        {"4.1.91", 4, 2, 0, true},
        {"4.1.91", 4, 1, 91, false},
        {"4.1.91", 4, 1, 90, false},
        {"4.1.91", 3, 99, 99, false},
        {"4.9.99", 5, 0, 0, true},
        {"4.1.91", 4, 1, 92, true},
    };
    VersionServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 vs %2.%3.%4")
                         .arg(c.current)
                         .arg(c.major)
                         .arg(c.minor)
                         .arg(c.patch)
                         .toStdString());
        server.body = VersionServer::versionBody(c.major, c.minor, c.patch);
        // A fresh updater per case starts the spies at zero.
        Updater u(c.current, server);
        ASSERT_TRUE(u.check());
        EXPECT_EQ(u.found.count(), c.newer ? 1 : 0);
        EXPECT_EQ(u.notFound.count(), c.newer ? 0 : 1);
    }
}

TEST(JVersionUpdater, FailureAfterSuccessResetsTheAnswers)
{
    VersionServer server;
    server.body = VersionServer::versionBody(4, 2, 0);
    Updater u("4.1.91", server);
    ASSERT_TRUE(u.check());
    // Drops the changes from the successful check, so the counts of 1 below belong to the failure
    // alone.
    u.clearChangeSpies();

    server.status = "404 Not Found";
    server.body = "missing";
    ASSERT_TRUE(u.check());
    EXPECT_EQ(u.error.count(), 1);
    for (const QString &value :
        {u.updater.newVersionSemver(), u.updater.releaseNotesUrl(), u.updater.downloadUrl()})
        EXPECT_EQ(value, "?");
    EXPECT_EQ(u.semverChanged.count(), 1);
    EXPECT_EQ(u.notesChanged.count(), 1);
    EXPECT_EQ(u.downloadChanged.count(), 1);
}

TEST(JVersionUpdater, BodyThatIsNotJsonIsAnErrorWithTheParseErrorLogged)
{
    VersionServer server;
    server.body = VersionServer::versionBody(4, 2, 0);
    Updater u("4.1.91", server);
    ASSERT_TRUE(u.check());

    server.body = "<html>maintenance</html>";
    // Installed after the good check, so only messages from the failing one are captured.
    rv::test::MessageCapture capture;
    ASSERT_TRUE(u.check());
    EXPECT_EQ(u.error.count(), 1);
    EXPECT_EQ(u.updater.newVersionSemver(), "?");
    const QStringList logged = capture.messages().filter("Failed to read JSON data for new version check: ");
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().endsWith(" \ndata: <html>maintenance</html>"));
}

TEST(JVersionUpdater, MembersOfTheWrongTypeReadAsZeroOrEmpty)
{
    VersionServer server;
    // The string "5" and the fraction 2.5 both read as 0 and 7 is kept, giving 0.0.7, which is
    // lower than 4.1.91 and so ends in notFound. The numeric download address and the absent notes
    // address both become empty, not "?".
    server.body = R"({"major_version": "5", "minor_version": 2.5, "patch_version": 7, "download_url": 3})";
    Updater u("4.1.91", server);
    ASSERT_TRUE(u.check());
    EXPECT_EQ(u.updater.newVersionSemver(), "0.0.7");
    EXPECT_EQ(u.updater.releaseNotesUrl(), "");
    EXPECT_EQ(u.updater.downloadUrl(), "");
    EXPECT_EQ(u.notFound.count(), 1);
}

TEST(JVersionUpdater, SameAnswerAgainEmitsOnlyTheEndSignal)
{
    VersionServer server;
    server.body = VersionServer::versionBody(4, 2, 0);
    Updater u("4.1.91", server);
    ASSERT_TRUE(u.check());
    u.clearChangeSpies();
    ASSERT_TRUE(u.check());
    EXPECT_EQ(u.found.count(), 2);
    EXPECT_EQ(u.semverChanged.count() + u.notesChanged.count() + u.downloadChanged.count(), 0);
}

TEST(JVersionUpdater, TwoQuickChecksEachEndWithTheirOwnSignal)
{
    VersionServer server;
    server.body = VersionServer::versionBody(4, 2, 0);
    // Neither request is answered until both have arrived, so the two checks are certain to
    // overlap. If the second cancelled or waited for the first, two end signals would never come.
    server.answerTogether = 2;
    Updater u("4.1.91", server);
    u.updater.checkForNewVersionAsync();
    u.updater.checkForNewVersionAsync();
    EXPECT_TRUE(QTest::qWaitFor([&] { return u.ends() == 2; }, 10000));
    EXPECT_EQ(u.found.count(), 2);
    EXPECT_EQ(server.requests.size(), 2);

    // Without this the single request below would be held until check() timed out.
    server.answerTogether = 1;
    ASSERT_TRUE(u.check()) << "a later check gets a manager of its own";
    EXPECT_EQ(u.found.count(), 3);
}

TEST(JVersionUpdater, GivenManagerIsKeptForEveryCheck)
{
    VersionServer server;
    server.body = VersionServer::versionBody(4, 1, 0);
    auto *manager = new QNetworkAccessManager;
    // Becomes null when the manager is destroyed, which makes its lifetime visible without
    // touching a dangling pointer.
    QPointer<QNetworkAccessManager> kept(manager);
    {
        JVersionUpdater updater("4.1.91", manager);
        updater.setVersionDocumentUrl(server.url());
        QSignalSpy notFound(&updater, &JVersionUpdater::newVersionNotFound);
        for (int i = 1; i <= 2; ++i) {
            updater.checkForNewVersionAsync();
            ASSERT_TRUE(QTest::qWaitFor([&] { return notFound.count() == i; }, 10000));
            // Lets the event loop run once more, so a deletion posted at the end of the check
            // would take effect before the test looks.
            QTest::qWait(0);
            EXPECT_FALSE(kept.isNull());
        }
    }
    EXPECT_TRUE(kept.isNull()) << "the updater owns the manager it was given";
}

// Inspects the address only; no request is sent.
TEST(JVersionUpdater, DefaultAddressIsTheHttpsVersionDocument)
{
    const QUrl url = JVersionUpdater::defaultVersionDocumentUrl();
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_EQ(url.path(), "/vantor.json");
}
