/*
 * Saves the open project as a bundle and answers questions about its machine and its files.
 * saveProject() claims the busy flag that loading uses too, has fillSaveData() gather the state of
 * the converter, the settings and the tool library, and lets ProjectBundleWriter write it through
 * a FileReplacer. The gathered data partly points into the converter, so gathering and writing
 * happen in one call with no change between them. Once a save holds the flag, its exits release it
 * through endSave() before they report the result. The machine lookups also serve the apply step,
 * which compares a bundle's machine with the current one.
 */
#include "project/ProjectFileManager.h"

#include <QFileInfo>
#include <QJsonValue>
#include <QLibraryInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include "base/FileReplacing.h"
#include "base/LocalPathFromUrl.h"
#include "document/ContentResolution.h"
#include "document/DocumentTemplates.h"
#include "document/FlowTexts.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/svgConverter.h"
#include "project/ProjectBundleWriter.h"
#include "project/ProjectLog.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/VersionManager.h"
#include "tools/RvToolLibrary.h"

namespace rv::project {

namespace {

constexpr int kLowestMachineId = 1;
constexpr int kHighestMachineId = 12;
// Compared with the converter's documentMode() in fillSaveData(), so both numbers must stay equal
// to the converter's own mode values, which the apply step uses by name.
constexpr int kFlowMerge = 4;
constexpr int kMergeBatch = 2;

}  // namespace

QString ProjectFileManager::localBundlePath(const QUrl &filePath)
{
    // File dialogs hand over "file:" URLs or plain paths; anything else names no file here.
    const bool otherScheme = !filePath.scheme().isEmpty() && !filePath.isLocalFile();
    return otherScheme ? QString() : rv::base::localPathFromUrlString(filePath.toString());
}

ProjectFileManager::ProjectFileManager(QObject *parent)
    : rv::document::AuthoredWorkState(parent)
{
    // loadCompletedWithWarnings() carries a QList<int>; registering the name lets that argument
    // travel through queued connections.
    qRegisterMetaType<QList<int>>("QList<int>");
}

ProjectFileManager::~ProjectFileManager()
{
    // The read uses nothing of the manager's but its queued answer, which
    // goes with it; the worker must not outlive the loader it runs.
    if (m_loadThread)
        m_loadThread->wait();
}

int ProjectFileManager::currentMachineId() const
{
    rv::settings::PlotterConfigManager *config
        = m_versionManager ? m_versionManager->plotterConfigManager() : nullptr;
    // No configuration exists before a machine is first selected.
    if (config && config->currentConfig())
        return static_cast<int>(config->currentConfig()->machineType);
    return m_settings ? m_settings->machineSelection() : -1;
}

int ProjectFileManager::bundleMachineId(const QJsonObject &meta) const
{
    const QJsonValue value = meta.value(QLatin1String("machineId"));
    // A missing value or a string stops here. A number that is no whole int, such as 3.5, makes
    // toInt() return its default of -1, which the range check below then turns away.
    if (!value.isDouble())
        return -1;
    const int id = value.toInt(-1);
    // Both ends are allowed: 1 and 12 pass, 0 and 13 give -1. The check comes before the cast, so
    // no number outside the range is turned into a MachineID.
    if (id < kLowestMachineId || id > kHighestMachineId)
        return -1;
    // Without a version manager, visibility can't be asked and a number in range is enough.
    if (m_versionManager
        && !m_versionManager->isMachineVisible(static_cast<rv::settings::Machine::MachineID>(id)))
        return -1;
    return id;
}

QStringList ProjectFileManager::projectFiles(const QString &bundlePath) const
{
    QStringList files {bundlePath};
    if (m_converter) {
        files << m_converter->inputFile();
        for (const std::unique_ptr<rv::document::PageSnapshot> &page : m_converter->pages())
            if (page)
                files << page->inputFile << page->loadedFileString << page->originalPath;
    }
    files << m_originalPaths.values();
    if (m_settings)
        files << m_settings->textCsvFilePath() << m_settings->signaturePath();
    // Unset paths and the converter's "Unassigned" marker name no file. removeDuplicates() keeps
    // the first of equal entries, so the bundle stays at the front and a drawing listed as input,
    // page and original appears once.
    files.removeAll(QString());
    files.removeAll(QStringLiteral("Unassigned"));
    files.removeDuplicates();
    return files;
}

ProjectSupportSlice ProjectFileManager::writeSupportSlice(const QString &bundlePath) const
{
    if (!m_settings || !m_settings->includeSupportInfo() || !m_supportSliceSource)
        return {};
    QVariantMap environment;
    environment.insert(QStringLiteral("appVersion"), m_applicationVersion);
    environment.insert(QStringLiteral("os"), QSysInfo::prettyProductName());
    environment.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    environment.insert(QStringLiteral("qt"), QString::fromLatin1(qVersion()));
    rv::settings::PlotterConfigManager *config
        = m_versionManager ? m_versionManager->plotterConfigManager() : nullptr;
    // The machine is a name when a configuration manager exists, otherwise the number selected in
    // the settings, so a reader must accept both.
    environment.insert(QStringLiteral("machine"),
        config ? QVariant(config->machineName()) : QVariant(m_settings->machineSelection()));
    return m_supportSliceSource(environment, projectFiles(bundlePath));
}

void ProjectFileManager::fillSaveData(ProjectSaveData &data, const QString &bundlePath) const
{
    // The tool library, settings and converter are used without a check here; saveProject() has
    // already refused to go on if one is missing.
    data.toolset = m_toolLibrary->getSelectedGrouping();
    data.palette = m_toolLibrary->getSelectedPalette();
    data.toolAssignmentManager = m_toolLibrary->toolAssignmentManager();
    data.profileManager = m_profileManager;
    data.applicationVersion = m_applicationVersion;

    if (m_versionManager && m_versionManager->plotterConfigManager()) {
        data.machineSelection = currentMachineId();
        data.machineId = data.machineSelection;
    } else {
        // With no configuration manager the settings' number is still recorded as the selection,
        // but machineId is -1.
        data.machineSelection = m_settings->machineSelection();
        data.machineId = -1;
    }

    rv::document::svgConverter &converter = *m_converter;
    data.documentMode = converter.documentMode();
    data.activeFileIndex = converter.activeFileIndex();
    data.baseSeed = converter.mergeRows().seedBase();
    data.flowDigestPath = converter.flowTexts().digestPath();
    // These are pointers into the converter, not copies. They hold as long as the converter's
    // stores are not replaced, which is why the data is written at once and not kept.
    data.textTemplates = &converter.contentResolution().templates();
    data.resolvedTexts = &converter.contentResolution().resolvedTexts();
    data.pages = &converter.pages();
    data.editorTemplates = &converter.documentTemplates().models();
    data.docIdsWithoutOriginal = converter.docIdsWithoutOriginalSet();
    data.originalPaths = m_originalPaths;
    data.supportSlice = writeSupportSlice(bundlePath);

    // A flow merge is saved as one source document plus its seeds, not as a list of pages. Setting
    // data.pages to null also keeps the block for an empty page list below from running; the
    // active page's text is still read through the local reference.
    if (data.documentMode == kFlowMerge) {
        const int activeIndex = converter.activeFileIndex();
        const auto &pages = converter.pages();
        data.pages = nullptr;
        data.activeFileIndex = 0;
        data.singleSourcePath = converter.inputFile();
        data.singleDocId = converter.currentDocId();
        // The active index may lie outside the list, and a slot may hold no page; the text fields
        // then keep their defaults.
        if (activeIndex >= 0 && activeIndex < static_cast<int>(pages.size()) && pages[activeIndex]) {
            data.singleTextBody = QString::fromUtf8(pages[activeIndex]->textBodyString);
            data.singleTextDocumentFontSize = pages[activeIndex]->textDocumentFontSize;
        }
        data.singleRescaleRequested = converter.requestIllustratorRescale();
        data.singleRescaleState = converter.illustratorRescaleState();
        for (const QVariant &entry : converter.seedOverridesAsVariant()) {
            const QVariantMap seed = entry.toMap();
            data.documentSeeds.append(
                QJsonObject {{QStringLiteral("row"), seed.value(QStringLiteral("row")).toInt()},
                    {QStringLiteral("seed"), seed.value(QStringLiteral("seed")).toInt()}});
        }
        data.activeDocument = converter.currentDocNumber();
        data.activeDocumentPage = converter.currentDocPage();
    }

    // A document can be open without any page snapshot. Its position then comes from the settings,
    // since there is no page to hold it.
    if (data.pages && data.pages->empty()) {
        const QString input = converter.inputFile();
        if (!input.isEmpty() && input != QLatin1String("Unassigned")) {
            data.singleSourcePath = input;
            data.singleDocId = converter.currentDocId();
            data.singleScale = m_settings->svgScale();
            data.singleXOffset = m_settings->svgXoffset();
            data.singleYOffset = m_settings->svgYoffset();
            data.singleRotation = m_settings->svgRotation();
            data.singleRescaleRequested = converter.requestIllustratorRescale();
            data.singleRescaleState = converter.illustratorRescaleState();
        }
    }

    if (data.documentMode == kMergeBatch || data.documentMode == kFlowMerge) {
        data.csvPath = m_settings->textCsvFilePath();
        data.rowStart = m_settings->textDataRowStart();
        data.rowEnd = m_settings->textDataRowEnd();
        data.previewMerge = m_settings->textPreviewMerge();
    }
}

void ProjectFileManager::endSave()
{
    // savingChanged() goes out while m_busy is still set, so a slot that starts another save
    // straight from it is answered with Busy. The result signals come after this method, when a
    // new save may start.
    m_isSaving = false;
    emit savingChanged();
    m_busy = false;
}

bool ProjectFileManager::failSave(const QUrl &filePath, LoadErrorCategory category, const QString &message)
{
    emit saveError(filePath, category, message);
    return false;
}

bool ProjectFileManager::saveProject(const QUrl &filePath)
{
    // This exit leaves the flags alone, because they belong to the save or load that is running;
    // calling endSave() here would release that one's claim.
    if (m_busy) {
        qCWarning(logProject) << "Save or load already in progress, ignoring save request";
        return failSave(
            filePath, LoadErrorCategory::Busy, tr("Another save or load is already in progress."));
    }
    m_busy = true;
    m_isSaving = true;
    emit savingChanged();

    if (!m_settings || !m_converter || !m_toolLibrary) {
        endSave();
        return failSave(filePath, LoadErrorCategory::InternalError,
            QStringLiteral("Project manager not properly initialized"));
    }

    QString path = localBundlePath(filePath);
    if (path.isEmpty()) {
        endSave();
        return failSave(filePath, LoadErrorCategory::InternalError,
            QStringLiteral("Could not open destination: %1").arg(filePath.toDisplayString()));
    }
    // The ending is compared without case: "a.RVSP" stays, "a.json" becomes "a.json.rvsp".
    if (!path.endsWith(QLatin1String(".rvsp"), Qt::CaseInsensitive))
        path += QLatin1String(".rvsp");

    // All three change the converter's stores, so they must run before fillSaveData() takes
    // pointers and values from them. Otherwise the bundle would miss the active page's latest
    // position and keep entries that pruning drops.
    m_converter->syncActivePositioningToSnapshot();
    m_converter->contentResolution().pruneResolvedTexts();
    m_converter->contentResolution().pruneTemplates();

    ProjectSaveData data;
    fillSaveData(data, path);

    rv::base::FileReplacer file(path);
    ProjectBundleWriter writer(&data);
    // If the replacer has already failed, nothing is written and control goes on to finalize(),
    // whose error branch reports it. If the writer fails, the method returns without calling
    // finalize().
    if (!file.hasFailed() && !writer.writeProjectBundle(file.device())) {
        endSave();
        const QStringList errors = writer.errors();
        // The category hangs on the wording of the writer's errors. Rewording "does not exist"
        // there would turn missing files into internal errors.
        const bool missing = errors.join(QLatin1Char('\n')).contains(QLatin1String("does not exist"));
        return failSave(filePath, missing ? LoadErrorCategory::MissingFile : LoadErrorCategory::InternalError,
            errors.join(QLatin1Char('\n')));
    }
    // finalize() flushes and checks every write before the rename.
    if (QString error; !file.finalize(&error)) {
        qCWarning(logProject).noquote() << "Could not commit" << path << ":" << error;
        endSave();
        return failSave(
            filePath, LoadErrorCategory::InternalError, QStringLiteral("Could not save project file"));
    }

    // Path and flag are set before endSave() emits anything, so a slot on savingChanged() already
    // sees the saved state.
    m_currentProjectPath = path;
    m_hasUnsavedChanges = false;
    endSave();
    emit projectPathChanged();
    emit unsavedChangesChanged();
    if (m_hasUnsavedAuthoredWork) {
        m_hasUnsavedAuthoredWork = false;
        emit hasUnsavedAuthoredWorkChanged();
    }
    emit projectSaved(path);
    return true;
}

bool ProjectFileManager::saveCurrentProject()
{
    // Returns false without a saveError when the project has no path yet; the caller has to ask
    // for one.
    if (m_currentProjectPath.isEmpty())
        return false;
    return saveProject(QUrl::fromLocalFile(m_currentProjectPath));
}

}  // namespace rv::project
