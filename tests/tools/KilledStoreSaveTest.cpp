// Kills a process at random instants while it saves the settings, a tool, a
// toolset, a palette and a profile, again and again: every file must read
// back as one whole round, the old or the new, and the next start must find
// no lock left behind.
#include "settings/JSettings.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/ToolPaths.h"
#include "tools/profiles/RvProfile.h"
#include "tools/profiles/RvProfileManager.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

#include "StoreRounds.h"

namespace {

using namespace rv::test::storeRounds;

// The round each store holds, in the order the child saves them. Reading
// the settings is the next start: it finds no lock left behind.
QList<int> savedRounds()
{
    rv::settings::JSettings settings;
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_FALSE(QFile::exists(settings.fileName() + QStringLiteral(".lock")));
    const int settingsRound = settings.value(QStringLiteral("probe/round"), 0).toInt();
    EXPECT_EQ(roundOf(settings.value(QStringLiteral("probe/payload")).toString()), settingsRound);

    rv::tools::RvTool tool;
    EXPECT_TRUE(tool.loadJsonFromFile(
        rv::tools::ToolPaths::toolFolder() + QLatin1Char('/') + kToolID + QStringLiteral(".json")));
    rv::tools::RvToolGrouping toolset;
    EXPECT_TRUE(toolset.loadJsonFromFile(rv::tools::ToolPaths::toolsetFolder() + QLatin1Char('/')
        + kToolsetUuid.toString(QUuid::WithBraces) + QStringLiteral(".json")));
    rv::tools::RvPaletteWrapper palette;
    EXPECT_TRUE(
        palette.loadFromDisk(rv::tools::ToolPaths::userPalettesFolder() + QLatin1Char('/') + kPaletteFile));
    const rv::tools::RvProfile profile = rv::tools::RvProfile::loadFromFile(
        rv::tools::RvProfileManager::profileFolder() + QLatin1Char('/') + kProfileFile);
    EXPECT_TRUE(profile.isValid);
    return {settingsRound, roundOf(tool.name()), roundOf(toolset.name()), roundOf(palette.name()),
        roundOf(profile.name)};
}

TEST(KilledStoreSave, EveryStoreIsOneWholeRoundAndNoLockIsLeftBehind)
{
    std::mt19937 random(137);
    std::uniform_int_distribution<int> pause(0, 30);
    int lastRound = 0;
    for (int kill = 0; kill < 200; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        child.start(QStringLiteral(RV_STORE_SAVING_CHILD), {});
        ASSERT_TRUE(child.waitForStarted());
        // From its first saved round on: each store then has a whole file.
        ASSERT_TRUE(child.waitForReadyRead(60000));
        QThread::msleep(static_cast<unsigned long>(pause(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child stopped on its own: a save failed";

        const QList<int> rounds = savedRounds();
        // Saved in this order, so a kill leaves a prefix of the stores one
        // round ahead of the rest.
        const int newest = rounds.first();
        EXPECT_GE(newest, lastRound);
        for (int store = 1; store < rounds.size(); ++store) {
            EXPECT_LE(rounds[store], rounds[store - 1]) << "store " << store;
            EXPECT_GE(rounds[store], newest - 1) << "store " << store;
        }
        lastRound = newest;
    }
}

}  // namespace
