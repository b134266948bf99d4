/*
 * Reads the number at the start of a text, for words under the lexer's Prefix rule.
 */
#include "gcodecore/gcode/GCodeLexer.h"

#include <cmath>

namespace rvsvgcore {

rv::base::NumberPrefix readPrefixNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (lexer_detail::isSpaceOrTab(text[i]) || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Cut after the 0, "0X10" reads as plain 0 and the X starts the next word.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        text = text.substr(0, i + 1);
    rv::base::NumberPrefix parsed = rv::base::parseNumberPrefix(text);
    if (parsed.consumed != 0 && !std::isfinite(parsed.value))
        parsed.consumed = 0;
    return parsed;
}

}  // namespace rvsvgcore
