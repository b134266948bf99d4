// A project save killed at any moment, through the project file manager's
// save that the window uses: the target is always the old bundle or the
// complete new one, never a partial file.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BundleFixture.h"
#include "ProjectSaveFixture.h"
#include "rvtest/TestFiles.h"

namespace {

using KilledSave = ProjectSave;

TEST_F(KilledSave, LeavesTheOldOrTheCompleteNewBundle)
{
    const QString page = openDocument("big.svg");
    // The page's file grows to about 50 MB that deflate can't shrink, which
    // the save copies as it is: every save takes a while.
    QByteArray source(50 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(1234).fillRange(reinterpret_cast<quint32 *>(source.data()), source.size() / 4);
    rv::test::writeFileBytes(page, source);
    const QByteArray sourceHash = QCryptographicHash::hash(source, QCryptographicHash::Sha1);
    source.clear();

    const QString target = folder.filePath(QStringLiteral("target.rvsp"));
    const QUrl targetUrl = url(QStringLiteral("target.rvsp"));
    manager.setApplicationVersion(QStringLiteral("old"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(manager.saveProject(targetUrl));
    const qint64 saveMicroseconds = timer.nsecsElapsed() / 1000;
    ASSERT_EQ(QCryptographicHash::hash(
                  BundleFixture::readBundle(target).entry("files/0_big.svg"), QCryptographicHash::Sha1),
        sourceHash);
    manager.setApplicationVersion(QStringLiteral("new"));

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    QSet<QString> seen;
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(manager.saveProject(targetUrl) ? 0 : 1);
        const qint64 delay = random.bounded(saveMicroseconds * 3 / 2 + 1);
        usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << delay << " µs");
        const WrittenBundle bundle = BundleFixture::readBundle(target);
        const QString version = bundle.meta.value("meta").toObject().value("appVersion").toString();
        EXPECT_TRUE(version == "old" || version == "new") << "the target must open as a whole bundle";
        ASSERT_FALSE(bundle.names.isEmpty());
        EXPECT_EQ(bundle.names.last(), "meta.json");
        EXPECT_EQ(
            QCryptographicHash::hash(bundle.entry("files/0_big.svg"), QCryptographicHash::Sha1), sourceHash);
        seen.insert(version);
    }
    RecordProperty("versionsSeen", QStringList(seen.values()).join(',').toStdString());
}

}  // namespace
