// The second phase of opening a project: the pending project restored into
// the running application, its documents opened by the route they need.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <map>
#include <optional>

#include "document/ContentResolution.h"
#include "document/DocumentLoader.h"
#include "document/DocumentReload.h"
#include "document/DocumentTemplates.h"
#include "document/FlowTexts.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "project/ProjectLog.h"
#include "project/ProjectOpenPlan.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/VersionManager.h"
#include "template/TemplateJson.h"
#include "template/TemplateSvgWriter.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

namespace rv::project {

namespace {

// The flow modes take their own way through the apply: restoreTextEntries() begins their settings
// apply before the open, and rerenderAfterApply() ends it after the settings are in.
bool isFlowMode(int mode)
{
    return mode == rv::document::svgConverter::FlowDocument || mode == rv::document::svgConverter::FlowMerge;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // A file that can't be opened counts as different, which makes mergeCsvPath() fall back on the
    // bundle's copy. The sizes are compared first, so files of unequal length are not read.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    if (first.size() != second.size())
        return false;
    return first.readAll() == second.readAll();
}

// The bundle's own copy of the CSV; the recorded original only when it still
// holds the same bytes, so a bundle can't make the merge read another file.
QString mergeCsvPath(const BundleMergeInfo &merge)
{
    if (!merge.csvOriginalPath.isEmpty() && !merge.extractedCsvPath.isEmpty()
        && sameBytes(merge.csvOriginalPath, merge.extractedCsvPath))
        return merge.csvOriginalPath;
    return merge.extractedCsvPath;
}

}  // namespace

// What one applyProjectLoad() call gathers and hands from step to step. It lives on that method's
// stack, and a signal connection writes into it by reference, so the connection must be cut before
// the run ends.
struct ProjectFileManager::ApplyRun
{
    QStringList warnings;
    // Filled together with modelsByDocId for the same document ids: here the template drawn as
    // SVG, there the model itself. Templates that can't be read are in neither.
    QHash<QString, QString> composedByDocId;
    rv::document::DocumentTemplates::Models modelsByDocId;
    ProjectOpenPlan plan;
    QStringList originalsMissing;
    // The converter's store generation before the open. A different number afterwards is the proof
    // that the old document was replaced, since the open methods' own results are not relied on
    // for that.
    quint64 generationBefore = 0;
    bool storeReplaced = false;
    // The single-document open asked for its text to be laid out again.
    bool textRerenderAsked = false;
    // Optional, because it starts after the refusal checks and must end at a chosen moment: before
    // the busy flag is released, not when the run goes out of scope.
    std::optional<rv::document::svgConverter::LoadTransaction> transaction;
};

void ProjectFileManager::decodeEditorTemplates(ApplyRun &run) const
{
    const QString skipped
        = QStringLiteral("A template saved in this project could not be read and was skipped.");
    for (auto it = m_pending.editorTemplates.cbegin(); it != m_pending.editorTemplates.cend(); ++it) {
        std::string error;
        std::optional<tmpl::TemplateModel> model
            = tmpl::templateModelFromJson(it.value().toStdString(), &error);
        if (!model) {
            qCWarning(logProject).noquote()
                << "Template for" << it.key() << "could not be read:" << QString::fromStdString(error);
            // The log names each unreadable template, while the user is told once, however many
            // were skipped.
            if (!run.warnings.contains(skipped))
                run.warnings.append(skipped);
            continue;
        }
        // The SVG is made first, because the next line moves the model away.
        run.composedByDocId.insert(it.key(), QString::fromStdString(tmpl::templateModelToSvg(*model)));
        run.modelsByDocId.insert_or_assign(it.key(), std::move(*model));
    }
}

// Keeps paths and indices parallel: paths[i] belongs to snapshot indices[i]. If snapshot 1 of
// three can't be opened, the plan holds the paths of 0 and 2, the indices {0, 2} and one missing
// path. openFileBatch() relies on this pairing.
void ProjectFileManager::addToPlan(ApplyRun &run, int index, const QString &path) const
{
    const bool valid = index >= 0 && index < m_pending.snapshots.size();
    // A file on disk counts only if the snapshot also says it had an original. Without that, the
    // document needs a decoded template, and its path is then planned even if no such file exists.
    const bool fromFile = valid && m_pending.snapshots[index].hasOriginal && QFileInfo::exists(path);
    const bool fromTemplate = valid && run.composedByDocId.contains(m_pending.snapshots[index].docId);
    if (!fromFile && !fromTemplate) {
        run.plan.missing.append(path);
        return;
    }
    run.plan.paths.append(path);
    run.plan.indices.append(index);
}

// Chooses one route and lists what it will open, changing nothing but the run. A merge batch needs
// its merge data; without it, the mode falls through to the choice by sources.
void ProjectFileManager::planDocuments(ApplyRun &run) const
{
    const PendingProject &project = m_pending;
    ProjectOpenPlan &plan = run.plan;
    const bool hasSources = !project.extractedSources.isEmpty();
    if (project.documentMode == rv::document::svgConverter::MergeBatch && project.merge) {
        plan.route = RestoreRoute::MergeBatch;
    } else if (project.documentMode == rv::document::svgConverter::FlowMerge) {
        plan.route = RestoreRoute::FlowMerge;
    } else if (hasSources) {
        // A batch needs two sources and two snapshots. One source with three snapshots is opened
        // as a single document, and so is a flow document, whatever its counts.
        const bool batch = project.documentMode != rv::document::svgConverter::FlowDocument
            && project.extractedSources.size() >= 2 && project.snapshots.size() >= 2;
        plan.route = batch ? RestoreRoute::FileBatch : RestoreRoute::SingleDocument;
        if (batch) {
            for (int i = 0; i < project.snapshots.size(); ++i)
                if (!project.snapshots[i].isPlaceholder)
                    addToPlan(run, i, project.snapshots[i].sourcePath);
        }
    }
    // The other routes open just the first source and pair it with the first snapshot that is no
    // placeholder. For [placeholder, drawing] activeIndex is 1; if all are placeholders it stays
    // 0.
    if (hasSources && plan.route != RestoreRoute::FileBatch && plan.route != RestoreRoute::None) {
        plan.activeIndex = 0;
        for (int i = 0; i < project.snapshots.size(); ++i) {
            if (!project.snapshots[i].isPlaceholder) {
                plan.activeIndex = i;
                break;
            }
        }
        addToPlan(run, plan.activeIndex, project.extractedSources.first().toLocalFile());
    }
    // False means that the bundle brings settings alone and the current document stays. Snapshots
    // or templates without a route still count as needing an open, which refuseBeforeApplying()
    // then turns down because nothing is planned.
    plan.needsOpen = plan.route != RestoreRoute::None || !project.snapshots.isEmpty()
        || !project.editorTemplates.isEmpty();
}

// The last point at which the load can be turned down with the running application untouched. True
// means that the refusal was reported, the pending project dropped and the manager released, so
// the caller just returns.
bool ProjectFileManager::refuseBeforeApplying(const ApplyRun &run)
{
    // Built now, because clearPendingLoad() drops the pending project that holds the path.
    const QUrl url = QUrl::fromLocalFile(m_pending.bundlePath);
    if (run.plan.needsOpen && run.plan.paths.isEmpty()) {
        qCWarning(logProject) << "Project load refused: no document to open:" << run.plan.missing;
        // Missing entries may be empty strings. They are left out, and if nothing is left the
        // message names no file.
        QStringList named;
        for (const QString &path : run.plan.missing)
            if (!path.isEmpty())
                named.append(path);
        clearPendingLoad();
        m_busy = false;
        emit loadError(url, LoadErrorCategory::MissingFile,
            named.isEmpty() ? tr("The project was not opened: none of its documents could be opened.")
                            : tr("The project was not opened: its document could not be found.\n%1")
                                  .arg(named.join(QLatin1Char('\n'))));
        return true;
    }
    // The converter has its own reasons to refuse an open. It reports those itself, so no
    // loadError follows on this path.
    const int refusal = rv::document::svgConverter::documentOpenRefusal(run.plan.paths);
    if (refusal != rv::document::svgConverter::MayOpen) {
        qCWarning(logProject) << "Project load refused before applying anything:" << refusal;
        clearPendingLoad();
        m_busy = false;
        m_converter->reportOpenRefusal(refusal);
        return true;
    }
    return false;
}

void ProjectFileManager::applyMachineAndLibrary(ApplyRun &run)
{
    // -1 stands for a machine this install can't offer and leaves the current one selected. The
    // same holds when both are equal, which avoids a needless switch.
    const int machine = bundleMachineId(m_pending.meta);
    if (m_versionManager && machine != -1 && machine != currentMachineId())
        m_versionManager->setSelectedMachine(static_cast<rv::settings::Machine::MachineID>(machine));

    // A toolset or palette that can't be applied adds a warning and the load goes on. An empty
    // object means that the bundle has none, which is no failure.
    if (!m_pending.toolGrouping.isEmpty() && !applyToolGrouping(m_pending.toolGrouping)) {
        const QString warning = QStringLiteral("Tool grouping could not be applied");
        qCWarning(logProject).noquote() << warning;
        run.warnings.append(warning);
    }
    if (!m_pending.palette.isEmpty() && !applyBundlePalette(m_pending.palette)) {
        const QString warning = QStringLiteral("Palette could not be applied");
        qCWarning(logProject).noquote() << warning;
        run.warnings.append(warning);
    }
}

void ProjectFileManager::restoreTextEntries()
{
    // Begun here, before the open, and kept through the settings step. rerenderAfterApply() ends
    // it, and the failed-open path in applyProjectLoad() clears the latch.
    if (isFlowMode(m_pending.documentMode))
        m_converter->beginFlowModeSettingsApply();
    if (!m_pending.templateBlobs.isEmpty()) {
        // Saved template blobs win. The flow digest file is used as entry 0 just when the bundle
        // has no blobs.
        for (auto it = m_pending.templateBlobs.cbegin(); it != m_pending.templateBlobs.cend(); ++it)
            m_converter->contentResolution().restoreTemplate(it.key(), it.value());
    } else if (!m_pending.flowDigestPath.isEmpty()) {
        QFile digest(m_pending.flowDigestPath);
        if (digest.open(QIODevice::ReadOnly))
            m_converter->contentResolution().restoreTemplate(0, digest.readAll());
    }
    for (auto it = m_pending.resolvedBlobs.cbegin(); it != m_pending.resolvedBlobs.cend(); ++it)
        m_converter->contentResolution().restoreResolved(it.key().first, it.key().second, it.value());
}

// The two numbers differ when snapshots were left out: page counts the converter's pages,
// snapshotIndex the bundle's entries. An index out of range does nothing, so openFileBatch() can
// pass -1 for "no entry".
void ProjectFileManager::placePage(int page, int snapshotIndex)
{
    if (snapshotIndex < 0 || snapshotIndex >= m_pending.snapshots.size())
        return;
    const BundleSnapshotEntry &snapshot = m_pending.snapshots[snapshotIndex];
    m_converter->setSnapshotDimensions(
        page, snapshot.svgScale, snapshot.svgXOffset, snapshot.svgYOffset, snapshot.svgRotation);
}

void ProjectFileManager::applyMergeSettings()
{
    // Needs merge data to be present. openFlowMerge() checks for it, and planDocuments() chooses
    // the merge batch route only with it.
    const BundleMergeInfo &merge = *m_pending.merge;
    m_settings->setTextCsvFilePath(mergeCsvPath(merge));
    m_settings->setTextDataRowStart(merge.rowStart);
    m_settings->setTextDataRowEnd(merge.rowEnd);
    m_settings->setTextPreviewMerge(merge.previewMerge);
}

void ProjectFileManager::openAsSingleDocument(ApplyRun &run, const QString &path)
{
    const int active = run.plan.activeIndex;
    const bool valid = active >= 0 && active < m_pending.snapshots.size();
    const bool rescale = valid && m_pending.snapshots[active].illustratorRescaleRequested;
    const QString docId = valid ? m_pending.snapshots[active].docId : QString();
    const auto composed = run.composedByDocId.constFind(docId);
    // A document with a decoded template is opened under its saved id, with the composed SVG
    // beside the path; any other is read from its file. The pointer goes into the run's hash,
    // which must not change during the call.
    if (!docId.isEmpty() && composed != run.composedByDocId.cend()) {
        m_converter->loadDocumentSeeded(
            path, rescale, docId, &composed.value(), m_pending.snapshots[active].hasOriginal, 0);
    } else {
        m_converter->loadDocument(path, rescale);
    }
}

void ProjectFileManager::openMergeBatch(ApplyRun &run)
{
    applyMergeSettings();
    if (m_pending.extractedSources.isEmpty())
        return;
    if (run.plan.paths.isEmpty()) {
        run.warnings.append(QStringLiteral("MergeBatch template SVG not found: %1")
                                .arg(m_pending.extractedSources.first().toLocalFile()));
        return;
    }
    const QString path = run.plan.paths.first();
    // The latch spans just the opening of the template page and is cleared before the merge
    // starts.
    m_converter->beginFlowModeSettingsApply();
    openAsSingleDocument(run, path);
    m_converter->clearFlowModeSettingsLatch();
    // An unchanged generation means that the template did not open and the old document is still
    // there. Placing or merging now would work on that old document.
    if (m_converter->documentStoreGeneration() == run.generationBefore) {
        run.warnings.append(QStringLiteral("MergeBatch template SVG could not be opened: %1").arg(path));
        return;
    }
    if (!m_pending.snapshots.isEmpty())
        placePage(0, run.plan.activeIndex);
    // Both values are taken before the merge, so that a failure it adds can be told from an
    // earlier one. The failure is cleared only if it is new, nothing was torn down, a page is left
    // and no outer transaction is running. Left standing, it would make applyProjectLoad() give up
    // the whole project.
    const bool failedBefore = m_converter->documentLoader().record().failed;
    const quint64 teardownsBefore = m_converter->documentTeardownCount();
    m_converter->loadDocumentsFromMerge();
    // A merge that renders no rows still leaves the template page: the project applies.
    if (!failedBefore && m_converter->documentLoader().record().failed
        && m_converter->documentTeardownCount() == teardownsBefore && m_converter->fileCount() >= 1
        && run.transaction->isOutermost())
        run.transaction->clearFailure();
}

void ProjectFileManager::openFlowMerge(ApplyRun &run)
{
    if (m_pending.merge)
        applyMergeSettings();
    if (!m_pending.extractedSources.isEmpty()) {
        if (run.plan.paths.isEmpty())
            run.warnings.append(QStringLiteral("FlowMerge template not found: %1")
                                    .arg(m_pending.extractedSources.first().toLocalFile()));
        else
            openAsSingleDocument(run, run.plan.paths.first());
    }
    // Seeds set for the previous document must go before the saved ones are entered, or rows the
    // project doesn't mention would keep them.
    m_converter->clearDocumentSeedOverrides();
    m_converter->mergeRows().setSeedBase(m_pending.baseSeed);
    for (const QJsonValue &value : m_pending.documentSeeds) {
        const QJsonObject seed = value.toObject();
        // An entry without a row is skipped, since toInt() would read it as 0 and override the
        // seed of row 0. A missing seed does become 0.
        if (seed.contains(QLatin1String("row")))
            m_converter->setDocumentSeedOverride(
                seed.value(QLatin1String("row")).toInt(), seed.value(QLatin1String("seed")).toInt(0));
    }
}

void ProjectFileManager::openFileBatch(ApplyRun &run)
{
    const ProjectOpenPlan &plan = run.plan;
    QStringList docIds;
    QSet<QString> withoutOriginal;
    QList<bool> rescale;
    // Builds lists parallel to plan.paths, so position i in each describes the same file. Leaving
    // out an entry would shift the rescale requests and ids of the files after it.
    for (const int index : plan.indices) {
        const BundleSnapshotEntry &snapshot = m_pending.snapshots[index];
        docIds.append(snapshot.docId);
        if (!snapshot.hasOriginal)
            withoutOriginal.insert(snapshot.docId);
        rescale.append(snapshot.illustratorRescaleRequested);
    }
    for (const QString &path : plan.missing)
        run.warnings.append(QStringLiteral("SVG file not found: %1").arg(path));
    if (plan.paths.isEmpty())
        return;

    m_converter->setProjectFileLoadInProgress(true);
    QList<int> pageEntries;
    QList<int> notRead;
    // Ids, composed drawings and the list of missing originals are passed together, or not at all
    // when no template was decoded.
    const bool composed = !run.composedByDocId.isEmpty();
    const bool opened = m_converter->loadDocuments(plan.paths, rescale, composed ? docIds : QStringList(),
        composed ? &run.composedByDocId : nullptr, composed ? &withoutOriginal : nullptr, nullptr, &notRead,
        &pageEntries);
    m_converter->setProjectFileLoadInProgress(false);
    // pageEntries[page] is the position in plan.paths that the page came from. With indices {0, 2,
    // 3} and the second file unopened, pageEntries is {0, 2}: page 1 leads to entry 2 and so to
    // snapshot 3.
    for (int page = 0; page < pageEntries.size(); ++page)
        placePage(page, plan.indices.value(pageEntries[page], -1));
    // A file that is text but no drawing the batch can use keeps its page,
    // which stays empty: told now, not only once the page is shown.
    for (int i = 0; opened && i < plan.paths.size(); ++i) {
        if (!notRead.contains(i) || !pageEntries.contains(i))
            continue;
        const QString name = QFileInfo(plan.paths[i]).fileName();
        qCWarning(logProject).noquote()
            << "Snapshot" << plan.indices[i] << "could not be read:" << plan.paths[i];
        run.warnings.append(
            tr("The drawing %1 saved in this project could not be read, so its page is empty.").arg(name));
    }
    // A drawing the batch could not read has no page: it stands as a
    // placeholder in its place, so the pages after it keep their own snapshots.
    for (int i = 0; opened && i < plan.indices.size(); ++i) {
        if (pageEntries.contains(i))
            continue;
        const int index = plan.indices[i];
        qCWarning(logProject).noquote() << "Snapshot" << index << "could not be opened:" << plan.paths[i]
                                        << "- marking it as placeholder.";
        // Recorded in the pending project, because later steps read it there: restorePageStates()
        // skips the entry, and finishApply() counts it among the failed files.
        m_pending.snapshots[index].isPlaceholder = true;
        m_pending.placeholderIndices.append(index);
    }
    // Ascending order matters, since an insertion shifts the pages behind it. With pages for
    // snapshots 0 and 2 and placeholders 1 and 3, inserting at 1 gives 0, 1, 2 and then 3 fits at
    // the end. Starting with 3 would aim past the two pages there are.
    std::sort(m_pending.placeholderIndices.begin(), m_pending.placeholderIndices.end());
    for (const int index : m_pending.placeholderIndices) {
        const bool valid = index >= 0 && index < m_pending.snapshots.size();
        m_converter->insertPlaceholderSnapshot(index, valid ? m_pending.snapshots[index].docId : QString());
    }
}

void ProjectFileManager::openSingleDocument(ApplyRun &run)
{
    if (run.plan.paths.isEmpty()) {
        run.warnings.append(
            QStringLiteral("SVG file not found: %1").arg(m_pending.extractedSources.first().toLocalFile()));
        return;
    }
    const bool flow = isFlowMode(m_pending.documentMode);
    // Outside the flow modes the latch covers just this open. In a flow mode restoreTextEntries()
    // has already begun it, and it has to last until the settings are applied.
    if (!flow)
        m_converter->beginFlowModeSettingsApply();
    openAsSingleDocument(run, run.plan.paths.first());
    if (!flow) {
        // Asked while the latch still holds and kept in the run, because the rendering itself
        // waits for rerenderAfterApply(), when the project's settings are in place.
        run.textRerenderAsked = m_converter->projectNeedsTextRerender();
        m_converter->clearFlowModeSettingsLatch();
    }
    // The single document is page 0, even if its snapshot stands later in the bundle.
    if (!m_pending.snapshots.isEmpty())
        placePage(0, run.plan.activeIndex);
}

void ProjectFileManager::openByRoute(ApplyRun &run)
{
    switch (run.plan.route) {
    case RestoreRoute::MergeBatch:
        openMergeBatch(run);
        break;
    case RestoreRoute::FlowMerge:
        openFlowMerge(run);
        break;
    case RestoreRoute::FileBatch:
        openFileBatch(run);
        break;
    case RestoreRoute::SingleDocument:
        openSingleDocument(run);
        break;
    // Reached by a project that brings settings alone; one that needed a document was refused
    // earlier.
    case RestoreRoute::None:
        break;
    }
}

void ProjectFileManager::restorePageStates()
{
    const int mode = m_pending.documentMode;
    const bool flow = isFlowMode(mode);
    // The mode is a number from the bundle, so its range is checked before the cast to the enum.
    // Any other number leaves the mode as the open has set it, and the page states are not
    // restored.
    if (!flow && mode >= rv::document::svgConverter::SingleFile
        && mode <= rv::document::svgConverter::MergeBatch) {
        m_converter->setDocumentMode(static_cast<rv::document::svgConverter::DocumentMode>(mode));
        // Here i counts pages and snapshots alike, which is why openFileBatch() inserts its
        // placeholders first. Placeholders have no state to restore.
        for (int i = 0; i < m_pending.snapshots.size(); ++i) {
            const BundleSnapshotEntry &s = m_pending.snapshots[i];
            if (!s.isPlaceholder)
                m_converter->setSnapshotExtendedState(i, s.mergeRowNumber, s.randSeed, s.seedValidationToken,
                    QString::fromUtf8(s.textBodyString), s.textDocumentFontSize, s.flowStartWord);
        }
    }
    m_converter->mergeRows().setSeedBase(m_pending.baseSeed);
    if (!m_pending.flowDigestPath.isEmpty())
        m_converter->flowTexts().setDigestPath(m_pending.flowDigestPath);
    // Comes after the page states, so the page made active already has its saved text and seeds.
    // Flow modes go to their page in rerenderAfterApply() instead.
    if (!flow)
        m_converter->setActiveFileIndex(m_pending.activeFileIndex);
}

void ProjectFileManager::applyProjectSettings(ApplyRun &run)
{
    const QJsonObject &values = m_pending.settings;
    // The profile manager applies the values if there is one. Otherwise the loop walks the known
    // settings, not the bundle: a key the bundle lacks keeps its current value, and a key unknown
    // here is ignored.
    if (m_profileManager) {
        m_profileManager->applySettingsFromJson(values);
    } else if (m_settings) {
        for (const rv::tools::ProfileSettingDescriptor &row :
            rv::tools::RvProfileManager::settingDescriptors()) {
            if (!values.contains(row.key))
                continue;
            const QMetaProperty property = rv::tools::ProfileSettingValues::propertyFor(m_settings, row.key);
            if (!property.isValid())
                continue;
            // write() returns false when the value can't be converted to the property's type. That
            // setting is then named in a warning and the rest go on.
            if (!property.write(
                    m_settings, rv::tools::ProfileSettingValues::fromJson(property, values.value(row.key)))) {
                qCWarning(logProject).noquote() << "Could not apply setting:" << row.key;
                run.warnings.append(QStringLiteral("Could not apply setting: %1").arg(row.key));
            }
        }
    }

    rv::settings::PlotterConfigManager *config
        = m_versionManager ? m_versionManager->plotterConfigManager() : nullptr;
    // Runs after the values are written, so that the limits act on the project's paper size and
    // not on the previous one.
    if (config && config->currentConfig())
        config->applyPaperLimits();
    else if (m_settings)
        rv::settings::PlotterConfigManager::applyPaperLimitsToSettings(m_settings, currentMachineId(),
            m_settings->paperXmin(), m_settings->paperXmax(), m_settings->paperYmin(),
            m_settings->paperYmax());

    m_converter->validateFontSelection(values.contains(QLatin1String("textFontSelection")) ? 1 : 0);
    if (m_converter->documentMode() == rv::document::svgConverter::FileBatch)
        m_converter->leaveMultiplePagesForTextBatch();

    // Restored near the end, when machine, toolset and documents are already those of the project.
    rv::tools::RvToolAssignmentManager *assignments = m_toolLibrary->toolAssignmentManager();
    if (!m_pending.toolAssignments.isEmpty() && assignments) {
        assignments->fromJson(m_pending.toolAssignments);
        m_converter->documentLoader().noteRestoredGroupingOrder();
    }
}

// Returns whether it rendered again. applyProjectLoad() uses that to leave out a separate pass for
// the tool colours.
bool ProjectFileManager::rerenderAfterApply(const ApplyRun &run)
{
    const int mode = m_pending.documentMode;
    if (isFlowMode(mode)) {
        // The settings apply is closed before rendering, and the navigation comes last, so it
        // moves within the freshly rendered pages.
        m_converter->clearFlowModeSettingsLatch();
        m_converter->endFlowModeSettingsApply();
        m_converter->onRenderOptionsChanged();
        if (mode == rv::document::svgConverter::FlowMerge) {
            m_converter->navGoToDocument(m_pending.activeDocument);
            m_converter->navGoToDocPage(m_pending.activeDocPage);
        } else {
            // navGoToDocPage() counts from 1 and activeFileIndex from 0: a saved index of 2 goes
            // to page 3.
            m_converter->navGoToDocPage(m_pending.activeFileIndex + 1);
        }
        return true;
    }
    // A request noted during the open counts only if the document still has text now. A stale
    // digest asks for rendering by itself.
    const bool asked
        = run.textRerenderAsked && m_converter->documentText() != rv::document::svgConverter::NoText;
    if (asked || m_converter->activeContentDigestStale()) {
        m_converter->onRenderOptionsChanged();
        return true;
    }
    return false;
}

// Takes over the extracted files that the opened documents were read from. Assigning the folder
// destroys the previous one and its files, so the old documents must be gone by now. It must run
// before clearPendingLoad(), which would delete the new files too.
void ProjectFileManager::adoptPendingFolder()
{
    m_projectFolder = std::move(m_pending.extractionFolder);
    m_originalPaths = m_pending.originalPathBySource;
}

bool ProjectFileManager::applyProjectLoad(bool filesOnly)
{
    if (!m_pending.exists()) {
        m_busy = false;
        return failLoad(
            QUrl(), LoadErrorCategory::InternalError, QStringLiteral("No pending project to apply"));
    }

    ApplyRun run;
    // Warnings from reading the bundle come first; the steps below add theirs, and finishApply()
    // shows them together.
    run.warnings = m_pending.warnings;
    decodeEditorTemplates(run);
    planDocuments(run);
    if (refuseBeforeApplying(run))
        return false;

    m_isLoading = true;
    emit loadingChanged();
    // Taken right before anything is opened. The open methods, the check for success and
    // finishApply() all depend on this one comparison.
    run.generationBefore = m_converter->documentStoreGeneration();

    if (!filesOnly)
        applyMachineAndLibrary(run);

    const bool needsOpen = run.plan.needsOpen;
    const bool flow = isFlowMode(m_pending.documentMode);
    if (needsOpen)
        restoreTextEntries();
    // A copy, not a reference: the loop below changes the store, and this is what goes back if the
    // open leaves the old document in place.
    const rv::document::DocumentTemplates::Models modelsBefore = m_converter->documentTemplates().models();
    for (const auto &[docId, model] : run.modelsByDocId)
        m_converter->documentTemplates().restore(docId, model);

    // Collects documents whose original is gone while they are opened. The lambda holds a
    // reference to the run, so it is disconnected as soon as the open is over.
    const QMetaObject::Connection missing
        = connect(m_converter, &rv::document::svgConverter::originalSourceMissing, this,
            [&run](int, const QString &path) { run.originalsMissing.append(path); });
    run.transaction.emplace(m_converter->documentLoader(), rv::document::svgConverter::LoadTransaction::Load);
    // Applies when no tool assignments will be restored later, either because files alone were
    // asked for or because the bundle has none.
    if (needsOpen && (filesOnly || m_pending.toolAssignments.isEmpty()))
        m_converter->documentLoader().beginFreshOpen();

    openByRoute(run);

    run.storeReplaced = m_converter->documentStoreGeneration() != run.generationBefore;
    if (!run.composedByDocId.isEmpty()) {
        // If the old document stayed, its former templates come back. If it was replaced,
        // templates whose documents did not open are removed.
        if (!run.storeReplaced) {
            m_converter->documentTemplates().replace(modelsBefore);
        } else if (const int dropped = m_converter->pruneOrphanTemplateModels(); dropped > 0) {
            qCWarning(logProject) << "Dropped" << dropped << "template model(s) whose documents did not open";
        }
    }
    disconnect(missing);

    const bool openFailed = m_converter->documentLoader().record().failed;
    // Documents were planned, but the old one is still there or the loader recorded a failure. The
    // project's settings and tool assignments are then not applied. A project with settings alone
    // has no planned paths and passes.
    if (!run.plan.paths.isEmpty() && (!run.storeReplaced || openFailed)) {
        qCWarning(logProject).nospace()
            << "Project load refused during Step 4; not applying it"
            << " (document replaced: " << run.storeReplaced << " open failed: " << openFailed << ")";
        // Closed while still busy, so what the close signals marks nothing.
        run.transaction.reset();
        if (flow)
            m_converter->clearFlowModeSettingsLatch();
        // The old document is gone, so its path must no longer be offered for saving, and the new
        // folder is kept because what did open may depend on it. If the old document survived, its
        // path and folder stay as they are.
        if (run.storeReplaced) {
            setUnsavedAuthoredWork(false);
            if (!m_currentProjectPath.isEmpty()) {
                m_currentProjectPath.clear();
                emit projectPathChanged();
            }
            adoptPendingFolder();
        }
        clearPendingLoad();
        endLoading();
        m_busy = false;
        return false;
    }

    for (const QString &path : std::as_const(run.originalsMissing))
        run.warnings.append(
            tr("The original file for \"%1\" was not found. Vantor opened it from its saved template.")
                .arg(QFileInfo(path).fileName()));

    if (needsOpen)
        restorePageStates();
    if (!filesOnly)
        applyProjectSettings(run);
    const bool rerendered = rerenderAfterApply(run);

    const int activeIndex = m_pending.activeFileIndex;
    const int converterActive = m_converter->activeFileIndex();
    // Done again after applyProjectSettings(), so the active page ends with the position in its
    // own snapshot whatever that step did to it. With filesOnly no settings were applied and the
    // placement made during the open stands. The converter's index is checked too, and its slot
    // may be empty.
    if (needsOpen && !filesOnly && m_pending.documentMode != rv::document::svgConverter::FlowMerge
        && m_pending.snapshots.size() >= 2 && activeIndex >= 0 && activeIndex < m_pending.snapshots.size()
        && converterActive >= 0 && converterActive < m_converter->fileCount()
        && m_converter->pages()[std::size_t(converterActive)])
        placePage(converterActive, activeIndex);

    // Committing and closing the transaction can itself redraw the tool colours. Listening during
    // just these two calls shows whether it did, so the explicit pass below runs only when nothing
    // else has rendered the restored assignments.
    bool toolColorsSeen = false;
    const QMetaObject::Connection recoloured
        = connect(m_converter, &rv::document::svgConverter::toolColorsRerendered, this,
            [&toolColorsSeen] { toolColorsSeen = true; });
    run.transaction->commit();
    run.transaction.reset();
    disconnect(recoloured);
    if (!filesOnly && !rerendered && !toolColorsSeen && !m_pending.toolAssignments.isEmpty())
        m_converter->rerenderToolColorsAfterProjectLoad();
    m_converter->documentReload().resetLayoutHistoryAfterLoad(true);
    if (flow)
        m_converter->clearFlowModeSettingsLatch();

    return finishApply(run, filesOnly);
}

bool ProjectFileManager::finishApply(ApplyRun &run, bool filesOnly)
{
    // Copied first, because clearPendingLoad() drops the pending project before the signals that
    // need the path are sent.
    const QString path = m_pending.bundlePath;
    const QUrl url = QUrl::fromLocalFile(path);
    const QString joined = run.warnings.join(QLatin1Char('\n'));

    // Nothing was opened, so the current path, folder and document stay. The project now differs
    // by the imported settings and is marked unsaved, except with filesOnly, which left the
    // settings alone.
    if (!run.plan.needsOpen) {
        clearPendingLoad();
        endLoading();
        m_busy = false;
        if (!filesOnly)
            setUnsavedChanges(true);
        emit projectLoaded(path);
        if (!run.warnings.isEmpty()) {
            qCWarning(logProject) << "Project settings imported with warnings:" << run.warnings;
            emit loadCompletedWithWarnings(url, LoadErrorCategory::PartialBatch, {},
                QStringLiteral("Project loaded with warnings:\n") + joined);
        }
        return true;
    }

    m_currentProjectPath = path;
    m_hasUnsavedChanges = false;
    // Taken before the pending project is cleared. The list includes the placeholders that
    // openFileBatch() added.
    const QList<int> failed = m_pending.placeholderIndices;
    const int total = static_cast<int>(m_pending.snapshots.size());
    adoptPendingFolder();
    clearPendingLoad();
    endLoading();
    m_busy = false;
    // Sent once the folder is adopted and the busy flag released, so a slot sees the finished
    // state and may start a save.
    emit projectPathChanged();
    emit unsavedChangesChanged();
    if (run.storeReplaced)
        setUnsavedAuthoredWork(false);

    // Placeholders and warnings still count as a successful load. projectLoaded() goes out before
    // the warnings here as in the other branches. With two of five drawings lost the message reads
    // "2 of 5 files", followed by any collected warnings on their own lines.
    if (!failed.isEmpty()) {
        qCWarning(logProject) << "Partial batch load:" << failed.size() << "of" << total
                              << "snapshots failed (indices:" << failed << ")";
        emit projectLoaded(path);
        QString message = tr("%1 of %2 files failed to load and are shown as placeholders.")
                              .arg(failed.size())
                              .arg(total);
        if (!run.warnings.isEmpty())
            message += QLatin1Char('\n') + joined;
        emit loadCompletedWithWarnings(url, LoadErrorCategory::PartialBatch, failed, message);
    } else if (!run.warnings.isEmpty()) {
        qCWarning(logProject) << "Project loaded with warnings:" << run.warnings;
        emit projectLoaded(path);
        emit loadCompletedWithWarnings(url, LoadErrorCategory::PartialBatch, {},
            QStringLiteral("Project loaded with warnings:\n") + joined);
    } else {
        emit projectLoaded(path);
    }
    return true;
}

}  // namespace rv::project
