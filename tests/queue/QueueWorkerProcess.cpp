// Enqueues, removes and replaces jobs in a queue folder until it is killed,
// printing a line once each call has returned (and "removing <id>" before a
// removal):
//   queue_worker <queue folder> <source folder> <seed> <card name to replace>
// The source folder holds c0.csv…c3.csv, t.svg, g0.gcode…g3.gcode and the
// replacement G-code under the card name.
#include <QCoreApplication>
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
    queue.initialize();
    say("started", QString());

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
            if (queue.enqueueGCodeUpload(sources + '/' + cardName, false, "replacement", 0, 0, 0)
                || token.isNull())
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
            queue.enqueueMergePackage(csv, svg, 210, 297, 10, 10, 10, 10, random.bounded(2), "", "merge", 0);
        } else if (choice < 7) {
            queue.enqueueGCodeUpload(
                sources + QStringLiteral("/g%1.gcode").arg(random.bounded(4)), false, "");
        } else if (queue.count() > 0) {
            rv::queue::RvVantorJob *job = queue.jobs().at(random.bounded(queue.count()));
            const QString id = job->idString();
            say("removing", id);
            queue.removeJob(job, false);
            say("removed", id);
        }
        if (!added.isNull())
            say("added", added.toString(QUuid::WithoutBraces));
    }
}
