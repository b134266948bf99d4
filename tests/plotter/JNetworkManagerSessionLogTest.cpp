#include <QFile>
#include <QRegularExpression>

#include "UploadFixture.h"
#include "app/SessionLogger.h"
#include "plotter/PeerText.h"

using rv::plotter::JNetworkManager;
using rv::plotter::peerTextForLog;
using Fault = rv::plottersim::XModemReceiver::Fault;

namespace {

// The session log's lines without their time stamps.
QStringList logMessages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList messages;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        messages.append(line.mid(line.indexOf(QStringLiteral("] [")) + 2));
    return messages;
}

QStringList containing(const QStringList &lines, const QString &fragment)
{
    return lines.filter(fragment);
}

}  // namespace

// The test's session log: every Qt message of the process, as the program's.
class JNetworkManagerSessionLog : public UploadFixture
{
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        rv::app::installSessionLogHandlers(&logger);
    }

    QStringList messages() const { return logMessages(logPath); }

    const QString logPath = supportDir.path() + QStringLiteral("/session-log.txt");
    rv::app::SessionLogger logger {logPath};
};

// The serial line cut under a running transfer: the port fails its reads in
// a loop until the adapter's device node goes. The log (and so the support
// bundle) holds each distinct error once and its repeats as a count.
TEST_F(JNetworkManagerSessionLog, ALineCutUnderATransferLogsEachErrorOnceWithItsRepeatCount)
{
    receiver.setFault(Fault::SilentAt, 3);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("e.gcode"), 8000)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.blocksSeen() >= 3; }, 30000));

    pty.cut(150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 15000));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isUsbLinkOpen(); }, 15000));
    // The burst's count is written after a quiet second, later on a loaded machine.
    const auto serialErrorsLogged = [&] {
        return containing(messages(), QStringLiteral("Serial port error occurred:"));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !containing(serialErrorsLogged(), QStringLiteral("more times)")).isEmpty(); }, 15000))
        << "the repeats are counted";

    const QStringList lines = messages();
    const QStringList serialErrors = serialErrorsLogged();
    const QStringList serial303 = containing(lines, QStringLiteral("connection error RV-303"));
    ASSERT_FALSE(serialErrors.isEmpty());
    const QRegularExpression count(QStringLiteral(" \\(repeated (\\d+) more times\\)$"));
    for (const QStringList &group : {serialErrors, serial303}) {
        QStringList plain;
        for (const QString &line : group) {
            const QRegularExpressionMatch match = count.match(line);
            if (match.hasMatch())
                EXPECT_GT(match.captured(1).toInt(), 0) << line.toStdString();
            else
                plain.append(line);
        }
        for (const QString &line : plain)
            EXPECT_EQ(plain.count(line), 1) << "logged again: " << line.toStdString();
    }
    EXPECT_LE(serialErrors.size(), 4) << serialErrors.join('\n').toStdString();
    EXPECT_LE(serial303.size(), 2) << serial303.join('\n').toStdString();
    EXPECT_LE(manager.connectionDiagnosticsText().count(QStringLiteral("RV-303")), 1);
}

// A controller that answers with bytes that are not text, or with a line
// break inside its answer, neither writes raw bytes into the log nor starts
// a log line of its own.
TEST_F(JNetworkManagerSessionLog, ControllerBytesReachTheLogEscapedAndBounded)
{
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);
    const QByteArray junk = "[MSG:ERR: 5 \x01\x02<html>\x1b[2J\r[2026-01-01] [WARNING] forged \xff\xfe";
    sim.send(junk + QByteArray(2000, 'x') + "\n");
    ASSERT_TRUE(occurred.wait(5000));
    EXPECT_EQ(occurred.at(0).at(0).toInt(), 1005);

    const QStringList lines = messages();
    const QStringList reported = containing(lines, QStringLiteral("connection error RV-1005"));
    ASSERT_EQ(reported.size(), 1) << lines.join('\n').toStdString();
    // The line was read as UTF-8 on its way: its two stray bytes are the
    // replacement character by then, escaped all the same.
    EXPECT_TRUE(reported.first().contains(
        QStringLiteral("\\x01\\x02<html>\\x1B[2J\\x0D[2026-01-01] [WARNING] forged \\xEF\\xBF\\xBD")))
        << reported.first().toStdString();
    EXPECT_TRUE(reported.first().endsWith(QStringLiteral(" more bytes)"))) << "cut after a bound";
    EXPECT_LT(reported.first().size(), 800);
    EXPECT_TRUE(containing(lines, QStringLiteral("forged")).size() == 1) << "no line of its own";
    QFile raw(logPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    for (const char c : {'\x01', '\x02', '\x1b', '\r', '\xff'})
        EXPECT_FALSE(bytes.contains(c)) << int(uchar(c));
}

TEST(PeerTextForLog, EscapesWhatIsNotPrintableTextAndCutsAfterTheBound)
{
    struct Case
    {
        QByteArray bytes;
        qsizetype maxBytes;
        QString logged;
    };
    const Case cases[] = {
        {"ok", 500, QStringLiteral("ok")},
        {"a\nb\r\tc", 500, QStringLiteral("a\\x0Ab\\x0D\\x09c")},
        {"\xff\xfe<html>", 500, QStringLiteral("\\xFF\\xFE<html>")},
        {"\xe2\x9c\x93job.gcode", 500, QStringLiteral("\u2713job.gcode")},
        {"cut \xe2\x9c", 500, QStringLiteral("cut \\xE2\\x9C")},
        {"line\xe2\x80\xa8sep \xe2\x80\xae", 500, QStringLiteral("line\\xE2\\x80\\xA8sep \\xE2\\x80\\xAE")},
        {"0123456789", 4, QStringLiteral("0123\u2026 (6 more bytes)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(peerTextForLog(c.bytes, c.maxBytes), c.logged);
    }
    EXPECT_EQ(peerTextForLog(QStringLiteral("two\nlines")), QStringLiteral("two\\x0Alines"));
}
