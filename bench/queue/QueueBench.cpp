#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

#include "plotter/JNetworkManager.h"
#include "plotter/SdFilesModel.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"

namespace {

using rv::queue::RvVantorJob;
using rv::queue::RvVantorJobQueue;

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_queue";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Start-up logs each pruned or recovered job; that would time the console.
    qInstallMessageHandler(dropMessages);
}

// A queue folder of `jobs` merge jobs with `csvBytes` of payload each, as an
// earlier run leaves it; the jobs wait for the user, so start-up changes none.
QString fillQueueFolder(const QString &root, int jobs, qsizetype csvBytes)
{
    QByteArray csv = "name\n";
    while (csv.size() < csvBytes)
        csv += "Ada Lovelace,12 Analytical Row\n";
    csv.truncate(csvBytes);
    for (int i = 0; i < jobs; ++i) {
        RvVantorJob job;
        job.id = QUuid::createUuid();
        job.createdAt = QDateTime::currentDateTimeUtc();
        job.autoProcess = false;
        job.csvData = csv;
        const QString folder = root + QLatin1Char('/') + job.idString();
        QDir().mkpath(folder);
        QFile manifest(folder + "/manifest.json");
        QFile payload(folder + "/payload.csv");
        if (!manifest.open(QIODevice::WriteOnly) || !payload.open(QIODevice::WriteOnly))
            return {};
        manifest.write(QJsonDocument(job.toManifestJson()).toJson());
        payload.write(csv);
    }
    return root;
}

// 500 job folders holding about 196 MiB, just under the budget.
void BM_InitializeNearTheBudget(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    const QString root = fillQueueFolder(dir.path() + "/vantor-queue", 500, 400 * 1024);
    if (root.isEmpty()) {
        state.SkipWithError("could not write the queue folder");
        return;
    }
    for (auto _ : state) {
        RvVantorJobQueue queue;
        queue.setStorageRoot(root);
        queue.initialize();
        if (queue.count() != 500) {
            state.SkipWithError("jobs went missing");
            return;
        }
    }
}
BENCHMARK(BM_InitializeNearTheBudget)->Unit(benchmark::kMillisecond);

// One merge enqueue into a folder of 1,000 files (500 jobs); the new job is
// removed again between measurements.
void BM_EnqueueAmongAThousandFiles(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    const QString root = fillQueueFolder(dir.path() + "/vantor-queue", 500, 2048);
    QFile csv(dir.path() + "/orders.csv");
    if (root.isEmpty() || !csv.open(QIODevice::WriteOnly) || csv.write("name\nAda\nBob\n") < 0) {
        state.SkipWithError("could not write the queue folder");
        return;
    }
    csv.close();
    RvVantorJobQueue queue;
    queue.setStorageRoot(root);
    queue.initialize();
    for (auto _ : state) {
        queue.enqueueCsvOnly(csv.fileName(), false, QString(), QStringLiteral("Order"));
        state.PauseTiming();
        queue.removeJob(queue.jobs().last(), false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnqueueAmongAThousandFiles)->Unit(benchmark::kMillisecond);

// A card of `files` root-level G-code files named "card-<n>.gcode", and a
// queue beside its link with the first `held` of them waiting to be plotted.
struct CardAndQueue
{
    CardAndQueue(int files, int held)
    {
        rv::plotter::SdFileEntryList entries;
        for (int i = 0; i < files; ++i) {
            rv::plotter::SdFileEntry entry;
            entry.name = entry.fullPath = QStringLiteral("card-%1.gcode").arg(i);
            entries.append(entry);
            names.append(entry.name);
        }
        link.filemodel()->setFiles(entries);
        queue.setStorageRoot(dir.path() + "/vantor-queue");
        queue.setNetworkManager(&link);
        queue.initialize();
        for (int i = 0; i < held; ++i)
            queue.enqueueSdPlotExisting(names.at(i));
    }

    QTemporaryDir dir;
    rv::plotter::JNetworkManager link;
    RvVantorJobQueue queue;
    QStringList names;
};

// Confirming a batch of 500 card files beside 200 queued jobs; the 500 new
// jobs leave again between measurements.
void BM_ConfirmBatchOf500Beside200Jobs(benchmark::State &state)
{
    ensureApplication();
    CardAndQueue setup(700, 200);
    const QStringList batch = setup.names.mid(200);
    for (auto _ : state) {
        state.PauseTiming();
        const QUuid id = setup.queue.prepareSdPlotBatch(batch);
        state.ResumeTiming();
        setup.queue.confirmPendingBatch(id);
        state.PauseTiming();
        if (setup.queue.count() != 700) {
            state.SkipWithError("the batch was not queued");
            return;
        }
        while (setup.queue.count() > 200)
            setup.queue.removeJob(setup.queue.jobs().constLast(), false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConfirmBatchOf500Beside200Jobs)->Unit(benchmark::kMillisecond);

// The unplotted candidates of a card of 1,000 files, 200 of them held by jobs.
void BM_UnplottedCandidatesOfAThousandCardFiles(benchmark::State &state)
{
    ensureApplication();
    CardAndQueue setup(1000, 200);
    for (auto _ : state) {
        // What a fresh card listing runs.
        emit setup.link.filelistCompleted();
    }
    if (setup.queue.unplottedCandidateCount() != 800)
        state.SkipWithError("wrong candidates");
}
BENCHMARK(BM_UnplottedCandidatesOfAThousandCardFiles)->Unit(benchmark::kMillisecond);

}  // namespace
