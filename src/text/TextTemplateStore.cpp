/*
 * Keeps the content, its serialized bytes and a hash of those bytes together in one map entry per
 * document number. An entry is replaced as a whole, either from content serialized here or from
 * bytes parsed here, so its three parts stay in step. Lookups answer an unknown number with null,
 * nullopt or an empty string.
 */
#include "text/TextTemplateStore.h"

#include "text/TextContentSerializer.h"

#include <algorithm>
#include <stdexcept>

namespace rv::text {

std::int32_t textRevision(std::string_view bytes)
{
    std::uint32_t hash = 2166136261u;
    for (char byte : bytes) {
        // Without the cast, a byte from 0x80 up could be sign-extended and change the upper hash
        // bits too.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

void TextTemplateStore::set(int docId, const TextContent &content)
{
    std::string blob = TextContentSerializer::serialize(content);
    const std::int32_t revision = textRevision(blob);
    m_entries.insert_or_assign(docId, TextTemplateEntry {content, std::move(blob), revision});
}

bool TextTemplateStore::restore(int docId, std::string_view bytes)
{
    TextContent content;
    try {
        content = TextContentSerializer::deserialize(bytes);
    } catch (const std::runtime_error &) {
        return false;
    }
    // The bytes are kept as they came, not serialized anew, so the revision belongs to exactly
    // what was restored.
    m_entries.insert_or_assign(
        docId, TextTemplateEntry {std::move(content), std::string(bytes), textRevision(bytes)});
    return true;
}

const TextContent *TextTemplateStore::find(int docId) const
{
    const auto it = m_entries.find(docId);
    return it == m_entries.end() ? nullptr : &it->second.content;
}

std::optional<std::int32_t> TextTemplateStore::revision(int docId) const
{
    const auto it = m_entries.find(docId);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second.revision;
}

std::string TextTemplateStore::blob(int docId) const
{
    const auto it = m_entries.find(docId);
    return it == m_entries.end() ? std::string() : it->second.blob;
}

std::vector<int> TextTemplateStore::docIds() const
{
    std::vector<int> ids;
    ids.reserve(m_entries.size());
    for (const auto &[id, entry] : m_entries)
        ids.push_back(id);
    return ids;
}

// An empty list empties the store.
std::size_t TextTemplateStore::pruneTo(const std::vector<int> &keep)
{
    return std::erase_if(
        m_entries, [&keep](const auto &item) { return std::ranges::find(keep, item.first) == keep.end(); });
}

}  // namespace rv::text
