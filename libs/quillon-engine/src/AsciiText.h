#pragma once

// Blanks and case folding as the merge compares names: a blank is a byte of
// 0x09-0x0D or 0x20 and nothing else, and folding changes only ASCII letters,
// so multi-byte UTF-8 letters keep their case.

#include <string>
#include <string_view>

namespace text_engine {

constexpr bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

inline std::string foldAsciiCase(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace text_engine
