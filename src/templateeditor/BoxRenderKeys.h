#pragma once

// What a single box renders with: its variation seed, the hash that keys its
// results and its render options. The seed and options are shared with the
// render of a box being edited, so a box looks the same while edited and
// after.

#include "text/TextRenderRequest.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rv::templateeditor {

// 64-bit FNV-1a.
std::uint64_t fnv64(std::string_view bytes);
// The same as 16 lower-case hexadecimal digits, most significant first.
std::string fnv64Hex(std::string_view bytes);
// 32-bit FNV-1a of the base seed's decimal text, U+001F and the id, brought
// into 2 … 2147483646 (the engine reads 0 and 1 as "no seed").
std::int32_t boxSeed(std::int32_t baseSeed, std::string_view boxId);
// The page's request for one box: the box's seed; no merge, field scan or
// CSV (the page was merged already); layout without merging; and, as a
// single box has no further pages, "scale down only" for "multiple pages".
// Handwriting variations stay as the page has them.
text::TextRenderRequest boxRenderRequest(text::TextRenderRequest pageRequest, std::int32_t seed);

}  // namespace rv::templateeditor
