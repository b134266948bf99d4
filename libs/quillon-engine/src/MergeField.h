#pragma once

// The body of a "{{…}}" merge field: an optional "[[prefix]]", the column
// name, an optional "++n" row offset and an optional "[[suffix]]". Prefix and
// suffix are written only around a non-empty value; either may hold the
// line-break escape (backslash, "r").

#include <cstdint>
#include <string>

namespace text_engine {

struct MergeField
{
    // The name case-folded; empty means the field is malformed.
    std::string key;
    // The name as written, trimmed, case and inner blanks kept.
    std::string name;
    // Exactly as written between the brackets, blanks kept.
    std::string prefix;
    std::string suffix;
    // 0 when absent or unreadable; may be negative.
    std::int32_t rowOffset = 0;
};

// Never fails: a malformed body gives a record with an empty key.
MergeField parseMergeField(const std::string &body);

// "{{[[prefix]]key++offset[[suffix]]}}", leaving out an empty prefix or
// suffix and an offset of 0 or below; empty for an empty key. Fields with the
// same token share one value.
std::string canonicalToken(const MergeField &field);

// Field keys and CSV header names are compared through this.
std::string trimLower(const std::string &text);

}  // namespace text_engine
