#pragma once

#include <string>
#include <string_view>

namespace text_engine {

// CSS escapes resolved: a backslash with one to six hex digits (and one blank
// after them) is that code point, U+FFFD when it can't stand; a backslash
// before a line break is dropped, before any other byte gives that byte.
std::string unescapeCss(std::string_view text);

}  // namespace text_engine
