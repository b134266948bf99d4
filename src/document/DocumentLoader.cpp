// The load transaction: every load runs inside one, and the outermost close
// restores what the user set on the keys (skips, orders) once for the whole
// user action.
#include "document/DocumentLoader.h"

#include <utility>

#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/LiveDocument.h"
#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::document {

namespace {

// Skipping acts under whichever strategy is current, so each strategy with skipped keys is made
// current in turn, and the one found at the start is put back at the end.
void reskip(rv::tools::RvToolAssignmentManager &manager, const std::array<QStringList, 3> &skipped)
{
    const rv::tools::RvToolAssignmentManager::GROUPING current = manager.getGroupingStrategy();
    for (int s = 0; s < 3; ++s) {
        if (skipped[std::size_t(s)].isEmpty())
            continue;
        manager.setGroupingStrategy(static_cast<rv::tools::RvToolAssignmentManager::GROUPING>(s));
        for (const QString &key : skipped[std::size_t(s)])
            manager.skipKey(key);
    }
    manager.setGroupingStrategy(current);
}

}  // namespace

DocumentLoader::DocumentLoader(const DocumentPages &pages, const LiveDocument &live,
    const DocumentContext &context, rv::renderer::BezierGrouping *grouping, Ties ties)
    : m_pages(pages)
    , m_live(live)
    , m_context(context)
    , m_grouping(grouping)
    , m_ties(std::move(ties))
{ }

// The pointers are borrowed from the preview and the pages, so the list holds good only until the
// pages change.
std::vector<rv::renderer::BezierGrouping *> DocumentLoader::groupings() const
{
    std::vector<rv::renderer::BezierGrouping *> groupings;
    if (m_grouping)
        groupings.push_back(m_grouping);
    for (const auto &page : m_pages)
        if (page && page->grouping)
            groupings.push_back(page->grouping.get());
    return groupings;
}

// Nested opens only raise the count. The outermost one fixes the kind, so a Render opened inside a
// Load still finishes as a Load.
bool DocumentLoader::openTransaction(std::int32_t kind)
{
    bool outermost = false;
    if (m_record.nesting == 0) {
        m_record = LoadTransactionRecord {};
        m_record.kind = kind;
        outermost = true;
        // A Load can lose skips on its way, so they are copied before its work starts; finish()
        // joins them with those found at the close.
        if (kind == LoadTransaction::Load) {
            if (rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager()) {
                for (int s = 0; s < 3; ++s)
                    m_record.skippedAtOpen[std::size_t(s)] = manager->skippedKeys(s);
            }
        }
    }
    ++m_record.nesting;
    return outermost;
}

void DocumentLoader::closeTransaction(bool committed)
{
    // One uncommitted inner transaction marks the whole action failed, unless clearFailure() is
    // called before the outermost close.
    if (!committed)
        m_record.failed = true;
    // With two open, the first close leaves 1 and does nothing more; the second reaches 0 and runs
    // finish().
    if (--m_record.nesting == 0)
        finish();
}

void DocumentLoader::beginFreshOpen()
{
    // The outermost open starts from an empty record, so a note made before it would be lost.
    if (m_record.nesting == 0) {
        qCWarning(rvsvgcore::logSvg) << "beginFreshOpen: no load transaction is open; ignored";
        return;
    }
    m_record.freshOpen = true;
}

void DocumentLoader::noteRestoredGroupingOrder()
{
    if (m_record.nesting == 0) {
        qCWarning(rvsvgcore::logSvg) << "noteRestoredGroupingOrder: no load transaction is open; ignored";
        return;
    }
    rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager();
    if (!manager)
        return;
    // The orders are copied at this moment, so finish() reapplies these whatever later steps of
    // the load do to the manager.
    m_record.hasGroupingOrder = true;
    for (int s = 0; s < 3; ++s)
        m_record.groupingOrder[std::size_t(s)] = manager->getGroupingOrder(s);
}

void DocumentLoader::runOutsideTransaction(const std::function<void()> &work)
{
    // Starting at 1, a load inside goes to 2 and back to 1, so finish() is not reached. What such
    // a load notes is dropped when the record set aside returns.
    LoadTransactionRecord aside = std::exchange(m_record, LoadTransactionRecord {});
    m_record.nesting = 1;
    work();
    m_record = std::move(aside);
}

void DocumentLoader::finish()
{
    // Reset first: a load started by a follow-up opens a record of its own.
    const LoadTransactionRecord record = std::exchange(m_record, LoadTransactionRecord {});
    // A failed action still masks the skipped keys, but renames, orders, tool filling and signals
    // are left out.
    if (record.failed) {
        applySkipMasks();
        return;
    }
    rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager();
    // A Render ends here: it fills and masks, and its signal says that nothing was restored.
    if (record.kind == LoadTransaction::Render) {
        m_ties.fillUnassignedKeys();
        applySkipMasks();
        emit assignmentsReady(false);
        return;
    }

    // Joins the keys skipped at the open with those skipped now: A then and B now give A and B. A
    // key the load stopped skipping can thus be found and drawn again below.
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
    // Renamed keys are matched before the fill further down, so they can take over their old tools
    // instead of being filled as new keys.
    if (!record.keyRenames.isEmpty())
        m_ties.reconcileKeys(record.keyRenames);
    if (record.hasGroupingOrder)
        m_ties.reapplyGroupingOrder(record.groupingOrder);
    if (manager)
        restoreSkippedRenderState(wasSkipped);
    // New assignments change the colours a tool-coloured preview shows.
    if (m_ties.fillUnassignedKeys() > 0 && m_grouping && m_grouping->useToolColors()
        && !m_live.flowSettingsApplying())
        m_ties.rerenderToolColors();
    // Masking follows the restoring and filling above, so keys still skipped end up switched off.
    applySkipMasks();
    if (manager)
        manager->notifyAssignmentsRestored();
    // Without pages the interface has no keys to read, so it gets no signal from here.
    if (!m_pages.empty()) {
        emit keyExtractionComplete();
        emit assignmentsReady(true);
        if (record.documentOpened)
            emit documentOpened();
    }
}

// This only switches keys off; switching them on again is the work of restoreSkippedRenderState().
void DocumentLoader::applySkipMasks() const
{
    rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager();
    if (!manager || !m_grouping)
        return;
    for (int s = 0; s < 3; ++s) {
        for (const QString &key : manager->skippedKeys(s))
            m_grouping->setRenderEnablement(s, key, 0);
    }
}

void DocumentLoader::restoreSkippedRenderState(const std::array<QStringList, 3> &wasSkipped) const
{
    rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager();
    if (!manager)
        return;
    for (rv::renderer::BezierGrouping *grouping : groupings()) {
        for (int s = 0; s < 3; ++s) {
            for (const QString &key : wasSkipped[std::size_t(s)]) {
                // If A and B were skipped and B still is, only A is switched on.
                if (!manager->isSkippedForStrategy(s, key))
                    grouping->setRenderEnablement(s, key, 1);
            }
        }
    }
}

}  // namespace rv::document
