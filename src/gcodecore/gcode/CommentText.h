#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rvsvgcore {

// Longest outside text a comment takes, in bytes: with the few words around
// it the line stays below the 255 characters the G-code checker allows.
inline constexpr std::size_t kCommentTextLimit = 200;

// Outside text (tool, layer and file names) made safe for a G-code comment:
// control characters (CR and LF among them) are dropped, and inside a
// "( ... )" comment so are the parentheses that would end it early; what is
// left is cut to kCommentTextLimit bytes on a UTF-8 character boundary.
std::string commentSafe(std::string_view text, bool insideParentheses);

}  // namespace rvsvgcore
