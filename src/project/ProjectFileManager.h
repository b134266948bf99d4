#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "document/AuthoredWorkState.h"
#include "project/PendingProject.h"
#include "project/ProjectSaveData.h"

namespace rv::tools {
class RvProfileManager;
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::settings {
class JSettings;
class VersionManager;
}  // namespace rv::settings

class QThread;

namespace rv::document {
class svgConverter;
class LoadProgressHelper;
}  // namespace rv::document

namespace rv::project {

class ProjectBundleLoader;

// The one object through which the interface saves and opens projects. It
// holds the open project's path, folder and original paths, and lets one
// save or load run at a time. The job queue asks it about unsaved authored
// work through the authored work state.
class ProjectFileManager : public rv::document::AuthoredWorkState
{
    Q_OBJECT
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString currentProjectPath READ currentProjectPath NOTIFY projectPathChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY unsavedChangesChanged)
    Q_PROPERTY(bool hasUnsavedAuthoredWork READ hasUnsavedAuthoredWork NOTIFY hasUnsavedAuthoredWorkChanged)

public:
    enum class LoadErrorCategory {
        Corrupted = 0,
        IncompatibleVersion = 1,
        MissingFile = 2,
        Busy = 3,
        PartialBatch = 4,
        InternalError = 5,
    };
    Q_ENUM(LoadErrorCategory)

    enum class ReplacePrompt {
        None = 0,
        TemplateWarning = 1,
        ReplaceConfirm = 2,
        Refused = 3,
    };
    Q_ENUM(ReplacePrompt)

    // The diagnostics slice for a bundle, from the support environment and
    // the project's own files (the logs keep only their paths); the
    // application hands it in, as the support folder lives above this area.
    using SupportSliceSource
        = std::function<ProjectSupportSlice(const QVariantMap &environment, const QStringList &projectFiles)>;

    explicit ProjectFileManager(QObject *parent = nullptr);
    ~ProjectFileManager() override;

    // Not owned; set once right after construction.
    void setSettings(rv::settings::JSettings *settings) { m_settings = settings; }
    void setConverter(rv::document::svgConverter *converter) { m_converter = converter; }
    void setToolLibrary(rv::tools::RvToolLibrary *toolLibrary) { m_toolLibrary = toolLibrary; }
    void setApplicationVersion(const QString &version) { m_applicationVersion = version; }
    void setVersionManager(rv::settings::VersionManager *versionManager)
    {
        m_versionManager = versionManager;
    }
    void setProfileManager(rv::tools::RvProfileManager *profileManager) { m_profileManager = profileManager; }
    void setSupportSliceSource(SupportSliceSource source) { m_supportSliceSource = std::move(source); }
    // Shows how far a bundle has been read; optional.
    void setLoadProgress(rv::document::LoadProgressHelper *progress) { m_loadProgress = progress; }

    bool isSaving() const { return m_isSaving; }
    bool isLoading() const { return m_isLoading; }
    QString currentProjectPath() const { return m_currentProjectPath; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool hasUnsavedAuthoredWork() const override { return m_hasUnsavedAuthoredWork; }

    // Starts reading a bundle on a worker thread and returns at once; the
    // read ends with projectLoadReady or loadError, changing nothing else.
    // The manager stays busy until the project is applied or cancelled.
    // False, after loadError, when the read can't start.
    Q_INVOKABLE bool prepareProjectLoad(const QUrl &filePath);
    Q_INVOKABLE void cancelProjectLoad();
    // The second phase: restores the pending project. With filesOnly the
    // machine, toolset, palette, settings and tool assignments stay as they are.
    Q_INVOKABLE bool applyProjectLoad(bool filesOnly);
    Q_INVOKABLE bool saveProject(const QUrl &filePath);
    Q_INVOKABLE bool saveCurrentProject();

    // Follows the governed settings, the palette and toolset selection and
    // the controller's document signals; connects once however often called.
    void connectStateTracking();
    Q_INVOKABLE void markUnsaved();
    Q_INVOKABLE void clearUnsaved();
    // Asked before a document open replaces the current document.
    Q_INVOKABLE bool replaceNeedsConfirmation() const;
    // Asked once per reload action, for all files or the active page.
    Q_INVOKABLE rv::project::ProjectFileManager::ReplacePrompt reloadPrompt(bool allFiles) const;
    Q_INVOKABLE rv::project::ProjectFileManager::ReplacePrompt clipboardOpenPrompt();
    // The user accepted the template warning for the next clipboard open.
    Q_INVOKABLE void confirmClipboardOpen();
    Q_INVOKABLE bool clipboardReplaceNeedsConfirmation();

    // The current machine's type; without a machine configuration the
    // settings' selection; -1 without either.
    int currentMachineId() const;
    // A bundle meta's "machineId" when it names a machine type this install
    // offers; else -1.
    int bundleMachineId(const QJsonObject &meta) const;
    // Empty unless support information is to be included; bundlePath is the
    // bundle being written, one of the project's files.
    ProjectSupportSlice writeSupportSlice(const QString &bundlePath) const;
    // The files the project is made of: the bundle, its documents and their
    // originals, the merge data and the signature.
    QStringList projectFiles(const QString &bundlePath) const;

    // The project read by prepareProjectLoad, until it is applied or cancelled.
    const PendingProject &pendingProject() const { return m_pending; }
    // Drops the pending project with every file extracted for it.
    void clearPendingLoad();

public slots:
    void onProjectStateChanged();
    void onTemplateApplied();
    void onDocumentOpened();
    void onDocumentLoaded();

signals:
    void savingChanged();
    void loadingChanged();
    void projectPathChanged();
    void unsavedChangesChanged();
    // hasUnsavedAuthoredWorkChanged() comes from the authored work state.
    void projectSaved(const QString &path);
    void projectLoaded(const QString &path);
    void saveError(const QUrl &path, rv::project::ProjectFileManager::LoadErrorCategory category,
        const QString &message);
    void loadError(const QUrl &path, rv::project::ProjectFileManager::LoadErrorCategory category,
        const QString &message);
    void loadCompletedWithWarnings(const QUrl &path,
        rv::project::ProjectFileManager::LoadErrorCategory category, const QList<int> &failedSnapshotIndices,
        const QString &message);
    void projectLoadReady(const QString &projectName, const QString &projectMachineName,
        const QString &currentMachineName, const QVariantList &changeSummary);
    void projectLoadCancelled();

private:
    struct ApplyRun;

    // The local path a file dialog's URL names; empty for another scheme.
    static QString localBundlePath(const QUrl &filePath);
    void fillSaveData(ProjectSaveData &data, const QString &bundlePath) const;
    void endSave();
    bool failSave(const QUrl &filePath, LoadErrorCategory category, const QString &message);
    bool failLoad(const QUrl &filePath, LoadErrorCategory category, const QString &message);
    void endLoading();
    // Back on this thread once the worker read the bundle.
    void finishProjectLoad(
        const QUrl &filePath, const QString &path, ProjectBundleLoader &loader, bool loaded);
    void showLoadProgress(const QString &bundleName, int percent, const QString &status);
    QVariantList buildChangeSummary() const;
    QVariantList buildSettingsChangeSummary() const;
    QVariantMap paletteChangeGroup() const;
    QVariantMap toolsetChangeGroup() const;

    void setUnsavedChanges(bool unsaved);
    void setUnsavedAuthoredWork(bool unsaved);

    // The steps of applyProjectLoad.
    void decodeEditorTemplates(ApplyRun &run) const;
    void planDocuments(ApplyRun &run) const;
    void addToPlan(ApplyRun &run, int index, const QString &path) const;
    bool refuseBeforeApplying(const ApplyRun &run);
    void applyMachineAndLibrary(ApplyRun &run);
    void restoreTextEntries();
    void openByRoute(ApplyRun &run);
    void openMergeBatch(ApplyRun &run);
    void openFlowMerge(ApplyRun &run);
    void openFileBatch(ApplyRun &run);
    void openSingleDocument(ApplyRun &run);
    void openAsSingleDocument(ApplyRun &run, const QString &path);
    void applyMergeSettings();
    void placePage(int page, int snapshotIndex);
    void restorePageStates();
    void applyProjectSettings(ApplyRun &run);
    bool rerenderAfterApply(const ApplyRun &run);
    void adoptPendingFolder();
    bool finishApply(ApplyRun &run, bool filesOnly);
    bool applyToolGrouping(const QJsonObject &toolGrouping);
    bool applyBundlePalette(const QJsonObject &palette);

    rv::settings::JSettings *m_settings = nullptr;
    rv::document::svgConverter *m_converter = nullptr;
    rv::tools::RvToolLibrary *m_toolLibrary = nullptr;
    QString m_applicationVersion;
    rv::settings::VersionManager *m_versionManager = nullptr;
    rv::tools::RvProfileManager *m_profileManager = nullptr;
    SupportSliceSource m_supportSliceSource;
    PendingProject m_pending;
    rv::document::LoadProgressHelper *m_loadProgress = nullptr;
    // The bundle read under way; waited for when the manager goes.
    QPointer<QThread> m_loadThread;
    // Counts reads and cancels, so that a read cancelled while running is dropped.
    int m_loadRun = 0;
    bool m_busy = false;
    bool m_isSaving = false;
    bool m_isLoading = false;
    QString m_currentProjectPath;
    bool m_hasUnsavedChanges = false;
    bool m_hasUnsavedAuthoredWork = false;
    // The user already accepted the template warning for one clipboard open.
    bool m_clipboardOpenConfirmed = false;
    bool m_stateTrackingConnected = false;
    // Files extracted from the open project; they go with it.
    std::unique_ptr<QTemporaryDir> m_projectFolder;
    // Extracted file → the path its bundle recorded, written again by saves.
    QMap<QString, QString> m_originalPaths;
};

}  // namespace rv::project
