#pragma once

// Merged and resolved content per (document number, CSV row), with what it
// was made from, so the controller reuses it while nothing changed; it holds
// what the handwriting service wrote, which keeps a page's handwriting stable.

#include "text/TextContent.h"

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rv::text {

struct ResolvedTextKey
{
    int docId = 0;
    int row = -1;  // -1 when not merged

    auto operator<=>(const ResolvedTextKey &) const = default;
};

struct ResolvedTextCheck
{
    std::int32_t templateRevision = 0;
    std::string mergeKey;  // empty when data merge is off
    std::int32_t settingsKey = 0;

    bool operator==(const ResolvedTextCheck &) const = default;
};

// In the order a lookup tests them.
enum class ResolvedTextStatus {
    Valid = 0,
    Missing = 1,
    TemplateChanged = 2,
    MergeKeyChanged = 3,
    SettingsChanged = 4
};

struct ResolvedTextEntry
{
    TextContent content;
    ResolvedTextCheck check;
};

class ResolvedTextStore
{
public:
    void store(const ResolvedTextKey &key, const TextContent &content, const ResolvedTextCheck &check);
    // The content only when the entry is Valid for the check; a stale entry
    // stays in place.
    const TextContent *lookup(const ResolvedTextKey &key, const ResolvedTextCheck &check,
        ResolvedTextStatus *status = nullptr) const;

    bool contains(const ResolvedTextKey &key) const { return m_entries.contains(key); }
    bool remove(const ResolvedTextKey &key) { return m_entries.erase(key) > 0; }
    void clear() { m_entries.clear(); }
    std::size_t pruneTo(const std::vector<ResolvedTextKey> &keep);
    std::vector<ResolvedTextKey> keys() const;  // by document number, then row
    bool anyUnderline() const;

    // The entry's bytes: version 1, document number, row, template revision,
    // settings key, merge key length (4 little-endian bytes each), the merge
    // key, then the serialized content. Empty when there is no entry.
    std::string serializeEntry(const ResolvedTextKey &key) const;
    // False, and the store unchanged, when the bytes are malformed or name
    // another key than the expected one.
    bool restoreEntry(const ResolvedTextKey &expected, std::string_view bytes);

private:
    std::map<ResolvedTextKey, ResolvedTextEntry> m_entries;
};

}  // namespace rv::text
