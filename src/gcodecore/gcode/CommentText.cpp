#include "gcodecore/gcode/CommentText.h"

namespace rvsvgcore {

std::string commentSafe(std::string_view text, bool insideParentheses)
{
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            continue;
        if (insideParentheses && (c == '(' || c == ')'))
            continue;
        safe += c;
    }
    return safe;
}

}  // namespace rvsvgcore
