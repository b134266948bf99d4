// Kills a process in the middle of saving the settings, again and again: the
// store must always read as one whole round, and the next start must not
// find a lock left behind.
#include "settings/JSettings.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(KilledSave, SettingsAreAlwaysOneWholeRoundAndLeaveNoLockBehind)
{
    std::mt19937 random(37);
    std::uniform_int_distribution<int> pause(0, 40);
    const QString lockPath = rv::settings::JSettings().fileName() + QStringLiteral(".lock");
    int lastRound = 0;
    for (int kill = 0; kill < 40; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        child.start(QStringLiteral(RV_SAVING_CHILD), {});
        ASSERT_TRUE(child.waitForStarted());
        // From its first saved round on, so a slow start on a loaded machine
        // can't leave every kill before the first save.
        ASSERT_TRUE(child.waitForReadyRead(60000));
        QThread::msleep(static_cast<unsigned long>(pause(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        rv::settings::JSettings settings;
        EXPECT_EQ(settings.status(), QSettings::NoError);
        EXPECT_FALSE(QFile::exists(lockPath));
        const int round = settings.value(QStringLiteral("probe/round"), 0).toInt();
        EXPECT_GE(round, lastRound);
        const QString payload = settings.value(QStringLiteral("probe/payload")).toString();
        if (round > 0) {
            EXPECT_EQ(payload, QString::number(round).repeated(2000));
        }
        lastRound = round;
    }
    EXPECT_GT(lastRound, 0) << "no save finished between the kills";
}

}  // namespace
