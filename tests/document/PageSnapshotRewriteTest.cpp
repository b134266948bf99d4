// Parking a page again: a cache file that already holds the page's bytes is
// kept as it is, any difference anywhere (or a damaged file) is written
// anew, and the CRC of the files is the standard one for every length.
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "SnapshotTestPages.h"
#include "document/PageSnapshotCodec.h"
#include "rvtest/TestFiles.h"

using rv::document::crc32Continue;
using rv::document::crc32Update;
using rv::document::PageSnapshot;
using rv::document::PageSnapshotCodec;

namespace {

// The CRC-32 of ISO-HDLC one bit at a time, as a reference.
std::uint32_t bitwiseCrc(const char *data, std::size_t size)
{
    std::uint32_t state = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        state ^= static_cast<std::uint8_t>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            state = (state >> 1) ^ (0xEDB88320u & (0u - (state & 1u)));
    }
    return ~state;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.generate());
    return bytes;
}

TEST(PageSnapshotCrcTest, EveryLengthOffsetAndSplitGivesTheStandardCrc)
{
    const QByteArray data = randomBytes(300'000, 7);
    // Lengths around the 16- and 64-byte blocks, at unaligned starts.
    for (qsizetype offset = 0; offset < 5; ++offset) {
        for (qsizetype length = 0; length <= 300; ++length) {
            const QByteArray piece = data.mid(offset, length);
            ASSERT_EQ(crc32Update(piece), bitwiseCrc(piece.constData(), std::size_t(length)))
                << "offset " << offset << ", length " << length;
        }
    }
    // Carried on over pieces of every kind of size.
    QRandomGenerator random(3);
    std::uint32_t crc = 0;
    for (qsizetype at = 0; at < data.size();) {
        const qsizetype size = std::min<qsizetype>(data.size() - at, random.bounded(1, 5000));
        crc = crc32Continue(crc, data.constData() + at, std::size_t(size));
        at += size;
    }
    EXPECT_EQ(crc, bitwiseCrc(data.constData(), std::size_t(data.size())));
}

class PageSnapshotRewriteTest : public testing::Test
{
protected:
    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    static ino_t inode(const QString &file)
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
    }

    // A page of many shapes whose grouping tables were filled in a shuffled
    // order, written once and read back: what a parked page shown again holds.
    std::unique_ptr<PageSnapshot> pageReadBack(const QString &file)
    {
        auto page = rv::test::samplePage("a", 60);
        page->grouping->curves.resize(5000);
        QRandomGenerator random(11);
        for (int i = 0; i < 700; ++i) {
            const auto key = std::int32_t(random.bounded(100'000));
            page->grouping->groupIndexById.insert(key, i);
            page->grouping->colorIndexByKey.insert(std::uint32_t(key) * 7u, i);
        }
        page->image->groupNames[99] = "late";
        EXPECT_TRUE(PageSnapshotCodec::write(*page, file));
        auto back = std::make_unique<PageSnapshot>();
        EXPECT_TRUE(PageSnapshotCodec::read(*back, file));
        return back;
    }

    QTemporaryDir folder;
};

TEST_F(PageSnapshotRewriteTest, APageReadBackUnchangedKeepsItsFile)
{
    const QString file = path("page.bin");
    auto back = pageReadBack(file);
    const QByteArray bytes = rv::test::readFileBytes(file);
    const ino_t before = inode(file);

    ASSERT_TRUE(PageSnapshotCodec::write(*back, file));
    EXPECT_EQ(inode(file), before) << "the file was replaced";
    EXPECT_EQ(rv::test::readFileBytes(file), bytes);

    // Written elsewhere, the read-back page gives the same bytes: table order
    // does not depend on how the tables were filled.
    ASSERT_TRUE(PageSnapshotCodec::write(*back, path("other.bin")));
    EXPECT_EQ(rv::test::readFileBytes(path("other.bin")), bytes);
}

TEST_F(PageSnapshotRewriteTest, AnyChangeOrDamageWritesTheFileAnew)
{
    struct Case
    {
        const char *name;
        std::function<void(PageSnapshot &)> changePage;
        std::function<void(QByteArray &)> damageFile;
        // What the file must say afterwards.
        std::function<bool(const PageSnapshot &)> holds;
    };
    const auto none = [](auto &) {};
    const std::vector<Case> cases = {
        {"placement moved", [](PageSnapshot &p) { p.xOffset += 1.0f; }, none,
            [](const PageSnapshot &p) { return p.xOffset == 13.25f; }},
        {"a point deep in the geometry",
            [](PageSnapshot &p) { p.grouping->curves[4000].controlPoint2.x = 9.5f; }, none,
            [](const PageSnapshot &p) { return p.grouping->curves[4000].controlPoint2.x == 9.5f; }},
        {"the last field", [](PageSnapshot &p) { p.grouping->textOverflowScale = 0.5; }, none,
            [](const PageSnapshot &p) { return p.grouping->textOverflowScale == 0.5; }},
        {"fewer curves", [](PageSnapshot &p) { p.grouping->curves.pop_back(); }, none,
            [](const PageSnapshot &p) { return p.grouping->curves.size() == 4999; }},
        {"the stored CRC damaged", none, [](QByteArray &b) { b[b.size() - 1] = char(b[b.size() - 1] ^ 1); },
            [](const PageSnapshot &p) { return p.xOffset == 12.25f; }},
        {"the file cut short", none, [](QByteArray &b) { b.chop(1); },
            [](const PageSnapshot &p) { return p.xOffset == 12.25f; }},
        {"bytes after the CRC", none, [](QByteArray &b) { b.append("tail"); },
            [](const PageSnapshot &p) { return p.xOffset == 12.25f; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("page.bin");
        auto back = pageReadBack(file);
        c.changePage(*back);
        QByteArray bytes = rv::test::readFileBytes(file);
        c.damageFile(bytes);
        rv::test::writeFileBytes(file, bytes);
        const ino_t before = inode(file);

        ASSERT_TRUE(PageSnapshotCodec::write(*back, file));
        EXPECT_NE(inode(file), before) << "the old file was kept";
        PageSnapshot again;
        ASSERT_TRUE(PageSnapshotCodec::read(again, file));
        EXPECT_TRUE(c.holds(again));
    }
}

}  // namespace
