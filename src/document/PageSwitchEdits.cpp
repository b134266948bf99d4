// Changing pages without showing them: the active page's keys and placement
// copied to every page, and the pages the project loader sets up.
#include <cmath>

#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::document {

namespace {

// The active page's keys the page also has, in the active order, then the page's own others.
QStringList orderAfter(const QStringList &active, const QStringList &own)
{
    // With active order A, B, C and a page holding C, D, A, the result is A, C, D. B is left out
    // because the page has no such key, and D keeps its place among the page's own leftovers.
    QStringList result;
    for (const QString &key : active) {
        if (own.contains(key))
            result.append(key);
    }
    for (const QString &key : own) {
        // The check is against the result, not the active order, so a key placed by the first loop
        // isn't added again and a key repeated in the page's own list goes in once.
        if (!result.contains(key))
            result.append(key);
    }
    return result;
}

}  // namespace

void PageSwitch::applyAssignmentsToAllPages()
{
    // Works in two passes: keys that the active page lacks are first marked skipped in the
    // assignment manager, then each other page's three key orders are lined up with the active
    // page's. With no active page or fewer than two pages nothing is touched.
    const int activeIndex = m_pages.activeIndex();
    PageSnapshot *active = m_pages.at(activeIndex);
    auto &pages = m_pages;
    if (!active || pages.size() < 2)
        return;
    const int count = int(pages.size());
    // Must come before the passes below: both the skip check and the reordering read the key
    // orders from the active page's record, not from the models.
    syncActiveGroupingOrder();
    rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager();
    if (manager) {
        // A key only other pages have would otherwise take a tool the active page never showed.
        const int strategy = manager->getGroupingStrategy();
        // Only the list that matches the current grouping decides what is skipped; any strategy
        // other than Layers or Groups falls back to colours. The reference points into the active
        // record, which the loop below leaves alone.
        const QStringList &activeKeys = strategy == rv::tools::RvToolAssignmentManager::Layers
            ? active->layerOrder
            : strategy == rv::tools::RvToolAssignmentManager::Groups ? active->groupOrder
                                                                     : active->colorOrder;
        for (int i = 0; i < count; ++i) {
            if (i == activeIndex)
                continue;
            const PageSnapshot &page = *pages[std::size_t(i)];
            const QStringList &keys = strategy == rv::tools::RvToolAssignmentManager::Layers ? page.layerOrder
                : strategy == rv::tools::RvToolAssignmentManager::Groups                     ? page.groupOrder
                                                                         : page.colorOrder;
            for (const QString &key : keys) {
                // If the active page has red and blue and another page has red and green, only
                // green is skipped.
                if (!activeKeys.contains(key))
                    manager->skipKey(key);
            }
        }
    }
    // This pass runs without a manager too, and it lines up all three orders whatever the grouping
    // strategy, so a later change of strategy finds them in step as well.
    for (int i = 0; i < count; ++i) {
        if (i == activeIndex)
            continue;
        PageSnapshot &page = *pages[std::size_t(i)];
        page.colorOrder = orderAfter(active->colorOrder, page.colorOrder);
        page.layerOrder = orderAfter(active->layerOrder, page.layerOrder);
        page.groupOrder = orderAfter(active->groupOrder, page.groupOrder);
        page.changed = true;
        evictParked(i);
    }
    // Announced once, after the last page has its new order, so listeners don't see half of the
    // pages reordered.
    if (manager)
        manager->notifyAssignmentsRestored();
}

void PageSwitch::applyDimensionsToAllPages()
{
    const int activeIndex = m_pages.activeIndex();
    PageSnapshot *active = m_pages.at(activeIndex);
    auto &pages = m_pages;
    rv::settings::JSettings *settings = m_context.settings();
    if (!active || pages.size() < 2 || !settings)
        return;
    // The settings hold the live placement, so the active record is refreshed from them first and
    // then serves as the source for the other pages.
    active->scale = settings->svgScale();
    active->xOffset = settings->svgXoffset();
    active->yOffset = settings->svgYoffset();
    active->rotation = settings->svgRotation();
    for (int i = 0; i < int(pages.size()); ++i) {
        if (i == activeIndex)
            continue;
        PageSnapshot &page = *pages[std::size_t(i)];
        page.scale = active->scale;
        page.xOffset = active->xOffset;
        page.yOffset = active->yOffset;
        page.rotation = active->rotation;
        evictParked(i);
    }
    // The other pages' recorded placements no longer describe them.
    emit layoutHistoryObsolete();
}

void PageSwitch::setDimensions(int index, float scale, float xOffset, float yOffset, int rotation)
{
    PageSnapshot *page = m_pages.at(index);
    if (!page)
        return;
    // The record is written whether or not the page is shown. What follows depends on it: a page
    // not shown only has its parked state evicted, while the active page's placement must also
    // reach the settings.
    page->scale = scale;
    page->xOffset = xOffset;
    page->yOffset = yOffset;
    page->rotation = rotation;
    if (index != m_pages.activeIndex()) {
        evictParked(index);
        return;
    }
    // Without settings the active page's record still keeps the new placement, but nothing is
    // announced.
    if (!m_context.settings())
        return;
    applyPlacement(scale, xOffset, yOffset, rotation);
}

bool PageSwitch::isPlaceholder(int index) const
{
    // A missing page answers false, the same as a page that isn't a placeholder, so callers can't
    // tell the two apart here.
    const PageSnapshot *page = m_pages.at(index);
    return page && page->placeholder;
}

void PageSwitch::setPlaceholder(int index, bool isPlaceholder)
{
    PageSnapshot *page = m_pages.at(index);
    if (!page) {
        qCWarning(rvsvgcore::logSvg) << "setSnapshotPlaceholder: index out of range:" << index;
        return;
    }
    page->placeholder = isPlaceholder;
}

void PageSwitch::insertPlaceholder(int index, const QString &docId)
{
    auto &pages = m_pages;
    // An index equal to the page count is allowed and appends the placeholder at the end.
    if (index < 0 || index > int(pages.size())) {
        qCWarning(rvsvgcore::logSvg) << "insertPlaceholderSnapshot: index out of range:" << index;
        return;
    }
    // The placeholder carries no content of its own; the fields not set here keep the record's
    // defaults. The row and the flow start word stay at -1 until setExtendedState fills them in.
    auto page = std::make_unique<PageSnapshot>();
    page->placeholder = true;
    page->scale = 1.0f;
    page->mergeRowNumber = -1;
    page->flowStartWord = -1;
    page->docId = docId.isEmpty() ? DocumentPages::newDocumentId() : docId;
    pages.insert(pages.begin() + index, std::move(page));
    // The live page moves along with the pages after it.
    if (const int active = m_pages.activeIndex(); active >= index) {
        // With the live page at 1, an insert at 1 pushes it to 2 and the index follows, while an
        // insert at 2 leaves it at 1. The insert has to come first: if the live page was the last
        // one, the new index exists only afterwards. A negative active index is never shifted,
        // since the insert position is at least 0.
        m_pages.setActiveIndex(active + 1);
        emit activeFileIndexChanged(m_pages.activeIndex());
    }
}

void PageSwitch::setExtendedState(int index, int mergeRowNumber, int randSeed, int seedValidationToken,
    const QString &textBodyString, double textDocumentFontSize, int flowStartWord)
{
    PageSnapshot *page = m_pages.at(index);
    if (!page) {
        qCWarning(rvsvgcore::logSvg) << "setSnapshotExtendedState: index out of range:" << index;
        return;
    }
    // Only the stored record changes: nothing is rendered, evicted or announced. All six values
    // are overwritten together, so a caller who wants to change one must pass the others' current
    // values too.
    page->mergeRowNumber = mergeRowNumber;
    page->randSeed = randSeed;
    page->seedValidationToken = seedValidationToken;
    // The record keeps the text as UTF-8 bytes, not as a QString.
    page->textBodyString = textBodyString.toUtf8();
    page->textDocumentFontSize = textDocumentFontSize;
    page->flowStartWord = flowStartWord;
}

}  // namespace rv::document
