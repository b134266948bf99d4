/*
 * Builds zip archives in memory, reads them back and checks how writer and reader refuse wrong
 * calls, damaged data and oversized entries. A writer is opened, filled and finalized, and its
 * device receives the bytes only at finalize. A reader is opened, queried and closed. Both use a
 * device that the caller has opened and that must outlive them, and both report failure through
 * the return value, with the reason in lastError(). Most round trips go through buildArchive,
 * while archives with special sizes are read from test data files.
 */
#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "rvtest/QtPrinters.h"

#include "document/ZipArchiveReader.h"
#include "document/ZipArchiveWriter.h"

namespace {

using rv::document::ZipArchiveReader;
using rv::document::ZipArchiveWriter;

// A device that accepts no bytes, like a full disk.
class RefusingDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Returning -1 signals a write error, which the writer has to notice when it finalizes.
    qint64 writeData(const char *, qint64) override { return -1; }
};

void openForReading(QBuffer &buffer, const QByteArray &bytes)
{
    // The bytes are set first because QBuffer does not accept setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
}

// Runs fill on an open writer and returns the finished archive. The checks are EXPECT, since the
// fatal ASSERT macros cannot be used in a function that returns a value.
QByteArray buildArchive(const std::function<void(ZipArchiveWriter &)> &fill)
{
    // Declared before the writer, so the buffer is destroyed after it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ZipArchiveWriter writer(&buffer);
    EXPECT_TRUE(writer.open());
    fill(writer);
    EXPECT_TRUE(writer.finalize()) << writer.lastError().toStdString();
    return buffer.data();
}

TEST(ZipArchive, RoundTripKeepsEntriesInOrderAndLooksUpIgnoringCase)
{
    const QByteArray meta(10'000, 'a');
    const QByteArray archive = buildArchive([&](ZipArchiveWriter &writer) {
        EXPECT_TRUE(writer.addDirectory(QStringLiteral("files")));
        EXPECT_TRUE(writer.addFile(QStringLiteral("files/\u00e4 b.svg"), "<svg/>"));
        EXPECT_TRUE(writer.addFile(QStringLiteral("meta.json"), meta));
    });
    // Deflated: far smaller than the repeated bytes.
    EXPECT_LT(archive.size(), 1000);

    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(archive.size());  // open() reads from the start all the same
    ZipArchiveReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.fileNames(),
        QStringList(
            {QStringLiteral("files/"), QStringLiteral("files/\u00e4 b.svg"), QStringLiteral("meta.json")}));
    EXPECT_TRUE(reader.contains(QStringLiteral("META.JSON")));
    // Case is ignored, but the whole name has to match; a leading part is not enough.
    EXPECT_FALSE(reader.contains(QStringLiteral("meta")));
    EXPECT_EQ(reader.fileSize(QStringLiteral("meta.json")), 10'000);
    // -1 marks a missing entry, since 0 is a valid size that a directory entry reports.
    EXPECT_EQ(reader.fileSize(QStringLiteral("missing.json")), -1);
    EXPECT_EQ(reader.extract(QStringLiteral("Meta.Json")), meta);
    EXPECT_EQ(reader.extract(QStringLiteral("files/\u00e4 b.svg")), QByteArray("<svg/>"));
    // A failed extract returns an empty array, just as an empty entry would, so lastError() has to
    // tell the two apart.
    EXPECT_TRUE(reader.extract(QStringLiteral("missing.json")).isEmpty());
    EXPECT_EQ(reader.lastError(), QStringLiteral("Failed to extract file: missing.json"));

    EXPECT_FALSE(reader.open());
    EXPECT_EQ(reader.lastError(), QStringLiteral("Archive already open"));

    // Closing drops the directory that was read: lookups answer as for an unknown name, and
    // extract now reports the closed archive instead of the missing file.
    reader.close();
    EXPECT_TRUE(reader.fileNames().isEmpty());
    EXPECT_FALSE(reader.contains(QStringLiteral("meta.json")));
    EXPECT_EQ(reader.fileSize(QStringLiteral("meta.json")), -1);
    EXPECT_TRUE(reader.extract(QStringLiteral("meta.json")).isEmpty());
    EXPECT_EQ(reader.lastError(), QStringLiteral("Archive not open"));
}

TEST(ZipArchive, DirectoryNameGetsOneTrailingSlash)
{
    // The slash is added only where it is missing, so both spellings give the same entry.
    for (const QString &name : {QStringLiteral("files"), QStringLiteral("files/")}) {
        SCOPED_TRACE(name.toStdString());
        QBuffer buffer;
        openForReading(
            buffer, buildArchive([&](ZipArchiveWriter &writer) { EXPECT_TRUE(writer.addDirectory(name)); }));
        ZipArchiveReader reader(&buffer);
        ASSERT_TRUE(reader.open());
        EXPECT_EQ(reader.fileNames(), QStringList {QStringLiteral("files/")});
        EXPECT_EQ(reader.fileSize(QStringLiteral("files/")), 0);
    }
}

TEST(ZipArchive, WriterRefusesCallsOutsideAnOpenArchive)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ZipArchiveWriter writer(&buffer);
    EXPECT_FALSE(writer.addFile(QStringLiteral("a.txt"), "a"));
    EXPECT_EQ(writer.lastError(), QStringLiteral("Archive not open"));
    EXPECT_FALSE(writer.addDirectory(QStringLiteral("d")));
    EXPECT_FALSE(writer.finalize());
    EXPECT_EQ(writer.lastError(), QStringLiteral("Archive not open"));

    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.addFile(QStringLiteral("a.txt"), "a"));
    EXPECT_FALSE(writer.open());
    EXPECT_EQ(writer.lastError(), QStringLiteral("Archive already open"));
    // The second open left the archive under construction alone.
    ASSERT_TRUE(writer.addFile(QStringLiteral("b.txt"), "b"));
    ASSERT_TRUE(writer.finalize());
    // finalize() also closes the writer, so a later entry is refused as it was before open().
    EXPECT_FALSE(writer.addFile(QStringLiteral("c.txt"), "c"));
    EXPECT_EQ(writer.lastError(), QStringLiteral("Archive not open"));

    // The buffer was open for writing only. Reopening it for reading keeps its data and starts at
    // the beginning.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    ZipArchiveReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.fileNames(), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST(ZipArchive, DuplicateEntryIsRefusedWithItsName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ZipArchiveWriter writer(&buffer);
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.addFile(QStringLiteral("a.txt"), "a"));
    EXPECT_FALSE(writer.addFile(QStringLiteral("a.txt"), "again"));
    EXPECT_EQ(writer.lastError(), QStringLiteral("Failed to add file: a.txt"));
    ASSERT_TRUE(writer.addDirectory(QStringLiteral("d")));
    EXPECT_FALSE(writer.addDirectory(QStringLiteral("d")));
    // The message repeats the name as the caller gave it, without the slash the stored entry ends
    // in.
    EXPECT_EQ(writer.lastError(), QStringLiteral("Failed to add directory: d"));
}

TEST(ZipArchive, UnfinishedWriterWritesNothing)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer without finalize(). Entries are collected away from
        // the device, so abandoning an archive leaves no partial file behind.
        ZipArchiveWriter writer(&buffer);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.addFile(QStringLiteral("a.txt"), "a"));
        ASSERT_TRUE(writer.addFile(QStringLiteral("b.txt"), "b"));
    }
    EXPECT_EQ(buffer.size(), 0);
}

TEST(ZipArchive, RefusedWriteReportsTheCountsAndCloses)
{
    RefusingDevice device;
    device.open(QIODevice::WriteOnly);
    ZipArchiveWriter writer(&device);
    ASSERT_TRUE(writer.open());
    // Adding succeeds even on this device, because nothing is written to it yet.
    ASSERT_TRUE(writer.addFile(QStringLiteral("a.txt"), "abc"));
    EXPECT_FALSE(writer.finalize());
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^Failed to write archive data: wrote -1 of (\\d+) bytes$"))
              .match(writer.lastError());
    ASSERT_TRUE(match.hasMatch()) << writer.lastError().toStdString();
    // An archive without entries already takes 22 bytes, so one with an entry must report more.
    // The count is what should have been written, next to the -1 the device returned.
    EXPECT_GT(match.captured(1).toInt(), 22);
    // A failed finalize closes the writer as well, so it does not stay open on a broken device.
    EXPECT_FALSE(writer.isOpen());
}

TEST(ZipArchive, AddsTheRestOfADevice)
{
    QBuffer source;
    source.setData("0123456789");
    source.open(QIODevice::ReadOnly);
    // Reading starts at the device's current position and is not rewound: from offset 4 of ten
    // bytes, the last six are stored.
    source.seek(4);
    QBuffer buffer;
    openForReading(buffer, buildArchive([&](ZipArchiveWriter &writer) {
        EXPECT_TRUE(writer.addFileFromDevice(QStringLiteral("tail.txt"), &source));
    }));
    ZipArchiveReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.extract(QStringLiteral("tail.txt")), QByteArray("456789"));
}

TEST(ZipArchive, EmptyArchiveIsAValidZip)
{
    QBuffer buffer;
    openForReading(buffer, buildArchive([](ZipArchiveWriter &) {}));
    // 22 bytes is the size of a zip end record without a comment, which is all an empty archive
    // contains.
    EXPECT_EQ(buffer.size(), 22);
    ZipArchiveReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    EXPECT_TRUE(reader.fileNames().isEmpty());
}

TEST(ZipArchive, ReaderRejectsWhatIsNoArchive)
{
    struct Case
    {
        QByteArray bytes;
        const char *error;
    };
    // An empty source and bytes without zip structure have separate messages. In both cases the
    // reader stays closed.
    const Case cases[] = {
        {QByteArray(), "No data to read from source"},
        {QByteArray("just some text\n"),
            "Failed to initialize ZIP reader - file may not be a valid ZIP archive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        QBuffer buffer;
        openForReading(buffer, c.bytes);
        ZipArchiveReader reader(&buffer);
        EXPECT_FALSE(reader.open());
        EXPECT_EQ(reader.lastError(), QString::fromLatin1(c.error));
        EXPECT_FALSE(reader.isOpen());
    }
}

TEST(ZipArchive, DamagedEntryDataFailsToExtract)
{
    // The values go through 251 different bytes before they repeat, so the data cannot shrink to a
    // few bytes and the damaged range below lies inside it.
    QByteArray payload;
    for (int i = 0; i < 4000; ++i)
        payload.append(char((i * 7919) % 251));
    QByteArray archive = buildArchive(
        [&](ZipArchiveWriter &writer) { EXPECT_TRUE(writer.addFile(QStringLiteral("data.bin"), payload)); });
    // Local header: 30 fixed bytes, then name and extra field, then the data.
    const int nameLength = uchar(archive[26]) | uchar(archive[27]) << 8;
    // Both lengths are stored low byte first.
    const int extraLength = uchar(archive[28]) | uchar(archive[29]) << 8;
    // For the eight letters of data.bin and no extra field this is 30 + 8 + 0 = 38, and the loop
    // then inverts bytes 78 to 85.
    const int dataStart = 30 + nameLength + extraLength;
    for (int i = 0; i < 8; ++i)
        archive[dataStart + 40 + i] = char(~archive[dataStart + 40 + i]);

    QBuffer buffer;
    openForReading(buffer, archive);
    ZipArchiveReader reader(&buffer);
    // Only entry data was changed. The headers and the directory are intact, so opening succeeds
    // and the damage shows on extraction.
    ASSERT_TRUE(reader.open());
    EXPECT_TRUE(reader.extract(QStringLiteral("data.bin")).isEmpty());
    EXPECT_EQ(reader.lastError(), QStringLiteral("Failed to extract file: data.bin"));
}

// Reads a whole file from the test data folder. If it cannot be opened, the calling test is marked
// as failed and gets an empty array.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(RV_TEST_DATA_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Leaves the process about 1 GiB of address space beyond what it has mapped,
// so an allocation of the size a crafted directory claims would fail.
void limitAddressSpace()
{
    // The first number in statm is the size of the mapped address space in pages. If it cannot be
    // read, it counts as 0 and the limit is 1 GiB in total.
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    // With 50,000 pages mapped this gives 204,800,000 + 1,073,741,824 bytes. An allocation of 1.7
    // GB does not fit into the 1 GiB that is left.
    const rlim_t limit = rlim_t(pages) * 4096 + (rlim_t(1) << 30);
    // The hard limit is lowered too, and an ordinary process cannot raise it again, so this must
    // be called only in a process about to end.
    const rlimit bound {limit, limit};
    setrlimit(RLIMIT_AS, &bound);
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(ZipArchiveDeathTest, EntryDeclaringMoreThanItHoldsFailsWithoutAllocatingIt)
{
    // Both fixtures hold 64 deflated bytes and declare 1.7 GB and 2^31-1.
    for (const char *name : {"declares-1.7GB.zip", "declares-2GiB.zip"}) {
        SCOPED_TRACE(name);
        const QByteArray archive = fixture(name);
        ASSERT_FALSE(archive.isEmpty());
        // The statement runs in a child process, so the lowered limit does not reach the other
        // tests. The caller's limit of 4 GiB is above both declared sizes, so the refusal has to
        // come from the reader itself. Exit code 0 means refused with the expected message; a
        // crash or any other code fails the test.
        EXPECT_EXIT(
            {
                limitAddressSpace();
                QBuffer buffer;
                openForReading(buffer, archive);
                ZipArchiveReader reader(&buffer);
                const bool refused = reader.open()
                    && reader.extract(QStringLiteral("big.bin"), qint64(4) << 30).isEmpty()
                    && reader.lastError() == QStringLiteral("Failed to extract file: big.bin");
                std::_Exit(refused ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(ZipArchive, EntryPassingTheCallersLimitIsRefused)
{
    // An honest entry that inflates to 4 MiB from about 4 KB.
    const QByteArray archive = fixture("inflates-4MiB.zip");
    QBuffer buffer;
    openForReading(buffer, archive);
    ZipArchiveReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.fileSize(QStringLiteral("zeros.bin")), 4 << 20);
    // The limit is inclusive: one byte below the 4,194,304 of the entry refuses it, and exactly
    // that size lets it through.
    EXPECT_TRUE(reader.extract(QStringLiteral("zeros.bin"), (4 << 20) - 1).isEmpty());
    EXPECT_EQ(reader.lastError(), QStringLiteral("Failed to extract file: zeros.bin"));
    // The refused call leaves the reader open and usable, so the same entry can be extracted with
    // a larger limit.
    EXPECT_EQ(reader.extract(QStringLiteral("zeros.bin"), 4 << 20), QByteArray(4 << 20, '\0'));
}

}  // namespace
