#pragma once

// The queue's own record, shared by its source files only.

#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"

namespace rv {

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

struct RvVantorJobQueue::Private
{
    QString storageRoot;
    std::function<QDateTime()> now;
    std::vector<std::unique_ptr<RvVantorJob>> jobs;
    RvVantorJob *activeJob = nullptr;

    QPointer<QObject> modalRegistry;
    JNetworkManager *link = nullptr;
    QPointer<QObject> projectManager;
    JSettings *settings = nullptr;

    int restoreFailureCount = 0;
    qint64 diskBudget = kDiskBudgetBytes;
    bool diskFull = false;

    QSet<QUuid> heldJobs;
    bool lastEditorSuspension = false;
    bool pumpRunning = false;
    bool pumpAgain = false;
    QList<QUuid> uploadQueue;
    int uploadQueueTransport = 0;
    bool bannerActive = false;
    QString bannerReason;
    bool plotterWaitBannerArmed = false;

    std::optional<PendingReplace> pendingReplace;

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
inline constexpr char kBrokenFolder[] = ".broken";

}  // namespace rv
