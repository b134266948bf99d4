// The one way files are replaced: whole or not at all, with the cause told.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "base/FileReplacing.h"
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

}  // namespace
