#include "MergeFieldScan.h"

#include "MergeField.h"
#include "MergeFieldSearch.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace text_engine {

namespace {

constexpr int kMalformedFieldWarning = 13;

// Held within the 32-bit range, so that a huge written offset after a
// "nextrow" marker can't overflow.
std::int32_t effectiveOffset(std::int32_t ownOffset, int rowCounter)
{
    const std::int64_t sum = std::int64_t {ownOffset} + rowCounter;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

MergeFieldScan scanMergeFields(std::string_view text, int &rowCounter, bool signaturesEnabled)
{
    MergeFieldScan scan;
    for (const MergeFieldMatch &match : findMergeFields(text)) {
        MergeField field = parseMergeField(match.body);
        if (field.key == "nextrow") {
            ++rowCounter;
            scan.replacements.push_back({match.position, match.length, {}, false});
            continue;
        }
        if (signaturesEnabled) {
            if (const SignatureSlot *slot = findSignatureSlot(field.key)) {
                scan.replacements.push_back({match.position, match.length, slot->glyphText, true});
                scan.slotUses.push_back({slot, match.position, match.length});
                continue;
            }
        }
        if (field.key.empty()) {
            scan.warnings.push_back(
                {kMalformedFieldWarning, "Malformed merge field: {{" + match.body + "}}", {}});
            continue;
        }
        if (std::find(scan.keys.begin(), scan.keys.end(), field.key) == scan.keys.end())
            scan.keys.push_back(field.key);
        field.rowOffset = effectiveOffset(field.rowOffset, rowCounter);
        scan.maxRowOffset = std::max(scan.maxRowOffset, static_cast<int>(field.rowOffset));
        std::string token = canonicalToken(field);
        scan.fields[token] = {field.key, field.prefix, field.suffix, field.rowOffset};
        scan.replacements.push_back({match.position, match.length, std::move(token), false});
    }
    return scan;
}

std::vector<TextReplacement> findTokenOccurrences(
    std::string_view text, const std::map<std::string, std::string> &values)
{
    std::vector<TextReplacement> occurrences;
    for (const auto &[token, value] : values) {
        // An empty token would match everywhere without moving on.
        if (token.empty())
            continue;
        for (auto at = text.find(token); at != std::string_view::npos;
             at = text.find(token, at + token.size()))
            occurrences.push_back({at, token.size(), value, false});
    }
    std::stable_sort(occurrences.begin(), occurrences.end(),
        [](const TextReplacement &a, const TextReplacement &b) { return a.position < b.position; });
    return occurrences;
}

}  // namespace text_engine
