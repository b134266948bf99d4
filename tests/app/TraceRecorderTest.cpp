/*
 * Records events with a TraceRecorder and checks both places they end up: the file, read back line
 * by line, and the recent events held in memory, read as text. Times differ from run to run, so
 * they are taken from the written lines and put into the expected text. Several tests read the
 * file while the recorder is still alive, so an event has to be on disk once record() returns.
 * Where only the memory or the current pointer matters, the recorder gets an empty path and no
 * file is read.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/TraceRecorder.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::TraceCategory;
using rv::app::TraceRecorder;

// Skipping empty parts drops the piece after the last newline, so the size is the number of lines
// written.
QStringList fileLines(const QString &path)
{
    return QString::fromUtf8(rv::test::readFileBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes 5321 from a line that begins {"t":5321, and so also checks that the time comes first. The
// anchor line has no time; a line like that fails the expectation and gives 0.
qint64 timeOfLine(const QString &line)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^\\{\"t\":(\\d+),")).match(line);
    EXPECT_TRUE(match.hasMatch()) << line.toStdString();
    return match.captured(1).toLongLong();
}

TEST(TraceRecorder, WritesAnchorThenOneCompactLinePerEvent)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the recorder has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/trace.jsonl"));
    {
        TraceRecorder recorder(path);
        recorder.record(TraceCategory::App, "startup");
        // The fields are given as "to", then "from", yet expected as "from", then "to": they are
        // written in key order, not in the order passed.
        recorder.record(TraceCategory::Transport, "machineStat",
            {{QStringLiteral("to"), QStringLiteral("Run")},
                {QStringLiteral("from"), QStringLiteral("Idle")}});
        recorder.record(TraceCategory::Job, "plotStarted",
            {{QStringLiteral("fileId"), QStringLiteral("0123456789ab")}, {QStringLiteral("serialOpen"), true},
                {QStringLiteral("bytes"), 12}});
        // A value with no category name is still recorded, under "Unknown".
        recorder.record(static_cast<TraceCategory>(9), "odd");
    }
    const QStringList lines = fileLines(path);
    // One anchor line and four events.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral(R"(^\{"anchor":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","supportInfoVersion":1\}$)"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    // An event without fields has no "f" key at all, not an empty one.
    EXPECT_EQ(lines[1], QStringLiteral(R"({"t":%1,"cat":"App","ev":"startup"})").arg(timeOfLine(lines[1])));
    EXPECT_EQ(lines[2],
        QStringLiteral(R"({"t":%1,"cat":"Transport","ev":"machineStat","f":{"from":"Idle","to":"Run"}})")
            .arg(timeOfLine(lines[2])));
    EXPECT_EQ(lines[3],
        QStringLiteral(
            R"({"t":%1,"cat":"Job","ev":"plotStarted","f":{"bytes":12,"fileId":"0123456789ab","serialOpen":true}})")
            .arg(timeOfLine(lines[3])));
    EXPECT_EQ(lines[4], QStringLiteral(R"({"t":%1,"cat":"Unknown","ev":"odd"})").arg(timeOfLine(lines[4])));
    // Times never decrease along the file.
    EXPECT_LE(timeOfLine(lines[1]), timeOfLine(lines[2]));
    EXPECT_LE(timeOfLine(lines[3]), timeOfLine(lines[4]));
}

TEST(TraceRecorder, RecentEventsTextAlignsTimeAndCategory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    // The file serves here only to learn the two times that the text from memory has to show.
    TraceRecorder recorder(path);
    recorder.record(TraceCategory::Transport, "machineStat",
        {{QStringLiteral("from"), QStringLiteral("Idle")}, {QStringLiteral("to"), QStringLiteral("Run")}});
    recorder.record(static_cast<TraceCategory>(9), "odd");
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3);
    const QString t1 = QString::number(timeOfLine(lines[1]));
    const QString t2 = QString::number(timeOfLine(lines[2]));
    // An event at 5321 ms reads "    5321ms  Transport   machineStat  from=Idle  to=Run".
    const QString expected = QString(8 - t1.size(), QLatin1Char(' ')) + t1
        + QStringLiteral("ms  Transport   machineStat  from=Idle  to=Run\n")
        + QString(8 - t2.size(), QLatin1Char(' ')) + t2 + QStringLiteral("ms  Unknown     odd");
    // The time is padded on the left to 8 characters and the category on the right to 12:
    // "Transport" gets 3 spaces and "Unknown" 5. There is no newline after the last event.
    EXPECT_EQ(recorder.recentEventsText(200), expected);
    // section() from index 1 is everything after the first newline, so asking for one event gives
    // the newest.
    EXPECT_EQ(recorder.recentEventsText(1), expected.section(QLatin1Char('\n'), 1));
    EXPECT_EQ(recorder.recentEventsText(0), QString());
    EXPECT_EQ(recorder.recentEventsText(-3), QString());
}

TEST(TraceRecorder, RingKeepsTheLast200Events)
{
    // With parentheses around QString() this would declare a function, hence the braces.
    TraceRecorder recorder {QString()};
    // One event more than the ring holds, so e1 has to drop out and e2 becomes the oldest. Each
    // name is a temporary that is gone after the call, so the ring needs its own copy of the text.
    for (int i = 1; i <= 201; ++i)
        recorder.record(TraceCategory::Upload, QStringLiteral("e%1").arg(i).toLatin1().constData());
    const QStringList lines = recorder.recentEventsText(200).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines.first().endsWith(QLatin1String("Upload      e2")));
    EXPECT_TRUE(lines.last().endsWith(QLatin1String("Upload      e201")));
    // Asking for more than is held gives all 200 events, which have 199 newlines between them.
    EXPECT_EQ(recorder.recentEventsText(1000).count(QLatin1Char('\n')), 199);
}

TEST(TraceRecorder, UnopenableFileLeavesTheRingWorking)
{
    QTemporaryDir dir;
    // A folder where the file should be: the open fails silently.
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    ASSERT_TRUE(QDir().mkpath(path));
    TraceRecorder recorder(path);
    recorder.record(TraceCategory::App, "startup");
    EXPECT_TRUE(recorder.recentEventsText(5).endsWith(QLatin1String("App         startup")));
}

TEST(TraceRecorder, DestructorClearsOnlyItsOwnCurrentPointer)
{
    auto older = std::make_unique<TraceRecorder>(QString());
    TraceRecorder::setCurrent(older.get());
    {
        TraceRecorder newer {QString()};
        TraceRecorder::setCurrent(&newer);
        // The older recorder is destroyed while the newer one is current, so its destructor has to
        // compare the pointer with itself before clearing it.
        older.reset();
        EXPECT_EQ(TraceRecorder::current(), &newer);
    }
    // The newer recorder was current when its scope ended, so this time the pointer is cleared and
    // does not dangle.
    EXPECT_EQ(TraceRecorder::current(), nullptr);
}

TEST(TraceRecorder, CloseStopsFileWritesButNotTheRing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    TraceRecorder recorder(path);
    recorder.record(TraceCategory::App, "startup");
    recorder.close();
    recorder.record(TraceCategory::Transport, "wsConnected");
    // The anchor and "startup"; the event recorded after close() adds no third line.
    EXPECT_EQ(fileLines(path).size(), 2);
    // One newline means two events, so the one recorded after close() is in memory.
    EXPECT_EQ(recorder.recentEventsText(10).count(QLatin1Char('\n')), 1);
}

}  // namespace
