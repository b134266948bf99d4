// The first phase of opening a project: read the bundle into the pending
// project and tell how it differs from the current state.
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QVariantMap>

#include <memory>

#include "document/LoadProgressHelper.h"
#include "project/ProjectBundleLoader.h"
#include "project/ProjectFileManager.h"
#include "project/ProjectLog.h"
#include "settings/PlotterVersion.h"

namespace rv::project {

namespace {

// The id may come from a bundle, so it passes through validPlotterVersion before the name is
// looked up.
QString machineName(int id)
{
    return rv::settings::plotterVersionDisplayName(rv::settings::validPlotterVersion(id));
}

// One bundle read, made on the worker and handed to this thread whole.
struct BundleRead
{
    explicit BundleRead(const QString &path)
        : file(path)
    { }

    // Declared before the loader, which keeps its address: members are destroyed in reverse order,
    // so the file outlives the loader.
    QFile file;
    ProjectBundleLoader loader {&file};
    bool loaded = false;
};

}  // namespace

void ProjectFileManager::clearPendingLoad()
{
    // Assigning a whole new value resets every field at once, so a field added to PendingProject
    // needs no line here.
    m_pending = PendingProject {};
}

// Clears only m_isLoading. Callers decide about m_busy, which stays set after a successful read.
void ProjectFileManager::endLoading()
{
    m_isLoading = false;
    emit loadingChanged();
}

// The constant false lets a caller report and return in one statement. It resets no flags, so
// callers release theirs first, and a handler of loadError then finds the manager free.
bool ProjectFileManager::failLoad(const QUrl &filePath, LoadErrorCategory category, const QString &message)
{
    emit loadError(filePath, category, message);
    return false;
}

// True means only that a worker was started; the outcome comes later through projectLoadReady or
// loadError. m_busy is taken here and held beyond a successful read, so a second request is
// refused while the project is pending.
bool ProjectFileManager::prepareProjectLoad(const QUrl &filePath)
{
    // This exit leaves both flags alone, because they belong to the operation already running.
    if (m_busy) {
        qCWarning(logProject) << "Save or load already in progress, ignoring load request";
        return failLoad(
            filePath, LoadErrorCategory::Busy, tr("Another save or load is already in progress."));
    }
    m_busy = true;
    m_isLoading = true;
    emit loadingChanged();

    if (!m_settings || !m_converter || !m_toolLibrary) {
        endLoading();
        m_busy = false;
        return failLoad(filePath, LoadErrorCategory::InternalError,
            QStringLiteral("Project manager not properly initialized"));
    }
    if (m_pending.exists())
        qCWarning(logProject) << "Previous project load still pending, clearing it";
    clearPendingLoad();

    const QString path = localBundlePath(filePath);
    const QString bundleName = QFileInfo(path).fileName();
    // Only a read cancelled while running can still be going; it ends soon.
    if (m_loadThread)
        m_loadThread->wait();
    // The worker remembers its run number. If run 4 is cancelled, m_loadRun becomes 5 and the late
    // result of 4 is dropped; the next load is run 6, which that result can't disturb either.
    const int run = ++m_loadRun;
    // A large bundle, or a hostile one, takes a while to read: the window
    // stays responsive while a worker reads it. The loader changes no
    // application state, and its progress and answer come back queued.
    m_loadThread = QThread::create([this, filePath, path, bundleName, run] {
        // Shared with the queued call below, so the read outlives the worker function and is
        // released once that call is done.
        auto read = std::make_shared<BundleRead>(path);
        connect(&read->loader, &ProjectBundleLoader::loadProgress, this,
            [this, bundleName](
                int percent, const QString &status) { showLoadProgress(bundleName, percent, status); });
        read->loaded = read->loader.load();
        // A QObject can only be pushed to another thread from the one it lives in, so the worker
        // does this, and before it posts the result. Afterwards both objects are used and
        // destroyed on the manager's thread.
        read->file.moveToThread(thread());
        read->loader.moveToThread(thread());
        QMetaObject::invokeMethod(
            this,
            [this, filePath, path, read, run] {
                if (run == m_loadRun)
                    finishProjectLoad(filePath, path, read->loader, read->loaded);
            },
            Qt::QueuedConnection);
    });
    connect(m_loadThread, &QThread::finished, m_loadThread, &QObject::deleteLater);
    m_loadThread->start();
    return true;
}

void ProjectFileManager::showLoadProgress(const QString &bundleName, int percent, const QString &status)
{
    // A report still queued when the load ends or is cancelled must not open the display again.
    if (!m_loadProgress || !m_isLoading)
        return;
    if (!m_loadProgress->active()) {
        m_loadProgress->setStages(
            {QVariantMap {{QStringLiteral("name"), tr("Reading project")}, {QStringLiteral("weight"), 1}}});
        m_loadProgress->setHeading(tr("Opening project \"%1\"").arg(bundleName));
        m_loadProgress->beginStage(0, status);
    } else {
        m_loadProgress->setStageText(status);
    }
    // A percent of 45 is passed on as 0.45.
    m_loadProgress->setSubProgress(percent / 100.0);
}

// Runs on the manager's thread. A failed read frees the manager for the next request; a good one
// moves into m_pending and is announced, with nothing applied yet.
void ProjectFileManager::finishProjectLoad(
    const QUrl &filePath, const QString &path, ProjectBundleLoader &loader, bool loaded)
{
    if (m_loadProgress && m_loadProgress->active())
        m_loadProgress->finish();
    if (!loaded) {
        endLoading();
        m_busy = false;
        // The version matters only once the read has failed: were 3 the newest known format, a
        // failed bundle of format 4 would be reported as incompatible and one of format 3 as
        // corrupted.
        const bool newer = loader.formatVersion > ProjectBundleLoader::kNewestFormatVersion;
        failLoad(filePath, newer ? LoadErrorCategory::IncompatibleVersion : LoadErrorCategory::Corrupted,
            loader.errors.join(QLatin1Char('\n')));
        return;
    }

    // The casts limit the move to the BundleContents part; the path, extraction folder and format
    // version are set separately below.
    static_cast<BundleContents &>(m_pending) = std::move(static_cast<BundleContents &>(loader));
    m_pending.bundlePath = path;
    m_pending.extractionFolder = loader.takeExtractionFolder();
    m_pending.formatVersion = loader.formatVersion;

    const int currentMachine = currentMachineId();
    const int projectMachine = bundleMachineId(m_pending.meta);
    const QString currentName = machineName(currentMachine);
    // With a machine id of 0 or less the current name stands in, so both names in the signal are
    // equal.
    const QString projectName = projectMachine > 0 ? machineName(projectMachine) : currentName;
    const QVariantList summary = buildChangeSummary();

    // m_busy stays set on purpose here: onProjectStateChanged ignores changes while the project is
    // pending.
    endLoading();
    emit projectLoadReady(QFileInfo(path).fileName(), projectName, currentName, summary);
}

// Works both during the read and after it, when the project is waiting in m_pending.
void ProjectFileManager::cancelProjectLoad()
{
    // The worker isn't stopped, its result is just ignored; the next prepareProjectLoad waits for
    // the thread to end.
    ++m_loadRun;
    if (m_loadProgress && m_isLoading && m_loadProgress->active())
        m_loadProgress->finish();
    clearPendingLoad();
    // After a finished read the flag is already down, and loadingChanged must not be sent twice.
    if (m_isLoading)
        endLoading();
    m_busy = false;
    emit projectLoadCancelled();
}

}  // namespace rv::project
