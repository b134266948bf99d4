// Temporaries that killed saves leave are swept; everything else, and what a
// live process (this one or another) still writes, stays.
#include "base/StrayTemporaries.h"
#include "base/StrayTemporariesAtStartup.h"

#include "base/FileReplacing.h"
#include "base/LockedTemporary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>

#include <gtest/gtest.h>

#include "rvtest/QtPrinters.h"

namespace {

QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

std::filesystem::path native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

TEST(StrayTemporaries, NamesOfOursOnly)
{
    struct Case
    {
        const char *name;
        bool ours;
    };
    const Case cases[] = {
        {"out.gcode.tmp-Ab3dE9", true},
        {"tools.json.tmp-000000", true},
        {".tmp-Ab3dE9", false},  // a temporary always follows its target's name
        {"out.gcode.tmp-Ab3dE", false},
        {"out.gcode.tmp-Ab3dE90", false},
        {"out.gcode.tmp-Ab3d_9", false},
        {"out.gcode.Ab3dE9", false},
        {"out.gcode", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rv::base::isTemporaryName(c.name), c.ours);
    }
}

TEST(StrayTemporaries, OnlyAbandonedTemporariesOfOursGo)
{
    QTemporaryDir dir;
    touch(dir.filePath("settings.json"));
    touch(dir.filePath("settings.json.tmp-Ab3dE9"));
    touch(dir.filePath("notes.tmp-abc"));
    touch(dir.filePath("photo.backup"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.tmp-Zz9Zz9"));
    ASSERT_TRUE(QFile::link(dir.filePath("settings.json"), dir.filePath("link.tmp-Qq1Qq1")));
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    touch(dir.filePath("sub/palette.json.tmp-Pp2Pp2"));
    // This process is still writing one.
    rv::base::LockedTemporary writing(native(dir.filePath("tools.json")));
    ASSERT_TRUE(writing.isOpen());

    EXPECT_EQ(rv::base::removeStrayTemporaries(native(dir.path())), 1);
    const QString held = QString::fromStdString(writing.path()).section('/', -1);
    EXPECT_EQ(listing(dir.path()),
        (QStringList {"folder.tmp-Zz9Zz9", "link.tmp-Qq1Qq1", "notes.tmp-abc", "photo.backup",
            "settings.json", "sub", held}));
    EXPECT_EQ(listing(dir.filePath("sub")), QStringList {"palette.json.tmp-Pp2Pp2"});

    EXPECT_EQ(rv::base::removeStrayTemporaries(native(dir.path()), true), 1);
    EXPECT_TRUE(listing(dir.filePath("sub")).isEmpty());
    ASSERT_TRUE(writing.commit());
    EXPECT_TRUE(QFile::exists(dir.filePath("tools.json")));
}

// Another running instance in the middle of a save keeps its temporary; once
// that process is killed, the next sweep takes it and leaves the target alone.
TEST(StrayTemporaries, AnotherInstancesSaveStaysUntilItIsKilled)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("palettes.json");
    touch(target);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(RV_HOLDING_TEMPORARY_CHILD), {target});
        ASSERT_TRUE(child.waitForReadyRead(60000));
        ASSERT_EQ(child.readAll(), "ready\n");
        ASSERT_EQ(listing(dir.path()).size(), 2);

        EXPECT_EQ(rv::base::removeStrayTemporaries(native(dir.path())), 0);
        EXPECT_EQ(listing(dir.path()).size(), 2);

        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(rv::base::removeStrayTemporaries(native(dir.path())), 1);
        EXPECT_EQ(listing(dir.path()), QStringList {"palettes.json"});
        EXPECT_EQ(QFile(target).size(), 1);
    }
}

// A save that begins while a sweep runs keeps its file: the sweep only takes
// what nobody holds, and the saver checks its name still leads to its file.
TEST(StrayTemporaries, SavesDuringSweepsAllSucceed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("toolsets.json");
    for (int round = 0; round < 200; ++round) {
        rv::base::FileReplacer file(target);
        rv::base::removeStrayTemporaries(native(dir.path()));
        ASSERT_TRUE(file.write(QByteArray::number(round)));
        ASSERT_TRUE(file.finalize());
    }
    EXPECT_EQ(listing(dir.path()), QStringList {"toolsets.json"});
}

void age(const QString &path, std::chrono::seconds by)
{
    std::filesystem::last_write_time(native(path), std::filesystem::file_time_type::clock::now() - by);
}

// A file's time may run ahead of the clock (a fresh write's fine-grained
// stamp, a file server's clock): nobody holds it, so it goes all the same.
TEST(StrayTemporaries, AStrayStampedAheadOfTheClockGoes)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QString stray = dir.filePath("settings.json.tmp-Ab3dE9");
    touch(stray);
    age(stray, -1h);
    EXPECT_EQ(rv::base::removeStrayTemporaries(native(dir.path())), 1);
    EXPECT_TRUE(listing(dir.path()).isEmpty());
}

// Saves killed in a folder of the user's own (a template beside the user's
// files) leave temporaries no start-up sweep visits: the next replacing write
// into that folder takes those that are old enough, and only those.
TEST(StrayTemporaries, TheNextWriteIntoAFolderSweepsItsOldStrays)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QString target = dir.filePath("card.svg");
    for (int kill = 0; kill < 3; ++kill) {
        QProcess child;
        child.start(QStringLiteral(RV_HOLDING_TEMPORARY_CHILD), {target});
        ASSERT_TRUE(child.waitForReadyRead(60000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
    }
    QStringList killed = listing(dir.path());
    ASSERT_EQ(killed.size(), 3);
    for (const QString &name : killed)
        age(dir.filePath(name), 11min);
    touch(dir.filePath("card.svg.tmp-Fr3sh1"));  // may be another process's save on a lockless mount
    touch(dir.filePath("notes.tmp-abc"));
    touch(dir.filePath("photo.svg.tmp-Ab3dE"));
    for (const char *name : {"notes.tmp-abc", "photo.svg.tmp-Ab3dE"})
        age(dir.filePath(name), 48h);
    // Another instance in the middle of a long save keeps its file, however old.
    QProcess writer;
    writer.start(QStringLiteral(RV_HOLDING_TEMPORARY_CHILD), {dir.filePath("other.svg")});
    ASSERT_TRUE(writer.waitForReadyRead(60000));
    const QStringList held = listing(dir.path()).filter("other.svg.tmp-");
    ASSERT_EQ(held.size(), 1);
    age(dir.filePath(held.at(0)), 48h);

    ASSERT_TRUE(rv::base::writeFileReplacing(dir.filePath("list.csv"), [] { return QByteArray("a,b\n"); }));
    EXPECT_EQ(listing(dir.path()),
        (QStringList {
            "card.svg.tmp-Fr3sh1", "list.csv", "notes.tmp-abc", held.at(0), "photo.svg.tmp-Ab3dE"}));
    writer.kill();
    writer.waitForFinished();
}

// The data and configuration folders and the store folders named are swept
// with their subfolders, a further folder (the settings' own, the last
// export's) by itself.
TEST(StrayTemporaries, TheStartupSweepCoversTheDataConfigurationAndNamedFolders)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QTemporaryDir store;
    QTemporaryDir exported;
    ASSERT_TRUE(QDir().mkpath(data + "/toolsets") && QDir().mkpath(config)
        && QDir().mkpath(store.filePath("ToolLibrary")) && QDir().mkpath(exported.filePath("sub")));
    const QStringList strays {data + "/toolsets/pens.json.tmp-Ab3dE9", config + "/profiles.json.tmp-Ab3dE9",
        store.filePath("ToolLibrary/{0c1d}.json.tmp-Ab3dE9"), exported.filePath("card.gcode.tmp-Ab3dE9")};
    for (const QString &path : strays)
        touch(path);
    touch(data + "/toolsets/pens.json");
    touch(store.filePath("ToolLibrary/{0c1d}.json"));
    touch(exported.filePath("sub/deep.gcode.tmp-Ab3dE9"));

    rv::base::removeStrayTemporariesAtStartup({store.path()}, {exported.path()});
    for (const QString &path : strays)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(data + "/toolsets/pens.json"));
    EXPECT_TRUE(QFile::exists(store.filePath("ToolLibrary/{0c1d}.json")));
    EXPECT_TRUE(QFile::exists(exported.filePath("sub/deep.gcode.tmp-Ab3dE9")));
}

}  // namespace
