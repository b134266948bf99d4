// A save killed at any moment: the target is always the old bundle or the
// complete new one, never a partial file.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BundleFixture.h"

namespace {

using KilledSave = BundleFixture;

TEST_F(KilledSave, LeavesTheOldOrTheCompleteNewBundle)
{
    // About 50 MB that deflate can't shrink, so every save takes a while.
    QByteArray source(50 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(1234).fillRange(reinterpret_cast<quint32 *>(source.data()), source.size() / 4);
    const QByteArray sourceHash = QCryptographicHash::hash(source, QCryptographicHash::Sha1);
    addPage("doc-1", write("big.svg", source));
    source.clear();

    data.applicationVersion = QStringLiteral("old");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(save(QStringLiteral("target.rvsp")).ok);
    const qint64 saveMicroseconds = timer.nsecsElapsed() / 1000;
    const QString target = folder.filePath(QStringLiteral("target.rvsp"));
    data.applicationVersion = QStringLiteral("new");

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    QSet<QString> seen;
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            QSaveFile file(target);
            rv::project::ProjectBundleWriter writer(&data);
            _exit(writer.writeProjectBundle(&file) && file.commit() ? 0 : 1);
        }
        const qint64 delay = random.bounded(saveMicroseconds * 3 / 2 + 1);
        usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << delay << " µs");
        const WrittenBundle bundle = readBundle(target);
        const QString version = bundle.meta.value("meta").toObject().value("appVersion").toString();
        EXPECT_TRUE(version == "old" || version == "new") << "the target must open as a whole bundle";
        EXPECT_EQ(bundle.names.last(), "meta.json");
        EXPECT_EQ(
            QCryptographicHash::hash(bundle.entry("files/0_big.svg"), QCryptographicHash::Sha1), sourceHash);
        seen.insert(version);
    }
    RecordProperty("versionsSeen", QStringList(seen.values()).join(',').toStdString());
}

}  // namespace
