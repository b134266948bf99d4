// The snapshot folder: cache file names, parking and reading pages back, the
// merge cache lookups and their removal.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "SessionFolderHelpers.h"
#include "SnapshotTestPages.h"
#include "document/SessionCache.h"
#include "document/SnapshotCache.h"
#include "rvtest/QtPrinters.h"

using rv::document::MergeCacheName;
using rv::document::PageSnapshot;
using rv::document::SessionCache;
using rv::document::SnapshotCache;

namespace {

using rv::test::samplePage;
using rv::test::touchFile;

// Runs a cache against a real store folder that each test can list, fill or delete.
class SnapshotCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to be made before its path is used. The empty check stops the test early,
        // because at() with an empty store would build paths in the file system's root.
        cache.initStore();
        store = SnapshotCache::storePath();
        ASSERT_FALSE(store.isEmpty());
        ASSERT_TRUE(QDir(store).exists());
    }
    void TearDown() override { SessionCache::shutdown(); }

    // Sorted by name, so a whole listing can be compared with an expected list.
    QStringList files() const { return QDir(store).entryList(QDir::Files, QDir::Name); }
    QString at(const QString &name) const { return store + QLatin1Char('/') + name; }

    SnapshotCache cache;
    QString store;
};

TEST_F(SnapshotCacheTest, PagesAreNamedByIdentityRowPageAndDigests)
{
    struct Case
    {
        const char *what;
        int documentMode;
        std::int32_t row;
        int flowPage;
        QByteArray csvHash;
        QString name;  // %1 stands for the page's contextId
    };
    // Modes 0 and 1 name the file by the page's contextId even when a row is set, and so does mode
    // 2 without a row. Mode 3 has no row and is filed under row 0 with its flow page. An empty CSV
    // hash leaves its place empty, so the name ends in "_.bin".
    const Case cases[] = {
        {"single document", 0, -1, -1, "h", QStringLiteral("snapshot_%1.bin")},
        {"file batch with a row", 1, 5, -1, "h", QStringLiteral("snapshot_%1.bin")},
        {"merge batch page without row", 2, -1, -1, "h", QStringLiteral("snapshot_%1.bin")},
        {"merge batch page", 2, 5, -1, "h", QStringLiteral("merge_r5_d1_h.bin")},
        {"merge batch row 0, empty CSV hash", 2, 0, -1, "", QStringLiteral("merge_r0_d1_.bin")},
        {"the single flow document", 3, -1, 3, "h", QStringLiteral("merge_r0_p3_d1_h.bin")},
        {"flow row 0", 4, 0, 0, "h", QStringLiteral("merge_r0_p0_d1_h.bin")},
        {"flow row 12", 4, 12, 2, "", QStringLiteral("merge_r12_p2_d1_.bin")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto page = samplePage("a");
        page->mergeRowNumber = c.row;
        page->contentDigest = "d1";
        page->csvHash = c.csvHash;
        // The 7 is the page's index, which none of the expected names uses.
        ASSERT_TRUE(cache.write(*page, 7, c.documentMode, c.flowPage));
        // arg() is called only on names with a %1, since it warns when there is no place to fill.
        EXPECT_EQ(page->cacheFilePath,
            at(c.name.contains(QLatin1String("%1")) ? c.name.arg(page->contextId) : c.name));
        EXPECT_TRUE(QFileInfo(page->cacheFilePath).isFile());
    }
}

// Inserting a page moves the others' indices; a later park must not take
// over a file another parked page still names.
TEST_F(SnapshotCacheTest, PagesParkedAtTheSameIndexKeepTheirOwnFiles)
{
    auto first = samplePage("first");
    auto second = samplePage("second");
    // Both pages are parked at index 0 in the same mode, so only their contextId keeps the names
    // apart. If the second took the first's file, the read below would return "doc-second".
    ASSERT_TRUE(cache.write(*first, 0, 1, -1));
    ASSERT_TRUE(cache.write(*second, 0, 1, -1));
    EXPECT_NE(first->cacheFilePath, second->cacheFilePath);
    ASSERT_TRUE(cache.read(*first));
    EXPECT_EQ(first->docId, QStringLiteral("doc-first"));
}

TEST_F(SnapshotCacheTest, WritingParksThePageAndReadingMakesItActive)
{
    auto page = samplePage("a");
    // Parking must empty this object and keep it, not replace it, so that a pointer taken earlier
    // stays good. The same pointer is used after the read to see the curves return.
    rv::renderer::BezierGrouping *grouping = page->grouping.get();
    // Set so that clearing it on a successful write can be seen.
    page->changed = true;
    ASSERT_TRUE(cache.write(*page, 0, 0, -1));
    EXPECT_EQ(page->state, PageSnapshot::Parked);
    EXPECT_FALSE(page->changed);
    EXPECT_FALSE(page->image);
    EXPECT_TRUE(page->shapes.empty());
    EXPECT_EQ(page->grouping.get(), grouping);
    EXPECT_TRUE(grouping->curves.empty());

    ASSERT_TRUE(cache.read(*page));
    EXPECT_EQ(page->state, PageSnapshot::Active);
    ASSERT_TRUE(page->image);
    EXPECT_EQ(page->shapes.size(), 3u);
    EXPECT_EQ(grouping->curves.size(), 2u);

    // A damaged file is refused; the state stays for the caller to decide.
    page->state = PageSnapshot::Parked;
    QFile file(page->cacheFilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Changes one byte inside the file. Closing it afterwards flushes the change to disk before
    // the read.
    file.seek(30);
    file.write("\xff");
    file.close();
    EXPECT_FALSE(cache.read(*page));
    EXPECT_EQ(page->state, PageSnapshot::Parked);
    // The page had its image before this read, so a damaged file costs the page its content,
    // unlike a missing file, which leaves it alone.
    EXPECT_FALSE(page->image);
}

TEST_F(SnapshotCacheTest, NoFolderOrNoFileLeavesThePageAsItWas)
{
    auto page = samplePage("a");
    const std::shared_ptr<rvsvgcore::NSVGimage> image = page->image;
    ASSERT_TRUE(QDir(store).removeRecursively());
    // A failed write must leave the page active, changed and with its image, since the page still
    // holds the only copy of the drawing.
    EXPECT_FALSE(cache.write(*page, 0, 0, -1));
    EXPECT_FALSE(QDir(store).exists()) << "writing never makes the folder";
    EXPECT_EQ(page->state, PageSnapshot::Active);
    EXPECT_TRUE(page->changed);
    EXPECT_EQ(page->image, image);
    EXPECT_TRUE(page->cacheFilePath.isEmpty());

    // Reading: no path, or a path whose file has gone.
    EXPECT_FALSE(cache.read(*page));
    // Names a file that was never written, so the read fails at opening it.
    page->cacheFilePath = at(QStringLiteral("snapshot_1.bin"));
    EXPECT_FALSE(cache.read(*page));
    EXPECT_EQ(page->image, image) << "a missing file touches nothing";
    EXPECT_EQ(page->state, PageSnapshot::Active);
    page->cacheFilePath.clear();
}

TEST_F(SnapshotCacheTest, MergeCacheNamesParseOnlyWhenWhole)
{
    struct Case
    {
        QString name;
        bool valid;
        std::int32_t row;
        std::int32_t page;
        QByteArray digest;
        QByteArray csvHash;
    };
    // The CSV hash may be empty but the digest may not, and a further underscore part makes the
    // name invalid. Numbers must fit 32 bits: 2147483647 parses and 2147483648 doesn't. Leading
    // zeros are dropped, so r007 is row 7.
    const Case cases[] = {
        {QStringLiteral("merge_r5_ab12cd34_f0.bin"), true, 5, -1, "ab12cd34", "f0"},
        {QStringLiteral("merge_r5_p2_ab12cd34_f0.bin"), true, 5, 2, "ab12cd34", "f0"},
        {QStringLiteral("merge_r0_ab_.bin"), true, 0, -1, "ab", ""},
        {QStringLiteral("merge_r007_ab_x.bin"), true, 7, -1, "ab", "x"},
        {QStringLiteral("merge_r2147483647_ab_x.bin"), true, 2147483647, -1, "ab", "x"},
        {QStringLiteral("merge_r2147483648_ab_x.bin"), false, 0, -1, "", ""},
        {QStringLiteral("merge_r1_p99999999999_ab_x.bin"), false, 1, -1, "", ""},
        {QStringLiteral("merge_r5__f0.bin"), false, -1, -1, "", ""},
        {QStringLiteral("merge_r5_a_b_c.bin"), false, -1, -1, "", ""},
        {QStringLiteral("merge_r-1_ab_x.bin"), false, -1, -1, "", ""},
        {QStringLiteral("merge_r5_ab_x.bin.tmp"), false, -1, -1, "", ""},
        {QStringLiteral("snapshot_3.bin"), false, -1, -1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Check valid before using the other fields, as a refused name can leave some of them
        // filled: the page number that is too large still gives row 1, and the row that is too
        // large gives 0 instead of -1.
        const MergeCacheName name = SnapshotCache::parseMergeCacheName(c.name);
        EXPECT_EQ(name.valid, c.valid);
        EXPECT_EQ(name.row, c.row);
        EXPECT_EQ(name.page, c.page);
        EXPECT_EQ(name.digest, c.digest);
        EXPECT_EQ(name.csvHash, c.csvHash);
    }
}

TEST_F(SnapshotCacheTest, LookupsMatchRowPageAndBothDigestsExactly)
{
    // The files hold a single byte, so the lookups can only be going by name. merge_r3__h.bin is
    // there to show that an empty digest finds nothing even when a file of that name exists.
    for (const char *name : {"merge_r1_d1_h1.bin", "merge_r1_d1_.bin", "merge_r12_d9_h9.bin",
             "merge_r1_p0_d1_h1.bin", "merge_r7_p0_d1_h1.bin", "merge_r3__h.bin", "snapshot_1.bin"})
        ASSERT_TRUE(touchFile(at(QString::fromLatin1(name))));

    struct Case
    {
        const char *what;
        int row;
        int page;  // -1: the merge-batch lookup
        QByteArray digest;
        QByteArray csvHash;
        const char *found;  // empty: nothing
    };
    const Case cases[] = {
        {"batch page", 1, -1, "d1", "h1", "merge_r1_d1_h1.bin"},
        {"empty CSV hash only by an empty hash", 1, -1, "d1", "", "merge_r1_d1_.bin"},
        {"another digest", 1, -1, "d2", "h1", ""},
        {"another CSV hash", 1, -1, "d1", "h2", ""},
        {"row 1 never finds row 12", 1, -1, "d9", "h9", ""},
        {"row 12", 12, -1, "d9", "h9", "merge_r12_d9_h9.bin"},
        {"a flow file never answers the batch lookup", 7, -1, "d1", "h1", ""},
        {"flow page", 1, 0, "d1", "h1", "merge_r1_p0_d1_h1.bin"},
        {"another flow page", 1, 1, "d1", "h1", ""},
        {"a batch file never answers the flow lookup", 12, 0, "d9", "h9", ""},
        {"an empty digest is never found", 3, -1, "", "h", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The two lookups keep to their own kind of file: row 7 exists only with a page and row 12
        // only without one, and each is missed by the other lookup.
        const QString found = c.page < 0 ? cache.findMergeCache(c.row, c.digest, c.csvHash)
                                         : cache.findFlowMergeCache(c.row, c.page, c.digest, c.csvHash);
        // An empty found string begins with its terminating zero, so the test is false and an
        // empty path is expected.
        EXPECT_EQ(found, *c.found ? at(QString::fromLatin1(c.found)) : QString());
    }

    // Without the folder a lookup gives an empty path, the same as when no file matches.
    ASSERT_TRUE(QDir(store).removeRecursively());
    EXPECT_TRUE(cache.findMergeCache(1, "d1", "h1").isEmpty());
}

TEST_F(SnapshotCacheTest, PruningTakesOneRowRemovingTakesEveryMergeFile)
{
    // Near misses for row 1: an empty digest, row 12, which begins with the same digit, and a row
    // too large to parse.
    const QStringList all = {QStringLiteral("merge_r1_d1_h1.bin"), QStringLiteral("merge_r1_p3_d2_.bin"),
        QStringLiteral("merge_r1__x.bin"), QStringLiteral("merge_r12_d1_h1.bin"),
        QStringLiteral("merge_r2_d1_h1.bin"), QStringLiteral("merge_r99999999999_d_h.bin"),
        QStringLiteral("snapshot_4.bin"), QStringLiteral("other.bin")};
    for (const QString &name : all)
        ASSERT_TRUE(touchFile(at(name)));

    cache.pruneMergeCaches(1);
    // Both the batch file and the flow page of row 1 go. Row 12 stays because rows are compared as
    // numbers, not as the start of the name.
    QStringList left = all;
    left.removeOne(QStringLiteral("merge_r1_d1_h1.bin"));
    left.removeOne(QStringLiteral("merge_r1_p3_d2_.bin"));
    left.sort();
    EXPECT_EQ(files(), left) << "names that don't parse stay";

    // Clearing everything is wider than pruning: merge_r1__x.bin and the file with the oversized
    // row go too, although neither name parses. Snapshots and other files stay.
    cache.removeMergeCaches();
    EXPECT_EQ(files(), (QStringList {QStringLiteral("other.bin"), QStringLiteral("snapshot_4.bin")}));

    // Neither needs the folder.
    ASSERT_TRUE(QDir(store).removeRecursively());
    cache.pruneMergeCaches(1);
    cache.removeMergeCaches();
    EXPECT_FALSE(QDir(store).exists());
}

TEST_F(SnapshotCacheTest, ALaterWriteOfTheSameMergeNameReplacesTheFile)
{
    auto first = samplePage("first");
    auto second = samplePage("second");
    // Row, digest and CSV hash are the same for both pages, and a merge name holds nothing else in
    // mode 2, so the second write lands on the first one's file.
    for (PageSnapshot *page : {first.get(), second.get()}) {
        page->mergeRowNumber = 2;
        page->csvHash = "h";
        ASSERT_TRUE(cache.write(*page, 0, 2, -1));
    }
    EXPECT_EQ(first->cacheFilePath, second->cacheFilePath);
    EXPECT_EQ(files().size(), 1);
    // An empty page with just the path is enough for reading, so the content checked here comes
    // from the file alone.
    PageSnapshot reader;
    reader.cacheFilePath = second->cacheFilePath;
    ASSERT_TRUE(cache.read(reader));
    EXPECT_EQ(reader.docId, QStringLiteral("doc-second"));
    // Three pages name the one file at this point; after these two lines only the page that wrote
    // it last still does.
    reader.cacheFilePath.clear();
    first->cacheFilePath.clear();
}

}  // namespace
