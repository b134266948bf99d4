/*
 * Writes session logs into a temporary folder and compares them with what still arrives on the
 * console. Two captures work at different levels: one swaps the buffers of std::cout and
 * std::cerr, the other redirects file descriptor 2, so a test can tell which way an echo went.
 * Captures are declared before the logger, so the logger hooks into them and lets go of them
 * first. Several tests end the logger in an inner block and read the results only afterwards.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "app/SessionLogHeader.h"
#include "app/SessionLogger.h"
#include "app/SupportBundle.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::SessionLogger;

// Sends the process's C standard error (file descriptor 2) into a file while alive.
class StderrCapture
{
public:
    explicit StderrCapture(const QString &path)
        : m_path(path)
    {
        // Text already buffered belongs to the old target and has to leave before the descriptor
        // is switched.
        std::fflush(stderr);
        // Keeps a second descriptor on the original target, which restore() later puts back in
        // place.
        m_saved = ::dup(2);
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }

    // Ends the capture before reading, so output written after this call goes to the original
    // target and is missing from the result.
    QString text()
    {
        restore();
        return QString::fromLocal8Bit(rv::test::readFileBytes(m_path));
    }

private:
    void restore()
    {
        // A negative value means the descriptor is already back. This lets the destructor run
        // after text() without closing anything twice.
        if (m_saved < 0)
            return;
        // Whatever is still buffered must land in the capture file, so it is flushed before the
        // switch.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_path;
    int m_saved = -1;
};

// The console buffers behind std::cout and std::cerr while a test runs.
class ConsoleCapture
{
public:
    // Passing a buffer to rdbuf() installs it and returns the old one, so each initializer both
    // redirects a stream and remembers where it went before.
    ConsoleCapture()
        : m_savedOut(std::cout.rdbuf(m_out.rdbuf()))
        , m_savedErr(std::cerr.rdbuf(m_err.rdbuf()))
    { }
    ~ConsoleCapture()
    {
        // Has to happen before the members are destroyed, or the global streams would keep
        // pointers to dead buffers.
        std::cout.rdbuf(m_savedOut);
        std::cerr.rdbuf(m_savedErr);
    }
    std::string out() const { return m_out.str(); }
    std::string err() const { return m_err.str(); }

private:
    // Declared ahead of the saved pointers, because members are initialized in this order and the
    // initializers already use these buffers.
    std::ostringstream m_out;
    std::ostringstream m_err;
    // Not owned; kept only to be handed back to the streams.
    std::streambuf *m_savedOut;
    std::streambuf *m_savedErr;
};

const QString kLinePrefix = QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] )");

class SessionLoggerTest : public ::testing::Test
{
protected:
    void TearDown() override { qInstallMessageHandler(nullptr); }

    // Only builds the name; no file is created.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QStringList logLines(const QString &file) const
    {
        // A logged empty message would still show up here, since its line carries a time and a
        // level. Only truly blank lines are dropped.
        return QString::fromUtf8(rv::test::readFileBytes(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Checks "[time] [LEVEL] message" and returns "[LEVEL] message".
    static QString withoutTime(const QString &line)
    {
        // A mismatch is reported but does not stop the test, and the text is cut at the same place
        // regardless.
        EXPECT_TRUE(QRegularExpression(kLinePrefix).match(line).hasMatch()) << line.toStdString();
        // The prefix has 26 characters: a bracket, 10 for the date, a space, 12 for the time with
        // milliseconds, a bracket and a space.
        return line.mid(26);
    }

    // Each test gets its own fixture object and so its own folder, which lets them all use the
    // same file names.
    QTemporaryDir m_dir;
};

TEST_F(SessionLoggerTest, StandardStreamLinesAreLoggedAndPassedOnUnchanged)
{
    ConsoleCapture console;
    const QString logPath = path("session-log.txt");
    {
        SessionLogger logger(logPath);
        rv::app::installSessionLogHandlers(&logger);
        // The flush ends a log line just as a newline does, so this one console line becomes two
        // entries, the second starting with a space.
        std::cout << "first part" << std::flush << " and more\n";
        std::cout << "\n";  // an empty line is passed on but not logged
        std::cerr << "a problem" << std::endl;
        // Two UTF-8 bytes for one character: the console must get them unchanged, and the log must
        // decode them to a single ä.
        std::cout << "\xc3\xa4 done" << std::endl;
    }
    // The console sees the flushed parts joined again and keeps the blank line that the log leaves
    // out.
    EXPECT_EQ(console.out(), "first part and more\n\n\xc3\xa4 done\n");
    EXPECT_EQ(console.err(), "a problem\n");
    QStringList lines;
    for (const QString &line : logLines(logPath))
        lines.append(withoutTime(line));
    EXPECT_EQ(lines,
        QStringList({QStringLiteral("[INFO] first part"), QStringLiteral("[INFO]  and more"),
            QStringLiteral("[STDERR] a problem"), QStringLiteral("[INFO] \u00e4 done")}));
    // The destructor put the console buffers back.
    std::cout << "after\n";
    EXPECT_EQ(console.out(), "first part and more\n\n\xc3\xa4 done\nafter\n");
}

TEST_F(SessionLoggerTest, PartialLinesOfDifferentThreadsDoNotMix)
{
    ConsoleCapture console;
    const QString logPath = path("session-log.txt");
    {
        SessionLogger logger(logPath);
        rv::app::installSessionLogHandlers(&logger);
        // No newline or flush, so this text is still pending when the worker writes.
        std::cout << "main ";
        // Joining at once fixes the order: the worker's line is complete before the main thread
        // goes on. With one shared line buffer the log would read "main worker line".
        std::thread([] { std::cout << "worker line\n"; }).join();
        std::cout << "line\n";
    }
    const QStringList lines = logLines(logPath);
    ASSERT_EQ(lines.size(), 2);
    // Entries follow the order in which lines were completed, not begun, so the worker comes
    // first.
    EXPECT_EQ(withoutTime(lines[0]), QStringLiteral("[INFO] worker line"));
    EXPECT_EQ(withoutTime(lines[1]), QStringLiteral("[INFO] main line"));
}

TEST_F(SessionLoggerTest, QtMessagesAreLoggedRedactedAndEchoedToStandardErrorOnly)
{
    ConsoleCapture console;
    const QString logPath = path("session-log.txt");
    StderrCapture echo(path("stderr.txt"));
    {
        SessionLogger logger(logPath);
        rv::app::installSessionLogHandlers(&logger);
        // The value after the equals sign must be replaced in both outputs, the log and the echo.
        qWarning("joined $STA/SSID=HomeNet");
        qInfo("info");
    }
    const QString echoed = echo.text();
    // An echo sent through std::cerr would show up in this capture, and the logger would take it
    // for a new [STDERR] line.
    EXPECT_TRUE(console.err().empty()) << "the echo must not pass through the tee";
    const QStringList lines = logLines(logPath);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(withoutTime(lines[0]), QStringLiteral("[WARNING] joined $STA/SSID=<redacted>"));
    EXPECT_EQ(withoutTime(lines[1]), QStringLiteral("[INFO] info"));
    const QStringList echoLines = echoed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(echoLines.size(), 2);
    EXPECT_EQ(withoutTime(echoLines[0]), QStringLiteral("[WARNING] joined $STA/SSID=<redacted>"));
}

TEST_F(SessionLoggerTest, EveryMessageTypeHasItsLevel)
{
    const QString logPath = path("session-log.txt");
    StderrCapture echo(path("stderr.txt"));
    SessionLogger logger(logPath);
    // Even without a logger argument the message handler is installed. It finds the live logger by
    // itself, which is why the lines below reach its file.
    rv::app::installSessionLogHandlers(nullptr);
    // Called directly: Qt itself would abort after a fatal message.
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    // The last entry is no named QtMsgType and checks the fallback text.
    const std::pair<QtMsgType, const char *> cases[] = {
        {QtDebugMsg, "DEBUG"},
        {QtInfoMsg, "INFO"},
        {QtWarningMsg, "WARNING"},
        {QtCriticalMsg, "CRITICAL"},
        {QtFatalMsg, "FATAL"},
        {static_cast<QtMsgType>(42), "UNKNOWN"},
    };
    for (const auto &[type, level] : cases)
        handler(type, QMessageLogContext(), QStringLiteral("m"));
    // The logger is still alive here, so the lines must have reached the file without waiting for
    // its destructor.
    const QStringList lines = logLines(logPath);
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(withoutTime(lines[i]), QStringLiteral("[%1] m").arg(QLatin1String(cases[i].second)));
}

TEST_F(SessionLoggerTest, MessagesBeforeAndAfterTheLoggerReachStandardErrorOnly)
{
    const QString logPath = path("session-log.txt");
    StderrCapture echo(path("stderr.txt"));
    // Installed once, before a logger exists. The handler has to look for the current logger at
    // each message, since one comes and goes between the three warnings.
    rv::app::installSessionLogHandlers(nullptr);
    qWarning("before");
    {
        SessionLogger logger(logPath);
        qWarning("during");
    }
    qWarning("after");
    const QStringList echoed = echo.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // All three warnings are echoed, while the log below holds only the one sent during the
    // logger's life.
    ASSERT_EQ(echoed.size(), 3);
    EXPECT_EQ(withoutTime(echoed[0]), QStringLiteral("[WARNING] before"));
    EXPECT_EQ(withoutTime(echoed[2]), QStringLiteral("[WARNING] after"));
    const QStringList lines = logLines(logPath);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(withoutTime(lines[0]), QStringLiteral("[WARNING] during"));
}

TEST_F(SessionLoggerTest, HeaderAndEnvironmentBlocks)
{
    const QString logPath = path("session-log.txt");
    {
        SessionLogger logger(logPath);
        rv::app::writeSessionLogHeader(&logger, QStringLiteral("Rivvel Vantor Software - 4.1.91"));
        // The last argument contains a path under a home folder, which has to come out shortened
        // to ~/m.
        rv::app::writeSessionLogEnvironment(&logger, QStringLiteral("llvmpipe"), QStringLiteral("1280x800@1"),
            QStringLiteral("6.4.2"), QStringLiteral("Machine /home/jane/m"));
    }
    const QString rule(47, QChar(0x2550));
    const QStringList lines = logLines(logPath);
    // Seven lines from the header and five from the environment block. They carry no time prefix,
    // so they are compared as they are.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], QStringLiteral("  Rivvel Vantor - Session Log"));
    EXPECT_EQ(lines[2], QStringLiteral("  Version: Rivvel Vantor Software - 4.1.91"));
    EXPECT_EQ(lines[3],
        QStringLiteral("  OS: %1 (%2)")
            .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture()));
    EXPECT_EQ(lines[4], QStringLiteral("  Hardware: %1").arg(rv::app::hardwareModelName()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^  Started: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)"))
                    .match(lines[5])
                    .hasMatch())
        << lines[5].toStdString();
    EXPECT_EQ(lines[6], rule);
    EXPECT_EQ(lines.mid(7),
        QStringList({QStringLiteral("  GPU: llvmpipe"), QStringLiteral("  Display: 1280x800@1"),
            QStringLiteral("  Qt: 6.4.2"), QStringLiteral("  Machine: Machine ~/m"), rule}));
}

TEST_F(SessionLoggerTest, HardwareModelIsTheTrimmedDmiProductName)
{
    QFile dmi(QStringLiteral("/sys/class/dmi/id/product_name"));
    // Which branch runs depends on the machine: the file may be missing or hold only white space,
    // and then the fallback name is expected. readAll() has consumed the open file, so the other
    // branch reads it again by name.
    if (!dmi.open(QIODevice::ReadOnly) || dmi.readAll().trimmed().isEmpty())
        EXPECT_EQ(rv::app::hardwareModelName(), QStringLiteral("Unknown Mac"));
    else
        EXPECT_EQ(rv::app::hardwareModelName(),
            QString::fromLatin1(rv::test::readFileBytes(dmi.fileName()).trimmed()));
}

TEST_F(SessionLoggerTest, CopyLogToCopiesAndKeepsLogging)
{
    const QString logPath = path("session-log.txt");
    StderrCapture echo(path("stderr.txt"));
    SessionLogger logger(logPath);
    rv::app::installSessionLogHandlers(&logger);
    // writeLine() adds only the newline, no time or level, so the file can be compared byte for
    // byte.
    logger.writeLine(QStringLiteral("one"));
    const QString copy = path("copy.txt");
    rv::test::writeFileBytes(copy, "an older copy that is replaced\n");
    // The target is given as URL text here and as a plain path further down; both forms are
    // accepted.
    EXPECT_TRUE(logger.copyLogTo(QUrl::fromLocalFile(copy).toString()));
    EXPECT_EQ(rv::test::readFileBytes(copy), QByteArray("one\n"));
    logger.writeLine(QStringLiteral("two"));
    EXPECT_EQ(rv::test::readFileBytes(logPath), QByteArray("one\ntwo\n"));

    // Copying the log onto itself loses nothing.
    EXPECT_TRUE(logger.copyLogTo(logPath));
    // A copy that first removed its target would have deleted the log. This line landing behind
    // the other two shows that the file survived and is still being written.
    logger.writeLine(QStringLiteral("three"));
    EXPECT_EQ(rv::test::readFileBytes(logPath), QByteArray("one\ntwo\nthree\n"));

    const QString unreachable = path("missing/folder/copy.txt");
    // The folders of the target are not created. The failure is returned and also logged as a
    // warning, which makes the fourth line.
    EXPECT_FALSE(logger.copyLogTo(unreachable));
    const QStringList lines = logLines(logPath);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(withoutTime(lines[3]),
        QStringLiteral("[WARNING] Failed to save log copy to \"%1\"").arg(unreachable));
    EXPECT_FALSE(logger.copyLogTo(QString()));
}

TEST_F(SessionLoggerTest, EmptyPathGivesALoggerWithoutFile)
{
    StderrCapture echo(path("stderr.txt"));
    SessionLogger logger {QString()};
    rv::app::installSessionLogHandlers(&logger);
    logger.writeLine(QStringLiteral("dropped"));
    EXPECT_EQ(logger.logFilePath(), QString());
    // With no log there is nothing to copy, so the call fails and leaves no empty target behind.
    EXPECT_FALSE(logger.copyLogTo(path("copy.txt")));
    EXPECT_FALSE(QFile::exists(path("copy.txt")));
    // Neither the dropped line nor the refused copy is reported, unlike a failed copy of an
    // existing log.
    EXPECT_EQ(echo.text(), QString());
    EXPECT_EQ(logger.property("logFilePath").toString(), QString());
}

TEST_F(SessionLoggerTest, DefaultLogLivesInTheApplicationDataFolder)
{
    SessionLogger logger;
    EXPECT_EQ(logger.logFilePath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/session-log.txt"));
    logger.writeLine(QStringLiteral("hello"));
    // The folder outlives the test, so this exact match holds only if the logger does not append
    // to text from an earlier run.
    EXPECT_EQ(rv::test::readFileBytes(logger.logFilePath()), QByteArray("hello\n"));
    // The suggested place for saving is the support bundle's folder, not the one the log lives in.
    EXPECT_EQ(logger.defaultSavePath(), rv::app::supportBundleFolder());
}

}  // namespace
