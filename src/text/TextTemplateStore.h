#pragma once

// The unmerged content of each text document (the template, "{{ }}" merge
// fields still in it) by document number, with its bytes and a revision
// stamp that resolved entries remember.

#include "text/TextContent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::text {

struct TextTemplateEntry
{
    TextContent content;
    std::string blob;  // the serialized content, or the bytes it was restored from
    std::int32_t revision = 0;  // 32-bit FNV-1a of blob
};

// 32-bit FNV-1a of the bytes, as the signed integer with the same bits.
std::int32_t textRevision(std::string_view bytes);

class TextTemplateStore
{
public:
    void set(int docId, const TextContent &content);
    // False, and the store unchanged, when the bytes don't parse.
    bool restore(int docId, std::string_view bytes);

    bool contains(int docId) const { return m_entries.contains(docId); }
    // Valid until the entry is replaced or removed.
    const TextContent *find(int docId) const;
    std::optional<std::int32_t> revision(int docId) const;
    std::string blob(int docId) const;
    std::vector<int> docIds() const;  // ascending

    bool remove(int docId) { return m_entries.erase(docId) > 0; }
    // Removes every entry not named in the list; returns how many went.
    std::size_t pruneTo(const std::vector<int> &keep);
    void clear() { m_entries.clear(); }

private:
    std::map<int, TextTemplateEntry> m_entries;
};

}  // namespace rv::text
