#pragma once

// Scanning one text for merge fields: each field becomes its canonical token,
// a "nextrow" marker vanishes and shifts the fields after it one row on, and
// a signature slot becomes its glyph. And the reverse step of a merge:
// finding the canonical tokens again to put row values in their place.

#include "text_engine/MergeRecords.h"
#include "text_engine/RenderWarning.h"
#include "text_engine/SignatureSlots.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

struct SignatureSlotUse
{
    // An entry of the static slot table, identified by its address.
    const SignatureSlot *slot = nullptr;
    std::size_t position = 0;
    std::size_t length = 0;
};

struct MergeFieldScan
{
    // One per field, in text order; a malformed field has none and stays.
    std::vector<TextReplacement> replacements;
    CanonicalFieldTable fields;
    // In order of first appearance, without duplicates.
    std::vector<std::string> keys;
    // The highest effective row offset, at least 0.
    int maxRowOffset = 0;
    std::vector<SignatureSlotUse> slotUses;
    std::vector<RenderWarning> warnings;
};

// `rowCounter` counts the "nextrow" markers passed so far and is raised by
// those of this text; the caller decides whether it runs on to the next text.
// With signatures disabled, "sig", "sigalt" and "siginit" are column fields.
MergeFieldScan scanMergeFields(std::string_view text, int &rowCounter, bool signaturesEnabled);

// Every byte-exact occurrence of every token of the table, sorted by
// position; values go in verbatim, since the serialiser escapes for XML.
std::vector<TextReplacement> findTokenOccurrences(
    std::string_view text, const std::map<std::string, std::string> &values);

}  // namespace text_engine
