// The one way files are replaced: whole or not at all, with the cause told.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/FileReplacing.h"
#include "base/LockedTemporary.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/RefusingFolder.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::test::RefusingFolder;

const QByteArray kPrevious = QByteArrayLiteral("{\"previous\": true}\n");

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void writePrevious(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(kPrevious), kPrevious.size());
}

TEST(FileReplacing, ReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.json");
    writePrevious(path);
    const QByteArray bytes(100000, 'a');
    QString error = "untouched";
    ASSERT_TRUE(rv::base::writeFileReplacing(
        path, [&bytes] { return bytes; }, &error));
    EXPECT_EQ(rv::test::readFileBytes(path), bytes);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(entries(dir.path()), QStringList {"data.json"});

    rv::base::FileReplacer streamed(path);
    EXPECT_TRUE(streamed.write("one "));
    EXPECT_EQ(streamed.device()->write("two"), 3);
    ASSERT_TRUE(streamed.finalize());
    EXPECT_EQ(rv::test::readFileBytes(path), "one two");
}

// A replaced file keeps its permissions and a new one gets what the umask
// leaves; a link leads the write to its file and stays a link, and a link
// that leads nowhere is replaced itself.
TEST(FileReplacing, WhatThePathLeadsToIsReplaced)
{
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const auto write = [](const fs::path &path) {
        return rv::base::writeFileReplacing(
            QString::fromStdString(path.string()), [] { return QByteArray("new"); });
    };
    const mode_t mask = ::umask(022);
    ::umask(mask);

    writePrevious(QString::fromStdString((folder / "kept.txt").string()));
    fs::permissions(
        folder / "kept.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(write(folder / "kept.txt"));
    EXPECT_EQ(fs::status(folder / "kept.txt").permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(write(folder / "fresh.txt"));
    EXPECT_EQ(static_cast<mode_t>(fs::status(folder / "fresh.txt").permissions()), 0666 & ~mask);

    fs::create_directory(folder / "real");
    writePrevious(QString::fromStdString((folder / "real" / "target.txt").string()));
    fs::create_symlink(folder / "real" / "target.txt", folder / "link.txt");
    ASSERT_TRUE(write(folder / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(
        rv::test::readFileBytes(QString::fromStdString((folder / "real" / "target.txt").string())), "new");

    fs::create_symlink(folder / "nowhere.txt", folder / "dangling.txt");
    ASSERT_TRUE(write(folder / "dangling.txt"));
    EXPECT_FALSE(fs::is_symlink(folder / "dangling.txt"));
    EXPECT_FALSE(fs::exists(folder / "nowhere.txt"));
    EXPECT_EQ(rv::test::readFileBytes(QString::fromStdString((folder / "dangling.txt").string())), "new");
}

// A folder that can't exist (a file stands in its place) and a folder on a
// full or read-only disk: each write fails, says where and why, and leaves
// what was there byte for byte, with no temporary file beside it.
TEST(FileReplacing, FailedWritesKeepThePreviousFileAndNameTheCause)
{
    QTemporaryDir dir;
    writePrevious(dir.filePath("folder"));
    const QString underFile = dir.filePath("folder/data.json");
    QString error;
    EXPECT_FALSE(rv::base::writeFileReplacing(
        underFile, [] { return QByteArray("new"); }, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Couldn't save \"%1\": ").arg(underFile)))
        << error.toStdString();
    EXPECT_EQ(rv::test::readFileBytes(dir.filePath("folder")), kPrevious);
    EXPECT_EQ(entries(dir.path()), QStringList {"folder"});

    for (const auto refusal : {RefusingFolder::Refusal::Full, RefusingFolder::Refusal::ReadOnly}) {
        SCOPED_TRACE(refusal == RefusingFolder::Refusal::Full ? "full" : "read-only");
        RefusingFolder disk(dir.filePath("disk"));
        if (!disk.isReady())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString path = disk.path() + "/data.json";
        writePrevious(path);
        ASSERT_TRUE(disk.refuse(refusal));
        const QStringList before = entries(disk.path());

        // Small enough to sit in the write buffer: only the final flush fails.
        error.clear();
        EXPECT_FALSE(rv::base::writeFileReplacing(
            path, [] { return QByteArray("{}"); }, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Couldn't save \"%1\": ").arg(path)))
            << error.toStdString();
        EXPECT_FALSE(rv::base::writeFileReplacing(path, [] { return QByteArray(200000, 'b'); }));

        rv::base::FileReplacer streamed(path);
        streamed.write(QByteArray(70000, 'c'));
        EXPECT_FALSE(streamed.finalize());

        EXPECT_EQ(rv::test::readFileBytes(path), kPrevious);
        EXPECT_EQ(entries(disk.path()), before);
    }
}

TEST(FileReplacing, ContentThatCouldNotBeMadeLeavesTheTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bundle.zip");
    writePrevious(path);
    rv::base::FileReplacer file(path);
    EXPECT_TRUE(file.write("partial"));
    file.setFailed("the archive could not be finished");
    EXPECT_FALSE(file.write("more"));
    QString error;
    EXPECT_FALSE(file.finalize(&error));
    EXPECT_EQ(error, QStringLiteral("Couldn't save \"%1\": the archive could not be finished").arg(path));
    EXPECT_EQ(rv::test::readFileBytes(path), kPrevious);
    EXPECT_EQ(entries(dir.path()), QStringList {"bundle.zip"});
}

// A name the file system can't be given exactly would reach another file:
// bytes cut at a NUL name "data.json", a lone surrogate or a replacement
// character stands for bytes that aren't there. Nothing is written anywhere.
TEST(FileReplacing, NamesThatCantBeEncodedExactlyWriteNothing)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("data.json");
    writePrevious(kept);
    const QString names[] {
        kept + QChar(0) + QStringLiteral("x"),
        dir.filePath(QStringLiteral("data") + QChar(0xD800) + QStringLiteral(".json")),
        dir.filePath(QStringLiteral("data") + QChar(QChar::ReplacementCharacter) + QStringLiteral(".json")),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        EXPECT_FALSE(rv::base::writeFileReplacing(
            name, [] { return QByteArrayLiteral("new"); }, &error));
        EXPECT_TRUE(error.endsWith("the name can't be represented in the file system's encoding"))
            << error.toStdString();
        EXPECT_EQ(rv::test::readFileBytes(kept), kPrevious);
        EXPECT_EQ(entries(dir.path()), QStringList {"data.json"});
    }
}

// A writer that opens the file by its name (a printer) writes the temporary;
// the target is replaced only at finalize, and a failure leaves it as it was.
TEST(FileReplacing, AWriterByNameFillsTheTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.pdf");
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "working");
        writePrevious(path);
        rv::base::FileReplacer sheet(path);
        const QString temporary = sheet.temporaryPath();
        ASSERT_TRUE(temporary.startsWith(path + ".tmp-")) << temporary.toStdString();
        QFile byName(temporary);
        ASSERT_TRUE(byName.open(QIODevice::WriteOnly | QIODevice::Truncate));
        byName.write("%PDF");
        byName.close();
        EXPECT_EQ(rv::test::readFileBytes(path), kPrevious);
        if (fails)
            sheet.setFailed("nothing was printed");
        EXPECT_EQ(sheet.finalize(), !fails);
        EXPECT_EQ(rv::test::readFileBytes(path), fails ? kPrevious : QByteArray("%PDF"));
        EXPECT_EQ(entries(dir.path()), QStringList {"sheet.pdf"});
    }
    EXPECT_TRUE(rv::base::FileReplacer(dir.filePath("no/such/sheet.pdf")).temporaryPath().isEmpty());
}

// Both kinds replace whole and leave nothing beside; only a user's file
// sweeps its folder of the old temporaries killed saves left.
TEST(FileReplacing, OnlyAUsersFileSweepsItsFolder)
{
    using Kind = rv::base::FileReplacer::Kind;
    for (const Kind kind : {Kind::UserFile, Kind::PrivateToThisRun}) {
        const bool user = kind == Kind::UserFile;
        SCOPED_TRACE(user ? "user file" : "private to this run");
        QTemporaryDir dir;
        const QString stray = dir.filePath("old.bin.tmp-Ab3dE9");
        writePrevious(stray);
        std::filesystem::last_write_time(QFile::encodeName(stray).toStdString(),
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        const QString path = dir.filePath("page.bin");
        ASSERT_TRUE(rv::base::writeFileReplacing(
            path, [] { return QByteArray("page"); }, nullptr, kind));
        EXPECT_EQ(rv::test::readFileBytes(path), "page");
        EXPECT_EQ(entries(dir.path()),
            user ? QStringList {"page.bin"} : (QStringList {"old.bin.tmp-Ab3dE9", "page.bin"}));
    }
}

// A name up to the file system's 255 bytes saves: the temporary beside it
// then carries a shortened name, still one the sweep of killed saves knows.
TEST(FileReplacing, NamesUpToTheLongestTheFileSystemTakesSave)
{
    struct Case
    {
        const char *what;
        QString name;
    };
    const QString extension = QStringLiteral(".gcode");
    const Case cases[] = {
        {"244 bytes", QString(244 - extension.size(), u'a') + extension},
        {"245 bytes", QString(245 - extension.size(), u'b') + extension},
        {"255 bytes", QString(255 - extension.size(), u'c') + extension},
        // 84 three-byte characters and 3 bytes more: a cut in the middle of one would split it.
        {"255 bytes of UTF-8", QString(84, QChar(0x20ac)) + QStringLiteral("x.b")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.toUtf8().size(), 255);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(rv::base::writeFileReplacing(path, [] { return QByteArray("G21\n"); }));
        EXPECT_EQ(rv::test::readFileBytes(path), "G21\n");

        rv::base::FileReplacer cutShort(path);
        const QString temporary = cutShort.temporaryPath();
        ASSERT_FALSE(temporary.isEmpty());
        const QByteArray temporaryName = QFile::encodeName(QFileInfo(temporary).fileName());
        EXPECT_LE(temporaryName.size(), 255);
        EXPECT_TRUE(QString::fromUtf8(temporaryName).toUtf8() == temporaryName);
        EXPECT_TRUE(rv::base::isTemporaryName(temporaryName.toStdString()));
        EXPECT_TRUE(entries(dir.path()).contains(QFileInfo(temporary).fileName()));
    }
    EXPECT_EQ(entries(dir.path()).size(), int(std::size(cases)));
}

}  // namespace
