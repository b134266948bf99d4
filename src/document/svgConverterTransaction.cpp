// The load transaction: every load runs inside one, and the outermost close
// restores what the user set on the keys (skips, orders) once for the whole
// user action. Also the progress stages of a load and the skip masks.
#include <QFileInfo>

#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "tools/RvToolLibrary.h"

namespace {

struct StageSpec
{
    const char *name;
    int weight;
};

// The weights add up to 95, of which "Process shapes" takes 85. A batch load appends the
// generation stage with weight 5, which brings the total to 100. The order matters:
// beginLoadStage() addresses stages by index.
constexpr StageSpec kStages[] = {
    {"Read file", 1},
    {"Text engine", 2},
    {"Parse SVG", 5},
    {"Process shapes", 85},
    {"Sort groupings", 1},
    {"Prepare display", 1},
};
constexpr StageSpec kBatchGenerationStage {"Generate G-Code", 5};

QVariantMap stageMap(const StageSpec &stage)
{
    return {
        {QStringLiteral("name"), QString::fromLatin1(stage.name)}, {QStringLiteral("weight"), stage.weight}};
}

// Skips the given keys again, list 0 to 2 under the grouping strategy of the same number.
// skipKey() takes no strategy, so the manager is switched to each one in turn and set back at the
// end; strategies with an empty list are not visited.
void reskip(RvToolAssignmentManager &manager, const std::array<QStringList, 3> &skipped)
{
    const RvToolAssignmentManager::GROUPING current = manager.getGroupingStrategy();
    for (int s = 0; s < 3; ++s) {
        if (skipped[std::size_t(s)].isEmpty())
            continue;
        manager.setGroupingStrategy(static_cast<RvToolAssignmentManager::GROUPING>(s));
        for (const QString &key : skipped[std::size_t(s)])
            manager.skipKey(key);
    }
    manager.setGroupingStrategy(current);
}

}  // namespace

RvToolAssignmentManager *svgConverter::assignmentManager() const
{
    return m_toolLibrary ? m_toolLibrary->toolAssignmentManager() : nullptr;
}

void svgConverter::beginFreshOpen()
{
    // finishLoadTransaction() is what acts on this flag, so outside a transaction the call is
    // dropped with a warning.
    if (m_loadTransaction.nesting == 0) {
        qCWarning(logSvg) << "beginFreshOpen: no load transaction is open; ignored";
        return;
    }
    m_loadTransaction.freshOpen = true;
}

void svgConverter::noteRestoredGroupingOrder()
{
    if (m_loadTransaction.nesting == 0) {
        qCWarning(logSvg) << "noteRestoredGroupingOrder: no load transaction is open; ignored";
        return;
    }
    RvToolAssignmentManager *manager = assignmentManager();
    if (!manager)
        return;
    // Takes a copy of all three orders now, because the closing steps may clear assignments and
    // rename keys before the orders are applied again.
    m_loadTransaction.hasGroupingOrder = true;
    for (int s = 0; s < 3; ++s)
        m_loadTransaction.groupingOrder[std::size_t(s)] = manager->getGroupingOrder(s);
}

void svgConverter::finishLoadTransaction()
{
    // Reset first: a load started by a follow-up opens a record of its own.
    const LoadTransactionRecord record = std::exchange(m_loadTransaction, LoadTransactionRecord {});
    // A failed load gets its skip masks back and nothing else: no assignments are filled or
    // cleared, and no signal goes out from here.
    if (record.failed) {
        applySkipMasks();
        return;
    }
    RvToolAssignmentManager *manager = assignmentManager();
    // A render keeps the keys' assignments and orders, so it skips the restoring below and reports
    // assignmentsReady with false instead of true.
    if (record.kind == LoadTransaction::Render) {
        fillUnassignedKeys(false);
        applySkipMasks();
        emit assignmentsReady(false);
        return;
    }

    // Collects every key skipped when the transaction opened or skipped now, without duplicates.
    // With A and B skipped at open and B and C now, the list is A, B, C; if the steps below leave
    // only B and C skipped, A is drawn again and the other two stay masked.
    std::array<QStringList, 3> wasSkipped = record.skippedAtOpen;
    if (manager) {
        for (int s = 0; s < 3; ++s) {
            for (const QString &key : manager->skippedKeys(s)) {
                if (!wasSkipped[std::size_t(s)].contains(key))
                    wasSkipped[std::size_t(s)].append(key);
            }
        }
    }
    if (record.freshOpen && manager) {
        // Clearing empties the skipped sets too; what the user skipped stays skipped.
        std::array<QStringList, 3> skippedNow;
        for (int s = 0; s < 3; ++s)
            skippedNow[std::size_t(s)] = manager->skippedKeys(s);
        manager->clearAllToolAssignments();
        reskip(*manager, skippedNow);
    }
    if (!record.keyRenames.isEmpty())
        reconcileKeysAndAssignments(record.keyRenames);
    // Comes after the clearing and the renames, so that the noted order has the last word over
    // both.
    if (record.hasGroupingOrder)
        reapplyGroupingOrder(record.groupingOrder);
    if (manager) {
        // Runs once the manager's skipped sets are settled, as it compares against them. The shown
        // grouping and each page's own grouping are both updated.
        restoreSkippedRenderState(wasSkipped, m_grouping);
        for (const auto &page : m_pages) {
            if (page && page->grouping)
                restoreSkippedRenderState(wasSkipped, page->grouping.get());
        }
    }
    // New assignments change the colours a tool-coloured preview shows.
    if (fillUnassignedKeys(false) > 0 && m_grouping && m_grouping->useToolColors()
        && !m_flowModeSettingsApply)
        rerenderToolColors();
    applySkipMasks();
    if (manager)
        manager->notifyAssignmentsRestored();
    // Without pages there is nothing to announce. Listeners get the keys first, then the
    // assignments, and documentOpened last.
    if (!m_pages.empty()) {
        emit keyExtractionComplete();
        emit assignmentsReady(true);
        if (record.documentOpened)
            emit documentOpened();
    }
}

void svgConverter::restoreSkippedRenderState(
    const std::array<QStringList, 3> &wasSkipped, BezierGrouping *grouping)
{
    RvToolAssignmentManager *manager = assignmentManager();
    if (!grouping || !manager)
        return;
    for (int s = 0; s < 3; ++s) {
        for (const QString &key : wasSkipped[std::size_t(s)]) {
            // Turns on only keys whose skip is gone; a key still skipped is left for
            // applySkipMasks() to turn off.
            if (!manager->isSkippedForStrategy(s, key))
                grouping->setRenderEnablement(s, key, 1);
        }
    }
}

// Only ever hides keys, in the shown grouping; showing them again is the job of
// restoreSkippedRenderState().
void svgConverter::applySkipMasks()
{
    RvToolAssignmentManager *manager = assignmentManager();
    if (!manager || !m_grouping)
        return;
    for (int s = 0; s < 3; ++s) {
        for (const QString &key : manager->skippedKeys(s))
            m_grouping->setRenderEnablement(s, key, 0);
    }
}

QVariantList svgConverter::loadStages(bool batch)
{
    QVariantList stages;
    for (const StageSpec &stage : kStages)
        stages.append(stageMap(stage));
    if (batch)
        stages.append(stageMap(kBatchGenerationStage));
    return stages;
}

void svgConverter::configureLoadProgress(const QString &path)
{
    if (!m_loadProgress)
        return;
    m_loadProgress->setStages(loadStages(m_loadProgress->batchCount() > 0));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    m_loadProgress->setHeading(tr("Loading file \"%1\"").arg(slash < 0 ? path : path.mid(slash + 1)));
}

void svgConverter::beginLoadStage(int index, const QString &text, std::chrono::steady_clock::time_point start)
{
    // Done before the test below, so a lock released here no longer holds back this stage.
    releaseStageLockAfter(start);
    if (!loadProgressStagesFree())
        return;
    m_loadProgress->beginStage(index, text);
    // The first stage waits longer so the dialog has time to appear.
    waitWithEventLoop(index == 0 ? 100 : 16);
}

void svgConverter::endLoadProgress()
{
    if (m_loadProgress && !m_batchLoadInProgress && !m_pageRerenderInProgress) {
        // Read before finish(), so that the wait depends on the lock as it stood while loading.
        const bool locked = m_loadProgress->stagesLocked();
        m_loadProgress->finish();
        if (!locked)
            waitWithEventLoop(16);
    }
    // Reset and signalled even when a batch load or page rerender keeps the progress open.
    m_svgReloadInProgress = false;
    emit svgReloadInProgressChanged(false);
}
