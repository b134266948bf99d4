// The first phase of opening a project: read the bundle into the pending
// project and tell how it differs from the current state.
#include <QFile>
#include <QFileInfo>

#include "project/ProjectBundleLoader.h"
#include "project/ProjectFileManager.h"
#include "project/ProjectLog.h"
#include "settings/PlotterVersion.h"

namespace rv {

namespace {

QString machineName(int id)
{
    return plotterVersionDisplayName(validPlotterVersion(id));
}

}  // namespace

void ProjectFileManager::clearPendingLoad()
{
    m_pending = PendingProject {};
}

void ProjectFileManager::endLoading()
{
    m_isLoading = false;
    emit loadingChanged();
}

bool ProjectFileManager::failLoad(const QUrl &filePath, LoadErrorCategory category, const QString &message)
{
    emit loadError(filePath, category, message);
    return false;
}

bool ProjectFileManager::prepareProjectLoad(const QUrl &filePath)
{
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
    QFile file(path);
    ProjectBundleLoader loader(&file, this);
    if (!loader.load()) {
        endLoading();
        m_busy = false;
        const bool newer = loader.formatVersion > ProjectBundleLoader::kNewestFormatVersion;
        return failLoad(filePath,
            newer ? LoadErrorCategory::IncompatibleVersion : LoadErrorCategory::Corrupted,
            loader.errors.join(QLatin1Char('\n')));
    }

    static_cast<BundleContents &>(m_pending) = std::move(static_cast<BundleContents &>(loader));
    m_pending.bundlePath = path;
    m_pending.extractionFolder = loader.takeExtractionFolder();
    m_pending.formatVersion = loader.formatVersion;

    const int currentMachine = currentMachineId();
    const int projectMachine = bundleMachineId(m_pending.meta);
    const QString currentName = machineName(currentMachine);
    const QString projectName = projectMachine > 0 ? machineName(projectMachine) : currentName;
    const QVariantList summary = buildChangeSummary();

    endLoading();
    emit projectLoadReady(QFileInfo(path).fileName(), projectName, currentName, summary);
    return true;
}

void ProjectFileManager::cancelProjectLoad()
{
    clearPendingLoad();
    if (m_isLoading)
        endLoading();
    m_busy = false;
    emit projectLoadCancelled();
}

}  // namespace rv
