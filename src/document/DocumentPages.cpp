/*
 * Finds pages by index or context id and tells what is known of them without loading. The lookups
 * answer null for a missing page, so callers can pass the shown index even while it is -1.
 */
#include "document/DocumentPages.h"

#include <QUuid>

#include <algorithm>

#include "document/PageSnapshot.h"

namespace rv::document {

DocumentPages::DocumentPages() = default;
DocumentPages::~DocumentPages() = default;

QString DocumentPages::newDocumentId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

PageSnapshot *DocumentPages::at(int index) const
{
    if (index < 0 || std::size_t(index) >= m_list.size())
        return nullptr;
    return m_list[std::size_t(index)].get();
}

bool DocumentPages::keysKnown(int index) const
{
    const PageSnapshot *page = at(index);
    // An empty page still knows the key orders it was stored with.
    const bool storedKeys
        = page && (!page->colorOrder.isEmpty() || !page->layerOrder.isEmpty() || !page->groupOrder.isEmpty());
    // A placeholder never counts as known, even if it carries stored orders.
    return page && !page->placeholder && (page->state != PageSnapshot::Empty || storedKeys);
}

int DocumentPages::documentSlot() const
{
    // A batch that shows no page has index -1, which is raised to slot 0.
    return m_mode == DocumentKinds::FileBatch ? std::max(m_activeIndex, 0) : 0;
}

PageSnapshot *DocumentPages::withContextId(std::int32_t contextId) const
{
    // Empty slots are passed over, and the first match wins.
    const auto found = std::find_if(m_list.begin(), m_list.end(),
        [contextId](const auto &page) { return page && page->contextId == contextId; });
    return found != m_list.end() ? found->get() : nullptr;
}

}  // namespace rv::document
