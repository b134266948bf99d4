#pragma once

// Records shared by the CSV row values and the merges over SVG and styled text.

#include <cstddef>
#include <map>
#include <string>

namespace text_engine {

// One field within a merge, identified by its canonical token.
struct CanonicalField
{
    std::string key;
    std::string prefix;
    std::string suffix;
    // The field's own "++" offset plus the "nextrow" markers before it: the
    // value comes from this many rows after the first merged row.
    int rowOffset = 0;
};

// The fields of one merge by canonical token text.
using CanonicalFieldTable = std::map<std::string, CanonicalField>;

// Bytes [position, position + length) of a joined text become `text`.
struct TextReplacement
{
    std::size_t position = 0;
    std::size_t length = 0;
    std::string text;
    // Set for a signature glyph; clear for a merge field or a "nextrow" marker.
    bool isSignatureGlyph = false;
};

}  // namespace text_engine
