#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <string>

namespace rv::document {

// One document of flowed text: a run of contiguous cells of the page list,
// laid out page by page from a start word.
struct FlowDocumentEntry
{
    // CSV row (first row of its group); -1 for the single flow document.
    std::int32_t row = -1;
    // Page k is rendered with rv::text::rowSeed(seed, k).
    std::int32_t seed = 0;
    bool seedOverridden = false;
    std::int32_t rerollToken = 0;
    std::int32_t firstCell = 0;
    // Pages discovered so far, 0-100.
    std::int32_t pageCount = 0;
    // The text ended on the last discovered page.
    bool complete = false;
    // Word total the engine reported on the first rendered page; 0 = not pinned yet.
    std::int32_t pinnedTotalWords = 0;
    // Start word of the first undiscovered page.
    std::int32_t nextStartWord = 0;
};

// What the text of a flowed document was made from: equal keys, equal text.
struct FlowTextKey
{
    std::int32_t docIndex = 0;
    std::int32_t effectiveRow = -1;
    std::uint32_t templateRevision = 0;
    QByteArray csvHash;
    std::uint32_t resolvedContentKey = 0;
    bool unmergedPreview = false;
    // Only a key made while the template store held the text document is valid;
    // an invalid key never matches.
    bool valid = false;

    bool sameAs(const FlowTextKey &other) const
    {
        return valid && other.valid && docIndex == other.docIndex && effectiveRow == other.effectiveRow
            && templateRevision == other.templateRevision && csvHash == other.csvHash
            && resolvedContentKey == other.resolvedContentKey && unmergedPreview == other.unmergedPreview;
    }
};

struct FlowTextCacheEntry
{
    std::int32_t docIndex = 0;
    // UTF-8 SVG the document is flowed from.
    std::string svg;
    // Resolved content, not the plain or template preview.
    bool resolved = false;
    FlowTextKey key;
};

// The texts of the most recently used flowed documents, most recent first.
class FlowTextCache
{
public:
    static constexpr std::size_t kCapacity = 16;

    // A hit needs a valid key equal in every field and a resolved entry; the
    // entry found moves to the front.
    const FlowTextCacheEntry *find(int docIndex, const FlowTextKey &key);
    // The entry of a document, whatever its key; nothing moves.
    const FlowTextCacheEntry *peek(int docIndex) const;
    // At the front; the least recently used entry goes beyond the capacity.
    const FlowTextCacheEntry &insert(FlowTextCacheEntry entry);
    void erase(int docIndex);
    void clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

private:
    std::deque<FlowTextCacheEntry> m_entries;
};

}  // namespace rv::document
