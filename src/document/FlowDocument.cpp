/*
 * Holds cached document texts in order of last use, with one entry per document index because
 * inserting erases the old one first.
 */
#include "document/FlowDocument.h"

#include <algorithm>

namespace rv::document {

const FlowTextCacheEntry *FlowTextCache::find(int docIndex, const FlowTextKey &key)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const FlowTextCacheEntry &entry) { return entry.docIndex == docIndex; });
    // An entry whose key no longer matches is a miss but stays stored, so peek still returns it.
    if (found == m_entries.end() || !found->resolved || !key.sameAs(found->key))
        return nullptr;
    // With A B C and C found, the order becomes C A B; values move between slots, so pointers
    // handed out earlier may show another entry.
    std::rotate(m_entries.begin(), found, found + 1);
    return &m_entries.front();
}

const FlowTextCacheEntry *FlowTextCache::peek(int docIndex) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const FlowTextCacheEntry &entry) { return entry.docIndex == docIndex; });
    return found == m_entries.end() ? nullptr : &*found;
}

const FlowTextCacheEntry &FlowTextCache::insert(FlowTextCacheEntry entry)
{
    erase(entry.docIndex);
    m_entries.push_front(std::move(entry));
    if (m_entries.size() > kCapacity)
        m_entries.pop_back();
    return m_entries.front();
}

void FlowTextCache::erase(int docIndex)
{
    std::erase_if(m_entries, [&](const FlowTextCacheEntry &entry) { return entry.docIndex == docIndex; });
}

}  // namespace rv::document
