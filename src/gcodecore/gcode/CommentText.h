#pragma once

#include <string>
#include <string_view>

namespace rvsvgcore {

// Outside text (tool, layer and file names) made safe for a G-code comment:
// control characters (CR and LF among them) are dropped, and inside a
// "( ... )" comment so are the parentheses that would end it early.
std::string commentSafe(std::string_view text, bool insideParentheses);

}  // namespace rvsvgcore
