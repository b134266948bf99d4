/*
 * Keeps finished content in a map beside the check values it was made under, and hands it back
 * only while those values still match. Serializing and restoring turn one entry into bytes and
 * back; both sides must agree on field order and widths, and TextContentSerializer handles the
 * tail. Restoring doesn't judge staleness: a restored entry goes through the same lookup test as a
 * stored one.
 */
#include "text/ResolvedTextStore.h"

#include "text/LittleEndian.h"
#include "text/TextContentSerializer.h"

#include <algorithm>
#include <stdexcept>

namespace rv::text {

namespace {

// One version byte plus five 4-byte fields: 1 + 5 * 4 = 21, the offset where the merge key starts.
constexpr std::size_t kEntryHeadBytes = 21;
constexpr char kEntryVersion = 1;

}  // namespace

void ResolvedTextStore::store(
    const ResolvedTextKey &key, const TextContent &content, const ResolvedTextCheck &check)
{
    m_entries.insert_or_assign(key, ResolvedTextEntry {content, check});
}

const TextContent *ResolvedTextStore::lookup(
    const ResolvedTextKey &key, const ResolvedTextCheck &check, ResolvedTextStatus *status) const
{
    ResolvedTextStatus result = ResolvedTextStatus::Valid;
    const auto it = m_entries.find(key);
    // The first difference decides the status, so an entry with a new template and new settings
    // reports TemplateChanged.
    if (it == m_entries.end())
        result = ResolvedTextStatus::Missing;
    else if (it->second.check.templateRevision != check.templateRevision)
        result = ResolvedTextStatus::TemplateChanged;
    else if (it->second.check.mergeKey != check.mergeKey)
        result = ResolvedTextStatus::MergeKeyChanged;
    else if (it->second.check.settingsKey != check.settingsKey)
        result = ResolvedTextStatus::SettingsChanged;
    if (status)
        *status = result;
    // The pointer leads into the map, so it holds only until that entry is replaced or erased.
    return result == ResolvedTextStatus::Valid ? &it->second.content : nullptr;
}

std::size_t ResolvedTextStore::pruneTo(const std::vector<ResolvedTextKey> &keep)
{
    return std::erase_if(
        m_entries, [&keep](const auto &item) { return std::ranges::find(keep, item.first) == keep.end(); });
}

std::vector<ResolvedTextKey> ResolvedTextStore::keys() const
{
    std::vector<ResolvedTextKey> keys;
    keys.reserve(m_entries.size());
    for (const auto &[key, entry] : m_entries)
        keys.push_back(key);
    return keys;
}

bool ResolvedTextStore::anyUnderline() const
{
    return std::ranges::any_of(
        m_entries, [](const auto &item) { return contentHasUnderline(item.second.content); });
}

std::string ResolvedTextStore::serializeEntry(const ResolvedTextKey &key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return {};
    const ResolvedTextCheck &check = it->second.check;
    std::string out(1, kEntryVersion);
    appendI32(out, key.docId);
    appendI32(out, key.row);
    appendI32(out, check.templateRevision);
    appendI32(out, check.settingsKey);
    appendU32(out, static_cast<std::uint32_t>(check.mergeKey.size()));
    out += check.mergeKey;
    out += TextContentSerializer::serialize(it->second.content);
    return out;
}

bool ResolvedTextStore::restoreEntry(const ResolvedTextKey &expected, std::string_view bytes)
{
    // This length test is what makes the fixed-offset reads below valid, up to the field at bytes
    // 17 to 20.
    if (bytes.size() < kEntryHeadBytes || bytes[0] != kEntryVersion)
        return false;
    if (readI32(bytes.substr(1)) != expected.docId || readI32(bytes.substr(5)) != expected.row)
        return false;
    ResolvedTextCheck check;
    check.templateRevision = readI32(bytes.substr(9));
    check.settingsKey = readI32(bytes.substr(13));
    // Held in 64 bits so that adding the head size to a length near the 32-bit limit can't wrap
    // past the bounds test.
    const std::uint64_t mergeKeyLength = readU32(bytes.substr(17));
    if (kEntryHeadBytes + mergeKeyLength > bytes.size())
        return false;
    check.mergeKey = std::string(bytes.substr(kEntryHeadBytes, mergeKeyLength));

    // Decoded into a local first, so a failure leaves an existing entry under this key as it was.
    TextContent content;
    try {
        content = TextContentSerializer::deserialize(bytes.substr(kEntryHeadBytes + mergeKeyLength));
    } catch (const std::runtime_error &) {
        return false;
    }
    m_entries.insert_or_assign(expected, ResolvedTextEntry {std::move(content), std::move(check)});
    return true;
}

}  // namespace rv::text
