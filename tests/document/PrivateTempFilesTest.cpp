/*
 * Checks the per-user temporary folder and the files written into it, using the real file system.
 * The folder must be a real directory owned by the current user with mode 0700; otherwise its path
 * comes back empty and writing is refused as well. Files get a unique name and mode 0600, and one
 * whose writer fails is removed. The tests share the one real folder of the user running them, so
 * each starts and ends by deleting it and they must not run at the same time.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "document/PrivateTempFiles.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

// Spells the path out again instead of asking the tested code, so a change to the folder's name or
// place shows up as a failure.
QString expectedFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/rivvel-vantor-")
        + QString::number(::getuid());
}

// lstat looks at a link itself and not at its target. The struct starts zeroed, so a path that
// does not exist yields mode 0, which matches none of the expected modes.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class PrivateTempFiles : public testing::Test
{
protected:
    // Also cleans up beforehand, since the folder outlives the process and an aborted run may have
    // left it behind.
    void SetUp() override { removeFolder(); }
    void TearDown() override { removeFolder(); }

    static void removeFolder()
    {
        const QString folder = expectedFolder();
        // A link is deleted as a file, so that the recursive removal does not work on the
        // directory it points to.
        if (QFileInfo(folder).isSymLink())
            QFile::remove(folder);
        else
            QDir(folder).removeRecursively();
    }
};

TEST_F(PrivateTempFiles, FolderBelongsToTheUserAlone)
{
    EXPECT_EQ(rv::document::privateTempFolder(), expectedFolder());
    EXPECT_EQ(modeOf(expectedFolder()), mode_t(0700));

    ::chmod(QFile::encodeName(expectedFolder()).constData(), 0755);
    // An existing folder with looser rights is accepted, but is tightened to 0700 again before its
    // path is returned.
    EXPECT_EQ(rv::document::privateTempFolder(), expectedFolder());
    EXPECT_EQ(modeOf(expectedFolder()), mode_t(0700));
}

TEST_F(PrivateTempFiles, SymbolicLinkInItsPlaceIsRefused)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), expectedFolder()));
    EXPECT_EQ(rv::document::privateTempFolder(), QString());
    EXPECT_EQ(
        rv::document::writePrivateTempFile("rivvel-merge-", "1", "csv", QByteArray("a,b\n")), QString());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(PrivateTempFiles, FolderOfAnotherUserIsRefused)
{
    ASSERT_EQ(rv::document::privateTempFolder(), expectedFolder());
    // Giving a folder away needs root, so for ordinary users the test is skipped instead of
    // failing.
    if (::chown(QFile::encodeName(expectedFolder()).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can hand the folder to another user";
    EXPECT_EQ(rv::document::privateTempFolder(), QString());
}

TEST_F(PrivateTempFiles, FilesAreCreatedExclusivelyWithTheStampBeforeTheSuffix)
{
    // Prefix, stamp and suffix are the same in both calls; only the six characters in between keep
    // the second file from replacing the first.
    const QString first
        = rv::document::writePrivateTempFile("rivvel-merge-", "1765860000123", "csv", QByteArray("a,b\n"));
    const QString second
        = rv::document::writePrivateTempFile("rivvel-merge-", "1765860000123", "csv", QByteArray("c,d\n"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);

    const QRegularExpression name(QStringLiteral("^rivvel-merge-[A-Za-z0-9]{6}-1765860000123\\.csv$"));
    for (const QString &path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QFileInfo(path).absolutePath(), expectedFolder());
        EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch());
        EXPECT_EQ(modeOf(path), mode_t(0600));
    }
    EXPECT_EQ(rv::test::readFileBytes(first), QByteArray("a,b\n"));
    EXPECT_EQ(rv::test::readFileBytes(second), QByteArray("c,d\n"));
}

TEST_F(PrivateTempFiles, FailedWriteLeavesNothing)
{
    // The writer puts seven bytes into the file, then returns 7 < 0, which is false and means
    // failure. So a partly written file exists by then and has to be deleted.
    const QString path = rv::document::writePrivateTempFile(
        "rvsvg-clip-", "5", "png", [](QFileDevice &file) { return file.write("partial") < 0; });
    EXPECT_EQ(path, QString());
    EXPECT_TRUE(QDir(expectedFolder()).isEmpty());
}

}  // namespace
