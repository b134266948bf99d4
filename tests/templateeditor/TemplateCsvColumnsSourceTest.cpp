/*
 * Drives a TemplateCsvColumnsSource through loading, caching, failure, file changes and
 * destruction, for the most part with scripted read functions in place of the text engine. setPath
 * and refresh look at the file at once and either settle the snapshot or leave it Loading with a
 * job queued in the process-wide TextEngineExecutor. The read happens later, when
 * runExecutorUntilIdle or the event loop turns that executor, so the tests check the snapshot,
 * pendingJobs and readCount between the two steps. Tests of the probe document, of the real
 * engine's verdicts and of the merge tokens close the set.
 */
#include "templateeditor/TemplateCsvColumnsSource.h"

#include "ExecutorTurns.h"

#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"
#include "text/TextPreflight.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using rv::templateeditor::CsvColumn;
using rv::templateeditor::CsvColumnsState;
using rv::templateeditor::TemplateCsvColumnsSource;
using rv::templateeditor::toLowerAscii;

namespace {

using Read = TemplateCsvColumnsSource::Read;

// The read function made by installCountingRead captures this fixture and writes to changedFlags_
// and failNext_. That holds because the sources using it are locals of the test bodies, which end
// before the fixture does.
class CsvColumnsSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        // The executor is one object for the whole process, so a job left by another test would
        // distort the pendingJobs counts.
        rv::text::TextEngineExecutor::instance().reset();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its folder.
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { rv::text::TextEngineExecutor::instance().reset(); }

    QString path(const QString &name) const { return dir_.filePath(name); }

    static void write(const QString &file, const QByteArray &bytes)
    {
        // The file is closed when out leaves scope, so the bytes are on disk before the caller
        // refreshes. The ASSERT macros return from this helper alone; the calling test carries on
        // after a failed write.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    static int pendingJobs() { return rv::text::TextEngineExecutor::instance().pendingJobCount(); }

    // Needed where a file notice has to arrive through the event loop at a time the test can't
    // know. It gives up after five seconds and asks the condition once more at the end, so a
    // change made in the last turn still counts. The condition may run many times and must have no
    // side effects.
    static bool waitFor(const std::function<bool()> &condition)
    {
        const QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // A read function that names the columns of the first line, counting its
    // calls and what it was told.
    void installCountingRead(TemplateCsvColumnsSource &source)
    {
        source.setReadFunction([this](const std::string &file, bool contentChanged) {
            // Recorded before anything can fail, so changedFlags_ also has an entry for a read
            // that ends in an error.
            changedFlags_.push_back(contentChanged);
            QFile in(QString::fromStdString(file));
            // This return comes before failNext_ is looked at, so an armed failure stays armed
            // until a read can open the file.
            if (!in.open(QIODevice::ReadOnly))
                return Read {false, "gone", {}, {}};
            // Trimming takes off the line end, which would otherwise become part of the last
            // column's name.
            const QByteArray firstLine = in.readLine().trimmed();
            if (failNext_) {
                // Disarmed at once, so exactly one read fails and a retry of the same content can
                // succeed.
                failNext_ = false;
                return Read {false, "engine said no", {}, {}};
            }
            Read read {true, {}, {}, {}};
            for (const QByteArray &name : firstLine.split(',')) {
                read.columns.push_back(name.toStdString());
                // One probe goes with each column, in the same order. Its length is that of the
                // name in double braces, so Name gives 4 + 4 = 8, and its key is the name in lower
                // case.
                read.probes.push_back({1, 0, 0, static_cast<std::uint64_t>(name.size()) + 4, 0,
                    toLowerAscii(name.toStdString())});
            }
            return read;
        });
    }

    static std::vector<QString> names(const CsvColumnsState &state)
    {
        std::vector<QString> result;
        for (const CsvColumn &column : state.columns)
            result.push_back(column.name);
        return result;
    }

    QTemporaryDir dir_;
    std::vector<bool> changedFlags_;
    bool failNext_ = false;
};

// The counter behind the keys is shared by all sources, so 0 and 1 come out only in a process
// where no source was built before. Keep this test ahead of the others that build one.
TEST_F(CsvColumnsSourceTest, JobKeysCountFromZeroPerProcess)
{
    TemplateCsvColumnsSource first;
    TemplateCsvColumnsSource second;
    EXPECT_EQ(first.jobKey(), "TemplateCsvColumnsSource:0");
    EXPECT_EQ(second.jobKey(), "TemplateCsvColumnsSource:1");
}

TEST_F(CsvColumnsSourceTest, WalksThroughNoneErrorReadyAndLoading)
{
    TemplateCsvColumnsSource source;
    installCountingRead(source);
    QSignalSpy changed(&source, &TemplateCsvColumnsSource::changed);

    // A new source already has no path, so setting an empty one changes nothing and sends no
    // signal.
    source.setPath({});
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::None);
    EXPECT_EQ(changed.count(), 0);

    // A folder exists but is no file, and it is reported in the same words as a missing one.
    source.setPath(dir_.path());
    EXPECT_EQ(
        source.snapshot(), (CsvColumnsState {CsvColumnsState::Error, dir_.path(), {}, {}, "file not found"}));
    EXPECT_EQ(changed.count(), 1);

    const QString empty = path("empty.csv");
    write(empty, {});
    source.setPath(empty);
    // A file without bytes needs no engine: it is Ready at once with no columns, yet still has a
    // fingerprint.
    EXPECT_EQ(source.snapshot(), (CsvColumnsState {CsvColumnsState::Ready, empty, "811c9dc5", {}, {}}));
    EXPECT_EQ(pendingJobs(), 0);

    const QString people = path("people.csv");
    write(people, "Name,City\nAnn,Oslo\n");
    // Cleared so that the count of 2 further down covers this file alone: one signal for Loading
    // and one for Ready.
    changed.clear();
    source.setPath(people);
    const CsvColumnsState loading = source.snapshot();
    EXPECT_EQ(loading.status, CsvColumnsState::Loading);
    // The fingerprint is taken when the path is set, before the read, and the Ready state has to
    // carry the same one.
    EXPECT_EQ(loading.fingerprint.size(), 8);
    EXPECT_EQ(pendingJobs(), 1);
    EXPECT_EQ(source.readCount(), 0);  // the read runs only as a job

    runExecutorUntilIdle();
    const CsvColumnsState ready = source.snapshot();
    EXPECT_EQ(ready.status, CsvColumnsState::Ready);
    EXPECT_EQ(ready.fingerprint, loading.fingerprint);
    EXPECT_EQ(names(ready), (std::vector<QString> {"Name", "City"}));
    EXPECT_EQ(source.readCount(), 1);
    EXPECT_EQ(changedFlags_, std::vector<bool> {true});
    EXPECT_EQ(changed.count(), 2);

    // The same path again looks, finds nothing new and stays quiet.
    source.setPath(people);
    EXPECT_EQ(pendingJobs(), 0);
    EXPECT_EQ(changed.count(), 2);

    source.setPath({});
    // Clearing the path drops the columns and the fingerprint too, back to a default state.
    EXPECT_EQ(source.snapshot(), CsvColumnsState {});
}

TEST_F(CsvColumnsSourceTest, RecentContentComesFromTheCacheOfFour)
{
    TemplateCsvColumnsSource source;
    installCountingRead(source);
    const QString file = path("data.csv");
    const QByteArray versions[] = {"A,B\n", "C,D\n", "E,F\n", "G,H\n", "I,J\n"};

    write(file, versions[0]);
    source.setPath(file);
    runExecutorUntilIdle();
    write(file, versions[1]);
    source.refresh();
    runExecutorUntilIdle();
    EXPECT_EQ(source.readCount(), 2);

    // The first content returns while it is still cached, so refresh goes straight to Ready
    // without a job and the read count stays at 2.
    write(file, versions[0]);
    source.refresh();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Ready);
    EXPECT_EQ(names(source.snapshot()), (std::vector<QString> {"A", "B"}));
    EXPECT_EQ(pendingJobs(), 0);
    EXPECT_EQ(source.readCount(), 2);

    // Three more versions push the first one out.
    for (int i = 2; i < 5; ++i) {
        write(file, versions[i]);
        source.refresh();
        runExecutorUntilIdle();
    }
    EXPECT_EQ(source.readCount(), 5);
    // Content leaves the cache in the order it was read, and a hit doesn't renew it. A,B was used
    // again after C,D was read, yet reading I,J as the fifth content dropped A,B and kept C,D. A
    // cache that dropped the least recently used entry would fail here.
    write(file, versions[1]);
    source.refresh();
    EXPECT_EQ(pendingJobs(), 0);
    write(file, versions[0]);
    source.refresh();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Loading);
    runExecutorUntilIdle();
    EXPECT_EQ(source.readCount(), 6);
}

TEST_F(CsvColumnsSourceTest, FailedReadIsNotCachedAndReadAgainAsUnchangedContent)
{
    TemplateCsvColumnsSource source;
    installCountingRead(source);
    const QString file = path("data.csv");
    write(file, "A,B\n");
    failNext_ = true;
    source.setPath(file);
    runExecutorUntilIdle();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Error);
    EXPECT_EQ(source.snapshot().error, "engine said no");

    // An error is never up to date: the same content is read again.
    source.refresh();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Loading);
    runExecutorUntilIdle();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Ready);
    // The flag compares with the content last given to the read function, even if that read
    // failed: true for the first attempt, false for the second over the same bytes.
    EXPECT_EQ(changedFlags_, (std::vector<bool> {true, false}));
}

TEST_F(CsvColumnsSourceTest, ContentChangedBeforeItsJobIsLookedAtAgain)
{
    TemplateCsvColumnsSource source;
    installCountingRead(source);
    // No file notice may be handled in between.
    source.findChild<QFileSystemWatcher *>()->blockSignals(true);
    const QString file = path("data.csv");
    write(file, "Old,Header\n");
    source.setPath(file);
    const QString oldFingerprint = source.snapshot().fingerprint;
    QSignalSpy changed(&source, &TemplateCsvColumnsSource::changed);

    write(file, "New,Header\n");
    ASSERT_EQ(pendingJobs(), 1);
    // The job runs on the next turn; its refresh waits for the one after.
    while (pendingJobs() == 1)
        QCoreApplication::processEvents();
    // The job met other bytes than those it was queued for, so it dropped the fingerprint and read
    // nothing. The status is still Loading and no signal is sent for the emptied fingerprint.
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Loading);
    EXPECT_TRUE(source.snapshot().fingerprint.isEmpty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(source.readCount(), 0);

    // The postponed refresh takes a new fingerprint and queues a second job, which does the one
    // read.
    runExecutorUntilIdle();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Ready);
    EXPECT_NE(source.snapshot().fingerprint, oldFingerprint);
    EXPECT_EQ(names(source.snapshot()), (std::vector<QString> {"New", "Header"}));
    EXPECT_EQ(source.readCount(), 1);
}

TEST_F(CsvColumnsSourceTest, FollowsTheFileThroughDeletionAndReturn)
{
    TemplateCsvColumnsSource source;
    installCountingRead(source);
    const QString file = path("data.csv");
    write(file, "A,B\n");
    source.setPath(file);
    runExecutorUntilIdle();
    ASSERT_EQ(source.snapshot().status, CsvColumnsState::Ready);

    ASSERT_TRUE(QFile::remove(file));
    // The notice comes from the real file watcher, so turning the executor alone would not be
    // enough here.
    EXPECT_TRUE(waitFor([&] { return source.snapshot().status == CsvColumnsState::Error; }));
    EXPECT_EQ(source.snapshot().error, "file not found");

    write(file, "C,D\n");
    EXPECT_TRUE(waitFor([&] { return source.snapshot().status == CsvColumnsState::Ready; }));
    EXPECT_EQ(names(source.snapshot()), (std::vector<QString> {"C", "D"}));

    // Saved by renaming a new file over it: still watched.
    const QString saved = path("data.csv.new");
    write(saved, "E,F\n");
    // QFile::rename refuses to replace an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(saved, file));
    // Waits for the names and not for Ready, because the status may still be Ready from the C,D
    // content.
    EXPECT_TRUE(waitFor([&] { return names(source.snapshot()) == std::vector<QString> {"E", "F"}; }));
    // A write in place after the rename shows that the new file itself is watched, not just the
    // name it took.
    write(file, "G,H\n");
    EXPECT_TRUE(waitFor([&] { return names(source.snapshot()) == std::vector<QString> {"G", "H"}; }));
}

TEST_F(CsvColumnsSourceTest, DestroyedSourceTakesItsJobAlong)
{
    const QString file = path("data.csv");
    write(file, "A,B\n");
    auto source = std::make_unique<TemplateCsvColumnsSource>();
    int reads = 0;
    source->setReadFunction([&](const std::string &, bool) {
        ++reads;
        return Read {true, {}, {"A", "B"}, {}};
    });
    source->setPath(file);
    ASSERT_EQ(pendingJobs(), 1);
    source.reset();
    EXPECT_EQ(pendingJobs(), 0);
    // Turning the executor after the source is gone shows that no trace of the job can still call
    // the read function.
    runExecutorUntilIdle();
    EXPECT_EQ(reads, 0);
}

TEST_F(CsvColumnsSourceTest, ReadFunctionThatDestroysItsSourceIsHarmless)
{
    const QString file = path("data.csv");
    write(file, "A,B\n");
    // A plain pointer, because the read function deletes the source and no smart pointer may do so
    // again.
    auto *source = new TemplateCsvColumnsSource;
    source->setReadFunction([&](const std::string &, bool) {
        // The source dies while its own read function is running. The return below uses literals
        // and no captures, and the source's job must not touch the source once the call comes
        // back.
        delete source;
        return Read {true, {}, {"A"}, {}};
    });
    source->setPath(file);
    runExecutorUntilIdle();
    // Getting here is the whole check; use of the deleted source would show up as a crash or a
    // memory checker's report.
    SUCCEED();
}

TEST_F(CsvColumnsSourceTest, ThrowingReadBecomesAnError)
{
    TemplateCsvColumnsSource source;
    source.setReadFunction([](const std::string &, bool) -> Read { throw std::runtime_error("bad bytes"); });
    const QString file = path("data.csv");
    write(file, "A,B\n");
    source.setPath(file);
    runExecutorUntilIdle();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Error);
    EXPECT_EQ(source.snapshot().error, "bad bytes");
    // A read that throws counts as a read, and the exception's text becomes the error.
    EXPECT_EQ(source.readCount(), 1);
}

TEST_F(CsvColumnsSourceTest, FileOverTheMergeBoundIsRefusedUnread)
{
    TemplateCsvColumnsSource source;
    int reads = 0;
    source.setReadFunction([&](const std::string &, bool) {
        ++reads;
        return Read {true, {}, {}, {}};
    });
    const QString file = path("big.csv");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing the content, and the block closes the file
        // before the source looks at it.
        ASSERT_TRUE(out.resize(TemplateCsvColumnsSource::kFileByteLimit + 1));
    }
    source.setPath(file);
    // The fingerprint stays empty, since a refused file is turned down by its size before its
    // content is taken in.
    EXPECT_EQ(source.snapshot(),
        (CsvColumnsState {CsvColumnsState::Error, file, {}, {}, "the file is too large (limit: 50 MB)"}));
    EXPECT_EQ(pendingJobs(), 0);

    // Exactly at the bound the file is still read.
    ASSERT_TRUE(QFile::resize(file, TemplateCsvColumnsSource::kFileByteLimit));
    source.refresh();
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Loading);
    runExecutorUntilIdle();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Ready);
}

TEST_F(CsvColumnsSourceTest, ProbeDocumentHoldsOneEscapedFieldPerUsableColumn)
{
    // The tab makes the second name unusable, so it gets no field. The ids keep the column's own
    // index, f0 and then f2, so a result can be matched to its column despite the gap.
    EXPECT_EQ(TemplateCsvColumnsSource::probeDocument({"a\"&<>b", "x\ty", "c"}),
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"f0\">{{a&quot;&amp;&lt;&gt;b}}</text>"
        "<text id=\"f2\">{{c}}</text></svg>");
    // With no usable name left, or no names at all, there is no document to probe.
    EXPECT_FALSE(TemplateCsvColumnsSource::probeDocument({"a\nb", "\x7F"}));
    EXPECT_FALSE(TemplateCsvColumnsSource::probeDocument({}));
}

TEST_F(CsvColumnsSourceTest, RealEngineReadsTheHeaderAndProbesEveryColumn)
{
    TemplateCsvColumnsSource source;
    source.setReadFunction([](const std::string &file, bool changed) {
        return TemplateCsvColumnsSource::defaultRead(file, changed);
    });
    // An empty function object restores the built-in read, so the wrapper set just before is never
    // called.
    source.setReadFunction({});  // back to the default read
    const QString file = path("people.csv");
    write(file, "Name,nextrow,SIG,first++1, Name\nAnn,x,y,z,w\n");
    source.setPath(file);
    runExecutorUntilIdle();
    const CsvColumnsState state = source.snapshot();
    ASSERT_EQ(state.status, CsvColumnsState::Ready) << state.error.toStdString();
    ASSERT_EQ(state.columns.size(), 5u);
    // The engine trims header names, so the last column is a second "Name":
    // the merge can't tell the two apart.
    const struct
    {
        QString name;
        int issue;
    } expected[] = {{"Name", 2}, {"nextrow", 3}, {"SIG", 3}, {"first++1", 4}, {"Name", 2}};
    // Order matters as well as the numbers: each issue must land on its own column, with both
    // columns called Name marked 2.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state.columns[i].name, expected[i].name);
        EXPECT_EQ(state.columns[i].issue, expected[i].issue);
    }

    // Names that all hold control characters need no probe at all.
    write(file,
        "a\x01"
        "b,c\x1F"
        "d\n1,2\n");
    // The literals above are split because a hex escape takes in every hex digit that follows:
    // written together, the b after \x01 and the d after \x1F would become part of the escapes.
    source.refresh();
    runExecutorUntilIdle();
    ASSERT_EQ(source.snapshot().status, CsvColumnsState::Ready) << source.snapshot().error.toStdString();
    ASSERT_EQ(source.snapshot().columns.size(), 2u);
    EXPECT_EQ(source.snapshot().columns[0].issue, 1);
    EXPECT_EQ(source.snapshot().columns[1].issue, 1);

    write(file, "only\n");
    source.refresh();
    runExecutorUntilIdle();
    // A header with no row after it is refused by the engine. The wording is the engine's own, so
    // the test asks only that there is some.
    EXPECT_EQ(source.snapshot().status, CsvColumnsState::Error);
    EXPECT_FALSE(source.snapshot().error.isEmpty());
}

TEST_F(CsvColumnsSourceTest, BridgeTokensCarryKeyAndOwnRowOffset)
{
    const std::vector<rv::text::MergeTokenInfo> tokens = rv::text::mergeTokens(
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"t\">{{nextrow}}{{First++2}}</text></svg>");
    ASSERT_EQ(tokens.size(), 2u);
    // Keys come out in lower case, so First++2 gives first. Its own offset is 2, and the row is 1
    // from the earlier nextrow plus 2, which makes 3.
    EXPECT_EQ(tokens[1].key, "first");
    EXPECT_EQ(tokens[1].rowOffset, 2);
    EXPECT_EQ(tokens[1].row, 3);  // counts the "nextrow" before it
}

}  // namespace
