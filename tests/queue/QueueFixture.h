/*
 * Gives queue tests a storage folder inside a temporary directory, and the means to fill it before
 * a queue reads it. A test builds jobs with savedJob, writes them with writeFolder, may fix their
 * order with writeIndex, and then starts a queue on the same root. Writer, queue and later checks
 * meet only through the disk, by paths derived from root and the job's id. Toasts from a queue
 * made here collect in one list of the fixture.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "queue/QueueFiles.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace rv::queue {

// What the tests reach inside the queue: the ordinary state setter and the
// engine's record, as the job lifecycle will.
struct QueueProbe
{
    static void setState(RvVantorJobQueue &queue, RvVantorJob *job, RvVantorJobQueue::JobState state)
    {
        queue.setJobState(job, state);
    }
    // A reference, not a copy: writing activeJob through it changes the running queue.
    static RvVantorJobQueue::Private &record(RvVantorJobQueue &queue) { return *queue.d; }
    static void armPostUploadWatchdog(RvVantorJobQueue &queue, RvVantorJob *job)
    {
        queue.armPostUploadWatchdog(job);
    }
};

}  // namespace rv::queue

namespace rv::test {

using JobState = queue::RvVantorJobQueue::JobState;
using Kind = queue::RvVantorJob::Kind;

// A queue over a folder of its own, with job folders written by hand the way
// an earlier run would have left them.
class QueueFixture : public ::testing::Test
{
protected:
    QString root() const { return m_dir.path() + QStringLiteral("/vantor-queue"); }
    QString folderOf(const QUuid &id) const
    {
        return root() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces);
    }

    // A merge job saved as a previous run would, with its files.
    std::unique_ptr<queue::RvVantorJob> savedJob(JobState state, Kind kind = Kind::Merge)
    {
        auto job = std::make_unique<queue::RvVantorJob>();
        job->id = QUuid::createUuid();
        // A minute in the past, so a saved job is older than one the test enqueues itself.
        job->createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        job->state = state;
        job->kind = kind;
        job->autoProcess = false;
        job->csvData = "name\nAda\n";
        return job;
    }

    // Writes the folder: manifest (after the edit, when given) and payloads.
    QString writeFolder(const queue::RvVantorJob &job, const std::function<void(QJsonObject &)> &edit = {})
    {
        const QString folder = folderOf(job.id);
        QDir().mkpath(folder);
        // The edit works on the JSON and not on the job, so a test can save a manifest that
        // serialising a job would not give, such as one with a key missing.
        QJsonObject manifest = job.toManifestJson();
        if (edit)
            edit(manifest);
        writeFileBytes(folder + "/manifest.json", QJsonDocument(manifest).toJson());
        if (job.kind == Kind::Merge)
            writeFileBytes(folder + "/payload.csv", job.csvData);
        if (!job.templateData.isEmpty())
            writeFileBytes(folder + "/template.svg", job.templateData);
        // gcodePath must already hold a plain file name: "old.gcode" becomes old.gcode inside the
        // job's folder.
        if (job.kind == Kind::GCodeUpload)
            writeFileBytes(folder + QLatin1Char('/') + job.gcodePath, "G0 X1\n");
        return folder;
    }

    void writeIndex(const QStringList &order)
    {
        QDir().mkpath(root());
        const QJsonObject index {{"schemaVersion", 1}, {"order", QJsonArray::fromStringList(order)}};
        writeFileBytes(root() + "/index.json", QJsonDocument(index).toJson());
    }

    QStringList indexOrder() const
    {
        // Bytes that don't parse as a JSON object end as an empty list, just like an index with an
        // empty order.
        const QJsonObject index = QJsonDocument::fromJson(readFileBytes(root() + "/index.json")).object();
        QStringList order;
        for (const QJsonValue &id : index.value("order").toArray())
            order << id.toString();
        return order;
    }

    std::unique_ptr<queue::RvVantorJobQueue> makeQueue()
    {
        auto queue = std::make_unique<queue::RvVantorJobQueue>();
        queue->setStorageRoot(root());
        // Connected before initialize, so toasts raised while restoring are caught too. The queue
        // is also the context object, which ends the connection with it.
        QObject::connect(queue.get(), &queue::RvVantorJobQueue::toast, queue.get(),
            [this](const QString &message, queue::RvVantorJobQueue::ToastSeverity severity) {
                toasts.append({message, severity});
            });
        return queue;
    }

    std::unique_ptr<queue::RvVantorJobQueue> startQueue()
    {
        // Tests that must hand the queue settings or a converter before it initializes call
        // makeQueue instead.
        auto queue = makeQueue();
        queue->initialize();
        return queue;
    }

    static QStringList ids(const queue::RvVantorJobQueue &queue)
    {
        QStringList list;
        for (const queue::RvVantorJob *job : queue.jobs())
            list << job->idString();
        return list;
    }

    QString writeSource(const QString &name, const QByteArray &bytes)
    {
        // Sources lie beside the queue's root, not in it, so they are never taken for job folders.
        const QString path = m_dir.path() + QStringLiteral("/src/") + name;
        QDir().mkpath(m_dir.path() + QStringLiteral("/src"));
        writeFileBytes(path, bytes);
        return path;
    }

    // Oldest first, and not emptied when a test makes another queue.
    QList<QPair<QString, queue::RvVantorJobQueue::ToastSeverity>> toasts;

private:
    // Belongs to the base class, so it outlives a queue held by a derived fixture.
    QTemporaryDir m_dir;
};

}  // namespace rv::test
