// Changing pages without showing them: the active page's keys and placement
// copied to every page, and the pages the project loader sets up.
#include <QSignalBlocker>

#include <cmath>

#include "document/LayoutHistory.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "tools/RvToolAssignmentManager.h"

namespace {

// The active page's keys the page also has, in the active order, then the page's own others.
QStringList orderAfter(const QStringList &active, const QStringList &own)
{
    // With active keys A, B, C and own keys D, C, A the result is A, C, D. B is left out because
    // the page doesn't have it, and D follows the shared keys.
    QStringList result;
    for (const QString &key : active) {
        if (own.contains(key))
            result.append(key);
    }
    for (const QString &key : own) {
        if (!result.contains(key))
            result.append(key);
    }
    return result;
}

}  // namespace

// Works in two passes: keys the active page lacks are first set to be skipped, then the other
// pages take over the active order. With fewer than two pages there is nothing to do.
void svgConverter::applyCurrentPageAssignmentsToAllPages()
{
    PageSnapshot *active = pageAt(m_activeFileIndex);
    if (!active || m_pages.size() < 2)
        return;
    // Both passes read the active record, so it first has to catch up with the orders in the
    // models.
    syncActiveGroupingOrderToSnapshot();
    RvToolAssignmentManager *manager = assignmentManager();
    if (manager) {
        // A key only other pages have would otherwise take a tool the active page never showed.
        const int strategy = manager->getGroupingStrategy();
        // Only the keys of the grouping in use matter here. A strategy other than Layers or Groups
        // falls to the color order.
        const QStringList &activeKeys = strategy == RvToolAssignmentManager::Layers ? active->layerOrder
            : strategy == RvToolAssignmentManager::Groups                           ? active->groupOrder
                                                                                    : active->colorOrder;
        for (int i = 0; i < fileCount(); ++i) {
            if (i == m_activeFileIndex)
                continue;
            const PageSnapshot &page = *m_pages[std::size_t(i)];
            const QStringList &keys = strategy == RvToolAssignmentManager::Layers ? page.layerOrder
                : strategy == RvToolAssignmentManager::Groups                     ? page.groupOrder
                                                                                  : page.colorOrder;
            for (const QString &key : keys) {
                // If the active page has red and blue and another has red and green, only green is
                // skipped.
                if (!activeKeys.contains(key))
                    manager->skipKey(key);
            }
        }
    }
    for (int i = 0; i < fileCount(); ++i) {
        if (i == m_activeFileIndex)
            continue;
        PageSnapshot &page = *m_pages[std::size_t(i)];
        page.colorOrder = orderAfter(active->colorOrder, page.colorOrder);
        page.layerOrder = orderAfter(active->layerOrder, page.layerOrder);
        page.groupOrder = orderAfter(active->groupOrder, page.groupOrder);
        // The flag lasts only on pages that aren't parked, since the eviction on the next line
        // resets it for those that are.
        page.changed = true;
        evictParkedSnapshot(i);
    }
    // Sent once at the end, when the skipped keys and the orders of the other pages are all in
    // place.
    if (manager)
        manager->notifyAssignmentsRestored();
}

void svgConverter::applyCurrentPageDimensionsToAllPages()
{
    PageSnapshot *active = pageAt(m_activeFileIndex);
    if (!active || m_pages.size() < 2 || !m_settings)
        return;
    // The active record is brought up to the live settings first, because the loop copies from the
    // record.
    active->scale = m_settings->svgScale();
    active->xOffset = m_settings->svgXoffset();
    active->yOffset = m_settings->svgYoffset();
    active->rotation = m_settings->svgRotation();
    for (int i = 0; i < fileCount(); ++i) {
        if (i == m_activeFileIndex)
            continue;
        PageSnapshot &page = *m_pages[std::size_t(i)];
        page.scale = active->scale;
        page.xOffset = active->xOffset;
        page.yOffset = active->yOffset;
        page.rotation = active->rotation;
        // The cache file was written with the former placement. The new values stay in the record
        // and pass to the page rendered next.
        evictParkedSnapshot(i);
    }
    // The other pages' recorded placements no longer describe them.
    if (m_layoutHistory)
        m_layoutHistory->clearAll();
}

// For a page not on show only the record changes and its cache file goes. For the active page the
// settings follow as well, in the order restorePlacementFrom uses but without recomputing the
// placement first.
void svgConverter::setSnapshotDimensions(int index, float scale, float xOffset, float yOffset, int rotation)
{
    PageSnapshot *page = pageAt(index);
    if (!page)
        return;
    page->scale = scale;
    page->xOffset = xOffset;
    page->yOffset = yOffset;
    page->rotation = rotation;
    if (index != m_activeFileIndex) {
        evictParkedSnapshot(index);
        return;
    }
    if (!m_settings)
        return;
    {
        // Keeps the setters quiet until scale and both offsets are in, then the restored placement
        // is announced as one change. Rotation is set afterwards with signals on.
        const QSignalBlocker quiet(m_settings);
        m_settings->setSvgScale(scale);
        m_settings->setSvgXoffset(xOffset);
        m_settings->setSvgYoffset(yOffset);
    }
    m_settings->notifyPlacementRestored();
    m_settings->setSvgRotation(rotation);
    calculateTargetCenter();
    emit scaleUpdated(std::round(m_settings->svgScale() * 100.0f));
    emitOffsets();
}

bool svgConverter::snapshotIsPlaceholder(int index) const
{
    const PageSnapshot *page = pageAt(index);
    return page && page->placeholder;
}

void svgConverter::setSnapshotPlaceholder(int index, bool isPlaceholder)
{
    PageSnapshot *page = pageAt(index);
    if (!page) {
        qCWarning(logSvg) << "setSnapshotPlaceholder: index out of range:" << index;
        return;
    }
    // activateSnapshot returns at once for a placeholder, so this flag decides whether the page
    // can be loaded at all.
    page->placeholder = isPlaceholder;
}

void svgConverter::insertPlaceholderSnapshot(int index, const QString &docId)
{
    // An index equal to the page count is allowed and appends: with three pages, 3 puts the
    // placeholder at the end and 4 is refused.
    if (index < 0 || index > fileCount()) {
        qCWarning(logSvg) << "insertPlaceholderSnapshot: index out of range:" << index;
        return;
    }
    auto page = std::make_unique<PageSnapshot>();
    page->placeholder = true;
    page->scale = 1.0f;
    // -1 stands for no merge row; 0 would make activateSnapshot look for a merge cache file.
    page->mergeRowNumber = -1;
    page->flowStartWord = -1;
    page->docId = docId.isEmpty() ? newDocumentId() : docId;
    m_pages.insert(m_pages.begin() + index, std::move(page));
    // The live page moves along with the pages after it.
    if (m_activeFileIndex >= index) {
        // With page 2 active, inserting at 1 or 2 makes it page 3, while inserting at 3 leaves it
        // where it is. Without this step the index would point at a different page.
        ++m_activeFileIndex;
        emit activeFileIndexChanged(m_activeFileIndex);
    }
}

// Writes the values straight into the record. State, changed flag and cache file are left as they
// are, and the live document isn't updated.
void svgConverter::setSnapshotExtendedState(int snapshotIndex, int mergeRowNumber, int randSeed,
    int seedValidationToken, const QString &textBodyString, double textDocumentFontSize, int flowStartWord)
{
    PageSnapshot *page = pageAt(snapshotIndex);
    if (!page) {
        qCWarning(logSvg) << "setSnapshotExtendedState: index out of range:" << snapshotIndex;
        return;
    }
    page->mergeRowNumber = mergeRowNumber;
    page->randSeed = randSeed;
    page->seedValidationToken = seedValidationToken;
    // Kept as UTF-8 bytes, the form restoreFromSnapshot hands to the text document.
    page->textBodyString = textBodyString.toUtf8();
    page->textDocumentFontSize = textDocumentFontSize;
    page->flowStartWord = flowStartWord;
}
