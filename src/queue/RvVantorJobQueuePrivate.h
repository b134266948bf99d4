#pragma once

// The queue's own record, shared by its source files only.

#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "document/AuthoredWorkState.h"
#include "queue/QueueModalState.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"

namespace rv::settings {
class PlotterConfigManager;
}  // namespace rv::settings

namespace rv::document {
class svgConverter;
}  // namespace rv::document

namespace rv::queue {

// "'a.gcode', 'b.gcode' and 3 more": a batch can hold the whole card.
QString quotedFileNames(const QStringList &names);

// The one open question about replacing the card file a waiting job holds.
struct RvVantorJobQueue::PendingReplace
{
    QUuid token;
    QUuid jobId;
    QString fileName;
    QString displayName;
    QByteArray bytes;
    bool autoStartPlot = false;
    int transport = 0;
    int uploadOrigin = 0;
};

// An upload whose file name a job waiting to upload already carries.
struct RvVantorJobQueue::QueuedDuplicate
{
    QUuid jobId;
    QString sourcePath;
    QString cardName;
    QString displayName;
};

// The one open question about such uploads; `uploadAll` when the batch
// asked for the waiting jobs to be uploaded too.
struct RvVantorJobQueue::PendingDuplicates
{
    QUuid token;
    QList<QueuedDuplicate> items;
    int transport = 0;
    bool uploadAll = false;
};

// The card files prepared for queueing, waiting for the user's confirm.
struct RvVantorJobQueue::PendingBatch
{
    enum class Source { Unplotted = 0, Selection = 1 };
    QUuid id;
    Source source = Source::Unplotted;
    QStringList names;
};

// A job waiting in the upload queue, and the transport it goes over.
struct RvVantorJobQueue::QueuedUpload
{
    QUuid jobId;
    int transport = 0;
};

struct RvVantorJobQueue::BatchRefusal
{
    QString fileName;
    QString reason;
};

struct RvVantorJobQueue::Private
{
    QString storageRoot;
    std::function<QDateTime()> now;
    std::vector<std::unique_ptr<RvVantorJob>> jobs;
    RvVantorJob *activeJob = nullptr;

    QPointer<QueueModalState> modalRegistry;
    rv::plotter::JNetworkManager *link = nullptr;
    QPointer<rv::document::AuthoredWorkState> projectManager;
    rv::settings::JSettings *settings = nullptr;

    int restoreFailureCount = 0;
    qint64 diskBudget = kDiskBudgetBytes;
    bool diskFull = false;

    QSet<QUuid> heldJobs;
    bool lastEditorSuspension = false;
    bool windowSaveRunning = false;
    bool pumpRunning = false;
    bool pumpAgain = false;
    QList<QueuedUpload> uploadQueue;
    bool bannerActive = false;
    QString bannerReason;
    bool plotterWaitBannerArmed = false;

    std::optional<PendingReplace> pendingReplace;
    // Duplicates of a batch are asked about together once it has ended.
    bool collectingDuplicates = false;
    QList<QueuedDuplicate> collectedDuplicates;
    std::optional<PendingDuplicates> pendingDuplicates;
    // The files a batch list refuses while it is queued, and why; told in
    // one summary, or each toast would hide the one before.
    std::optional<QList<BatchRefusal>> batchRefusals;
    QString lastBatchRefusals;

    // The user-upload intent; none means the upload origin of automation.
    PendingIntent pendingIntent = PendingIntent::None;
    int pendingTransport = 0;
    int pendingOrigin = 0;
    int pendingUploadOrigin = 2;

    std::optional<PendingBatch> pendingBatch;
    QUuid lastConfirmedBatchId;
    int lastDeleteRemovedCount = 0;

    Timings timings;
    QPointer<rv::document::svgConverter> converter;
    QPointer<rv::settings::PlotterConfigManager> configManager;

    // The one open margin question: only the latest job can be answered.
    struct MarginDecision
    {
        QUuid jobId;
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        bool open = false;
    } marginDecision;
    QPointer<QObject> templateLoadListener;
    bool lastGenerationWasQueueJob = false;
    // The output folder of the job whose run is the window's page batch,
    // while the batch is under way: the converter's ends of its pages are
    // not the job's, the batch's end is.
    QString batchFolder;
    // Private generation folders by job; they go when the job leaves.
    std::map<QUuid, std::unique_ptr<QTemporaryDir>> generationFolders;

    // The plot whose end is checked against a fresh card listing.
    QUuid completionJobId;
    quint64 completionListingId = 0;
    // A listing answered while its request was still being made.
    bool completionRequestInFlight = false;
    std::optional<std::pair<quint64, bool>> earlyCompletionListing;
    // The active job's upload request is being made: the session that starts
    // now is that request's, before its id is returned.
    bool uploadRequestInFlight = false;

    // The card check of an upload whose verification its link cut short.
    quint64 cardCheckId = 0;
    QUuid cardCheckJobId;

    bool usbFallbackToastShown = false;
    bool wifiFallbackToastShown = false;
    bool transportAvailable = false;
    bool usbReadyForQueue = false;
    QStringList unplottedCandidates;

    RvVantorJob *find(const QUuid &id) const
    {
        for (const auto &job : jobs) {
            if (job->id == id)
                return job.get();
        }
        return nullptr;
    }
};

inline constexpr char kManifestFile[] = "manifest.json";
inline constexpr char kIndexFile[] = "index.json";
inline constexpr char kStagingFolder[] = ".replace-staging";
// A merge job's G-code: kept with the job, so it outlives the application's
// temporary folders and a restart finds it.
inline constexpr char kOutputFolder[] = "output";
inline constexpr char kBrokenFolder[] = ".broken";

}  // namespace rv::queue
