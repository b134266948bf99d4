#include "gcodecore/gcode/CommentText.h"

#include <algorithm>

namespace rvsvgcore {

namespace {

bool continuesCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

}  // namespace

std::string commentSafe(std::string_view text, bool insideParentheses)
{
    std::string safe;
    safe.reserve(std::min(text.size(), kCommentTextLimit));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            continue;
        if (insideParentheses && (c == '(' || c == ')'))
            continue;
        safe += c;
        if (safe.size() > kCommentTextLimit)
            break;
    }
    if (safe.size() <= kCommentTextLimit)
        return safe;
    std::size_t end = kCommentTextLimit;
    while (end > 0 && continuesCharacter(safe[end]))
        --end;
    safe.resize(end);
    return safe;
}

}  // namespace rvsvgcore
