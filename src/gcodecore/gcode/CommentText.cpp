#include "gcodecore/gcode/CommentText.h"

#include "base/Utf8Boundary.h"

#include <algorithm>

namespace rvsvgcore {

std::string commentSafe(std::string_view text, bool insideParentheses)
{
    std::string safe;
    safe.reserve(std::min(text.size(), kCommentTextLimit + 1));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            continue;
        if (insideParentheses && (c == '(' || c == ')'))
            continue;
        safe += c;
        // One byte past the limit tells whether the limit cuts a character.
        if (safe.size() > kCommentTextLimit)
            break;
    }
    safe.resize(rv::base::utf8Boundary(safe, kCommentTextLimit));
    return safe;
}

}  // namespace rvsvgcore
