// The start-up sweep reaches the settings file's folder and the folder the
// user last exported to, beside the application's own folders.
#include "settings/StartupSweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "settings/JSettings.h"

namespace {

// A failed ASSERT_TRUE leaves this helper but not the test that called it, which goes on with the
// file absent.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(StartupSweep, TakesTheStraysOfTheSettingsAndTheLastExportFolder)
{
    QTemporaryDir exported;
    const QString settingsFolder = QFileInfo(rv::settings::JSettings().fileName()).absolutePath();
    // QFile does not create missing folders, so the settings folder has to exist before a stray
    // can be put there.
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    rv::settings::JSettings().setExportFilesDialogPath(QUrl::fromLocalFile(exported.path()));
    const QStringList strays {
        settingsFolder + "/other.conf.tmp-Ab3dE9", exported.filePath("card.gcode.tmp-Ab3dE9")};
    for (const QString &path : strays)
        touch(path);
    // The finished export differs from its stray just by the suffix, and it has to survive.
    touch(exported.filePath("card.gcode"));

    // The argument is empty, so both folders must come from the settings written above.
    rv::settings::removeStrayTemporariesAtStartup({});
    for (const QString &path : strays)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(exported.filePath("card.gcode")));
}

}  // namespace
