#pragma once

#include <cstddef>
#include <string_view>

namespace rv::base {

// The length of the longest prefix of at most `limit` bytes that does not end
// inside a UTF-8 character (continuation bytes are 10xxxxxx).
inline std::size_t utf8Boundary(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

}  // namespace rv::base
