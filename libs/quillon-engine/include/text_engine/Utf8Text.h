#pragma once

// The engine's one UTF-8 codec. Decoding is lenient: the lead byte alone
// decides the sequence length (0xC0-0xDF two bytes, 0xE0-0xEF three,
// 0xF0-0xF7 four), continuation bytes give their low six bits unchecked, a
// sequence cut short by the end keeps the bits read so far, and any other byte
// of 0x80 or more reads as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace text_engine {

// The code point at `position`, which moves past it. `position` must be
// inside the text.
char32_t decodeUtf8At(std::string_view text, std::size_t &position);
std::u32string decodeUtf8(std::string_view text);

// One to four bytes; empty above U+10FFFF. Surrogates encode like any other
// three-byte value.
std::string utf8Encode(char32_t codePoint);
void appendUtf8(std::string &out, char32_t codePoint);
std::string encodeUtf8(std::u32string_view text);

}  // namespace text_engine
