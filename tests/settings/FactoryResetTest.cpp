// factoryReset empties the store and the user's files, then relaunches.
#include "settings/JSettings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "rvtest/IsolatedUserFolders.h"
#include "rvtest/TestFiles.h"

namespace {

QString location(QStandardPaths::StandardLocation type)
{
    return QStandardPaths::writableLocation(type);
}

TEST(FactoryReset, EmptiesStoreAndUserFilesThenRelaunchesWithTheSameArguments)
{
    rv::test::resetSettingsStores();
    {
        // The scope destroys this object before the child starts, so the child finds the values in
        // the store and no live object here holds them.
        rv::settings::JSettings settings;
        settings.setUnitsInMM(true);
        settings.setLastSelectedPaletteForID(3, QStringLiteral("P1"));
        settings.setValue(QStringLiteral("plotterVersion"), 4);
    }
    const QString generic = location(QStandardPaths::GenericDataLocation) + QStringLiteral("/RivvelVantor");
    const QString appLocal = location(QStandardPaths::AppLocalDataLocation);
    const QString customColors
        = location(QStandardPaths::AppDataLocation) + QStringLiteral("/customColors.dat");
    const QStringList removed {
        generic + "/ToolLibrary/pen.json",
        generic + "/ToolGroupings/set.json",
        generic + "/UserPalettes/p.json",
        generic + "/Profiles/profile.json",
        appLocal + "/RivvelVantor/ToolGroupings/mine.json",
        customColors,
    };
    // Near misses of the list above: another file type in an emptied folder, a JSON file one level
    // deeper, and a folder the reset does not touch.
    const QStringList kept {
        generic + "/ToolLibrary/notes.txt",
        generic + "/ToolLibrary/nested/deep.json",
        generic + "/Other/keep.json",
        appLocal + "/RivvelVantor/ToolGroupings/readme.txt",
    };
    for (const QString &path : removed + kept)
        rv::test::writeFileBytes(path, "{}");

    const QString report = rv::test::IsolatedUserFolders::root() + QStringLiteral("/relaunch-report.txt");
    QProcess child;
    // Starting from this process's environment passes its settings on to the child; the added
    // variable tells the relaunched copy where to write its report.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RV_FACTORY_RESET_REPORT"), report);
    child.setProcessEnvironment(env);
    // The argument with a space shows that arguments are handed on one by one. Split at the space,
    // the report would hold three lines instead of two.
    child.start(
        QStringLiteral(RV_FACTORY_RESET_CHILD), {QStringLiteral("--open"), QStringLiteral("a b.svg")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);

    // The child may end before the copy it launched has written anything, and QProcess does not
    // track that copy, so the report is polled for. It is written through QSaveFile, so once it
    // exists it is complete.
    const QDeadlineTimer deadline(30000);
    while (!QFile::exists(report) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(report)) << "the program was not relaunched";
    EXPECT_EQ(rv::test::readFileBytes(report), QByteArray("--open\na b.svg"));

    for (const QString &path : removed)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : kept)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(rv::settings::JSettings().allKeys().isEmpty());
}

}  // namespace
