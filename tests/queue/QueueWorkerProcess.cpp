// Enqueues, removes and replaces jobs in a queue folder until it is killed,
// printing a line once each call has returned (and "removing <id>" before a
// removal). The queue refuses what would pass its disk budget, a replacement
// too, before it asks anything; the worker keeps within it, removing a job
// where an addition wouldn't fit, so every call it makes is one the queue
// takes however far the rounds have grown the queue:
//   queue_worker <queue folder> <source folder> <seed> <card name to replace>
// The source folder holds c0.csv…c3.csv, t.svg, g0.gcode…g3.gcode and the
// replacement G-code under the card name. Exits 3 when the queue didn't ask
// before replacing the card's file.
#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"

namespace {

void say(const char *what, const QString &id)
{
    std::printf("%s %s\n", what, qPrintable(id));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString sources = QString::fromLocal8Bit(argv[2]);
    QRandomGenerator random(QByteArray(argv[3]).toUInt());
    const QString cardName = QString::fromLocal8Bit(argv[4]);

    rv::queue::RvVantorJobQueue queue;
    queue.setStorageRoot(QString::fromLocal8Bit(argv[1]));
    QUuid added;
    QObject::connect(
        &queue, &rv::queue::RvVantorJobQueue::jobAdded, [&added](const QUuid &id) { added = id; });
    QUuid token;
    QObject::connect(&queue, &rv::queue::RvVantorJobQueue::replaceQueuedFileConfirmationRequired,
        [&token](const QString &, const QUuid &asked) { token = asked; });
    // What the queue tells the user says why a call was refused.
    QObject::connect(&queue, &rv::queue::RvVantorJobQueue::toast,
        [](const QString &message, rv::queue::RvVantorJobQueue::ToastSeverity) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        });
    queue.initialize();
    say("started", QString());

    const auto fits = [&queue](qint64 bytes) {
        return queue.storageBytesUsed() + bytes <= rv::queue::RvVantorJobQueue::kDiskBudgetBytes;
    };
    // A job picked at random goes; with `sparingTheCard`, the card's holder
    // goes only when it is the last.
    const auto removeRandomJob = [&queue, &random, &cardName](bool sparingTheCard) {
        QList<rv::queue::RvVantorJob *> candidates;
        for (rv::queue::RvVantorJob *job : queue.jobs()) {
            if (!sparingTheCard || job->uploadedSdFileName != cardName)
                candidates.append(job);
        }
        if (candidates.isEmpty())
            candidates = queue.jobs();
        rv::queue::RvVantorJob *job = candidates.at(random.bounded(int(candidates.size())));
        const QString id = job->idString();
        say("removing", id);
        queue.removeJob(job, false);
        say("removed", id);
    };

    const int replaceAt = random.bounded(6);
    for (int step = 0;; ++step) {
        const auto holder = [&queue, &cardName] {
            for (const rv::queue::RvVantorJob *job : queue.jobs()) {
                if (job->uploadedSdFileName == cardName
                    && job->kind == rv::queue::RvVantorJob::Kind::GCodeUpload)
                    return job->state == rv::queue::RvVantorJobQueue::JobState::AwaitingPlot;
            }
            return false;
        };
        if (step == replaceAt && holder()) {
            const QString replacement = sources + '/' + cardName;
            while (queue.count() > 1 && !fits(QFileInfo(replacement).size()))
                removeRandomJob(true);
            if (queue.enqueueGCodeUpload(replacement, false, "replacement", 0, 0, 0) || token.isNull())
                return 3;
            queue.confirmReplaceQueued(token);
            for (const rv::queue::RvVantorJob *job : queue.jobs()) {
                if (job->gcodePath == cardName)
                    say("replaced", job->idString());
            }
            continue;
        }
        const int choice = random.bounded(10);
        added = QUuid();
        if (choice < 4) {
            const QString csv = sources + QStringLiteral("/c%1.csv").arg(random.bounded(4));
            const QString svg = random.bounded(2) ? sources + "/t.svg" : QString();
            const qint64 bytes = QFileInfo(csv).size() + (svg.isEmpty() ? 0 : QFileInfo(svg).size())
                + rv::queue::RvVantorJobQueue::kMergeAllowanceBytes;
            if (fits(bytes))
                queue.enqueueMergePackage(
                    csv, svg, 210, 297, 10, 10, 10, 10, random.bounded(2), "", "merge", 0);
            else if (queue.count() > 0)
                removeRandomJob(false);
        } else if (choice < 7) {
            const QString gcode = sources + QStringLiteral("/g%1.gcode").arg(random.bounded(4));
            if (fits(QFileInfo(gcode).size()))
                queue.enqueueGCodeUpload(gcode, false, "");
            else if (queue.count() > 0)
                removeRandomJob(false);
        } else if (queue.count() > 0) {
            removeRandomJob(false);
        }
        if (!added.isNull())
            say("added", added.toString(QUuid::WithoutBraces));
    }
}
