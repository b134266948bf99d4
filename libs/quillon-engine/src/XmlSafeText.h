#pragma once

#include <string>
#include <string_view>

namespace text_engine {

// The text without the characters XML 1.0 does not allow: C0 controls other
// than tab, line feed and carriage return, surrogates, U+FFFE and U+FFFF.
// Decoded leniently, so a stray byte of 0x80 or more becomes U+FFFD.
std::string stripXmlInvalidChars(std::string_view text);

}  // namespace text_engine
