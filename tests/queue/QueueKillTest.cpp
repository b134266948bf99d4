// A worker killed at random moments while it enqueues, removes and replaces
// jobs: after each restart every job whose call returned is back whole, one
// cut short is back whole, quarantined or gone, and no half-written file
// is read.
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include "QueueFixture.h"

namespace rv::test {
namespace {

class KilledQueue : public QueueFixture
{
protected:
    // `takenBytes`: the queue's folder starts with that much of its disk
    // budget taken, as a queue that has grown for a while.
    void runKilledRounds(quint32 seed, qint64 takenBytes = 0);
};

QByteArray filled(char letter, int size)
{
    QByteArray bytes = "name\n";
    while (bytes.size() < size)
        bytes += QByteArray(40, letter) + '\n';
    return bytes;
}

// Forty rounds of a worker driven by the seed, each killed at a moment the
// seed picks.
void KilledQueue::runKilledRounds(quint32 seed, qint64 takenBytes)
{
    if (takenBytes > 0) {
        // A file of that size without its blocks: the budget counts sizes.
        QDir().mkpath(root());
        QFile taken(root() + "/taken.bin");
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly) && taken.resize(takenBytes));
    }
    QSet<QByteArray> csvs, gcodes;
    for (int i = 0; i < 4; ++i) {
        csvs << filled(char('a' + i), 2 * 1024 * 1024);
        writeSource(QStringLiteral("c%1.csv").arg(i), filled(char('a' + i), 2 * 1024 * 1024));
        gcodes << QByteArray(1536 * 1024, char('0' + i));
        writeSource(QStringLiteral("g%1.gcode").arg(i), QByteArray(1536 * 1024, char('0' + i)));
    }
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    writeSource("t.svg", svg);
    const QByteArray replacement(300 * 1024, 'R');
    gcodes << replacement << "G0 X1\n";  // and what the card holders start with
    const QString sources = QFileInfo(writeSource("r.gcode", replacement)).absolutePath();

    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    QSet<QString> alive;
    int cutShortSeen = 0;
    for (int round = 0; round < 40; ++round) {
        // A job on the card whose file the worker will ask to replace.
        const QString cardName = QStringLiteral("r%1.gcode").arg(round);
        writeSource(cardName, replacement);
        auto holder = savedJob(JobState::AwaitingPlot, Kind::GCodeUpload);
        holder->gcodePath = "old.gcode";
        holder->uploadedSdFileName = cardName;
        writeFolder(*holder);
        alive << holder->idString();

        QProcess worker;
        worker.start(
            QStringLiteral(RV_QUEUE_WORKER), {root(), sources, QString::number(random.generate()), cardName});
        ASSERT_TRUE(worker.waitForStarted());
        const int delayMs = random.bounded(400);
        QThread::msleep(delayMs);
        worker.kill();
        ASSERT_TRUE(worker.waitForFinished());
        ASSERT_NE(worker.exitCode(), 3)
            << "the replace question wasn't asked: " << worker.readAllStandardError().toStdString();
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << delayMs << " ms");

        QSet<QString> expected = alive;
        QSet<QString> removed;
        QString replacedId;
        QString removing;  // a removal that may have been cut short
        for (const QByteArray &line : worker.readAllStandardOutput().split('\n')) {
            const QString id = QString::fromLatin1(line.mid(line.indexOf(' ') + 1));
            if (line.startsWith("added "))
                expected << id;
            if (line.startsWith("removing "))
                removing = id;
            if (line.startsWith("removed ")) {
                expected.remove(id);
                removed << id;
                removing.clear();
            }
            if (line.startsWith("replaced "))
                replacedId = id;
        }

        // What the worker left parses wherever it stands: written whole or not at all.
        const auto parsesIfThere = [](const QString &path) {
            bool ok = false;
            queue::readJsonObject(path, &ok);
            return ok || !QFile::exists(path);
        };
        EXPECT_TRUE(parsesIfThere(root() + "/index.json"));
        for (const QString &name : QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            EXPECT_TRUE(parsesIfThere(root() + '/' + name + "/manifest.json")) << name.toStdString();

        const auto queue = startQueue();
        EXPECT_LE(queue->restoreFailureCount(), 1);
        cutShortSeen += queue->restoreFailureCount();
        QSet<QString> restored;
        for (const queue::RvVantorJob *job : queue->jobs()) {
            restored << job->idString();
            const QString folder = folderOf(job->id);
            if (job->kind == Kind::Merge) {
                EXPECT_TRUE(csvs.contains(job->csvData)) << "a half-written CSV was read";
                EXPECT_TRUE(job->templateData.isEmpty() || job->templateData == svg);
            } else {
                EXPECT_TRUE(gcodes.contains(readFileBytes(folder + '/' + job->gcodePath)))
                    << "a half-written G-code file was read";
            }
        }
        // Only the call cut short may have added a job, or removed one.
        QSet<QString> missing = expected - restored;
        missing.remove(removing);
        EXPECT_TRUE(missing.isEmpty()) << "lost " << QStringList(missing.values()).join(", ").toStdString();
        EXPECT_LE((restored - expected).size(), 1);
        for (const QString &id : removed)
            EXPECT_FALSE(restored.contains(id)) << "removed job back: " << id.toStdString();
        if (!replacedId.isEmpty() && restored.contains(replacedId)) {
            const queue::RvVantorJob *job = queue->jobById(QUuid::fromString(replacedId));
            EXPECT_EQ(job->kind, Kind::GCodeUpload);
            EXPECT_EQ(job->gcodePath, cardName);
        }
        EXPECT_EQ(indexOrder(), ids(*queue));
        alive = restored;
    }
    RecordProperty("quarantined", cutShortSeen);
}

TEST_F(KilledQueue, KeepsEveryJobWhoseCallReturned)
{
    runKilledRounds(QRandomGenerator::global()->generate());
}

// The seed under which a worker once had its replacement refused unasked: its
// queue had grown to the disk budget, which refuses a replacement before the
// question. The rounds start with room for one G-code job and little more,
// as that queue stood.
TEST_F(KilledQueue, KeepsEveryJobUnderTheSeedThatOnceWentUnasked)
{
    runKilledRounds(3268575657u, queue::RvVantorJobQueue::kDiskBudgetBytes - 1728 * 1024);
}

}  // namespace
}  // namespace rv::test
