/*
 * Wires the job queue to its collaborators, starts it up and answers questions about its jobs,
 * settings and storage. The state sits in the private object behind d, and the jobs in it are
 * owned by the queue. The setters hand in the collaborators first; initialize then settles the
 * storage root, makes the remaining connections, restores and starts. The modal registry and a
 * storage root of the caller's choice therefore have to be set before initialize.
 */
#include "queue/RvVantorJobQueue.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

#include "plotter/JNetworkManager.h"
#include "queue/QueueFiles.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "settings/JSettings.h"
#include "tools/LogCategories.h"

namespace rv::queue {

RvVantorJobQueue::RvVantorJobQueue(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // The queue listens to its own signal, so code that emits changed doesn't have to refresh the
    // candidates itself.
    connect(this, &RvVantorJobQueue::changed, this, &RvVantorJobQueue::refreshUnplottedCandidates);
}

// Defaulted here because the unique_ptr needs the complete Private type to delete it.
RvVantorJobQueue::~RvVantorJobQueue() = default;

void RvVantorJobQueue::setModalRegistry(QueueModalState *registry)
{
    // Only stores the pointer; initialize makes the connection.
    d->modalRegistry = registry;
}

void RvVantorJobQueue::setNetworkManager(rv::plotter::JNetworkManager *link)
{
    // The new link is in place before the rewiring runs, so code reached from there already sees
    // it; the old one is passed along because d no longer holds it.
    rv::plotter::JNetworkManager *previous = std::exchange(d->link, link);
    rewireSdDeleteBatch(previous, link);
}

void RvVantorJobQueue::setProjectManager(rv::document::AuthoredWorkState *projectManager)
{
    // Drops every connection from the old manager to the queue. Without it a replaced manager
    // could still release holds, and setting the same one twice would run the slot twice per
    // signal.
    if (d->projectManager)
        disconnect(d->projectManager, nullptr, this, nullptr);
    d->projectManager = projectManager;
    if (!projectManager)
        return;
    // Queued, so the holds are looked at once the project manager has
    // finished changing.
    connect(projectManager, &rv::document::AuthoredWorkState::hasUnsavedAuthoredWorkChanged, this,
        &RvVantorJobQueue::releaseGenerationHolds, Qt::QueuedConnection);
}

void RvVantorJobQueue::setSettings(rv::settings::JSettings *settings)
{
    // As with the project manager, the old settings are cut off first. Null is allowed; the
    // getters below then use their defaults.
    if (d->settings)
        disconnect(d->settings, nullptr, this, nullptr);
    d->settings = settings;
    if (!settings)
        return;
    connect(settings, &rv::settings::JSettings::vantorQueueAutoProcessChanged, this,
        [this] { onAutoProcessChanged(); });
    connect(settings, &rv::settings::JSettings::vantorQueueAutoStartPlotChanged, this,
        [this](bool enabled) { onAutoStartPlotChanged(enabled); });
}

void RvVantorJobQueue::setStorageRoot(const QString &root)
{
    d->storageRoot = root;
}

QString RvVantorJobQueue::storageRoot() const
{
    return d->storageRoot;
}

void RvVantorJobQueue::initialize()
{
    // A root set earlier is kept; the default applies only when there is none.
    if (d->storageRoot.isEmpty()) {
        d->storageRoot = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/vantor-queue");
    }
    QDir().mkpath(d->storageRoot);
    connectConverter();
    connectLink();
    if (d->modalRegistry)
        connect(d->modalRegistry, &QueueModalState::changed, this, &RvVantorJobQueue::onModalRegistryChanged);
    // The signals are connected by now, so none sent during the restore is missed. changed goes
    // out before pump, which lets listeners read the list before pump acts on it.
    rehydrate();
    emit changed();
    pump();
}

int RvVantorJobQueue::count() const
{
    return static_cast<int>(d->jobs.size());
}

RvVantorJob *RvVantorJobQueue::activeJob() const
{
    return d->activeJob;
}

// The list is a fresh copy in queue order, but its pointers are borrowed: they are valid only as
// long as the queue keeps the jobs.
QList<RvVantorJob *> RvVantorJobQueue::jobs() const
{
    QList<RvVantorJob *> list;
    list.reserve(count());
    for (const auto &job : d->jobs)
        list.append(job.get());
    return list;
}

RvVantorJob *RvVantorJobQueue::jobById(const QUuid &id) const
{
    return d->find(id);
}

bool RvVantorJobQueue::bannerActive() const
{
    return d->bannerActive;
}

QString RvVantorJobQueue::bannerReason() const
{
    return d->bannerReason;
}

bool RvVantorJobQueue::pregenerateEnabled() const
{
    // Without settings the feature counts as on; the next two getters follow the same rule.
    return !d->settings || d->settings->queuePregenerate();
}

bool RvVantorJobQueue::autoProcessEnabled() const
{
    return !d->settings || d->settings->vantorQueueAutoProcess();
}

bool RvVantorJobQueue::autoStartPlotEnabled() const
{
    return !d->settings || d->settings->vantorQueueAutoStartPlot();
}

int RvVantorJobQueue::restoreFailureCount() const
{
    return d->restoreFailureCount;
}

bool RvVantorJobQueue::diskFull() const
{
    return d->diskFull;
}

qint64 RvVantorJobQueue::storageBytesUsed() const
{
    // The broken folder lies inside the root, so its bytes are in the first sum and are taken out
    // again: 500 in all with 120 broken gives 380.
    return folderBytesUsed(d->storageRoot) - folderBytesUsed(pathIn(d->storageRoot, kBrokenFolder));
}

QString RvVantorJobQueue::jobFolderPath(const QUuid &id) const
{
    return pathIn(d->storageRoot, id.toString(QUuid::WithoutBraces));
}

// Tells whether a path is the storage root, one of the generation folders, or something below
// them.
bool RvVantorJobQueue::keepsPath(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // Both sides are made absolute and cleaned before comparing, so a relative path or one like
    // "/q/a/../b" is matched by where it leads.
    const QString cleaned = QDir::cleanPath(QDir(path).absolutePath());
    const auto within = [&cleaned](const QString &folder) {
        // QDir takes an empty path for the current directory, so without this test an unset root
        // would claim everything below it.
        if (folder.isEmpty())
            return false;
        const QString root = QDir::cleanPath(QDir(folder).absolutePath());
        // The added slash stops "/q/jobs2" from passing as a path inside "/q/jobs".
        return cleaned == root || cleaned.startsWith(root + QLatin1Char('/'));
    };
    if (within(d->storageRoot))
        return true;
    return std::any_of(d->generationFolders.cbegin(), d->generationFolders.cend(),
        [&within](const auto &entry) { return within(entry.second->path()); });
}

void RvVantorJobQueue::persistManifest(RvVantorJob *job)
{
    const QString path = pathIn(jobFolderPath(job->id), kManifestFile);
    // A failed write is only logged: the job carries on in memory, and the caller isn't told that
    // the manifest on disk is behind.
    if (!writeJsonAtomically(path, job->toManifestJson()))
        qCWarning(rv::tools::logVantor).noquote() << "persistManifest: could not write" << path;
}

void RvVantorJobQueue::emitToast(const QString &message, ToastSeverity severity)
{
    emit toast(message, severity);
}

void RvVantorJobQueue::dismissRestoreFailures()
{
    // Reset before updateBanner, so that the banner is worked out from the new count.
    d->restoreFailureCount = 0;
    updateBanner();
}

}  // namespace rv::queue
