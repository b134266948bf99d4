#include "gcode/checker/GCodeChecker.h"

#include "gcodecore/gcode/GCodeLexer.h"

namespace rv::gcode {

std::string_view GCodeChecker::stripCarriageReturns(std::string_view line, std::string &scratch)
{
    if (line.find('\r') == std::string_view::npos)
        return line;
    scratch.clear();
    for (const char c : line) {
        if (c != '\r')
            scratch.push_back(c);
    }
    return scratch;
}

void GCodeChecker::parseBlock(std::string_view text, std::int32_t line, GCodeBlock &block)
{
    block.line = line;
    block.length = static_cast<std::uint32_t>(text.size());
    block.text = text;
    block.words.clear();
    block.codes = 0;
    block.letters = 0;
    block.validLetters = 0;
    block.comments.clear();
    block.strayChars.clear();
    rvsvgcore::GCodeLexer lexer(text);
    for (rvsvgcore::GCodeToken token = lexer.next(); token.kind != rvsvgcore::GCodeToken::End;
         token = lexer.next()) {
        switch (token.kind) {
        case rvsvgcore::GCodeToken::Word: {
            GCodeWord word {token.letter, token.text, token.value, token.hasValue};
            if (word.valid)
                word.code = codeOf(word);
            block.words.push_back(word);
            block.codes |= codeBit(word.code);
            const std::uint32_t bit = 1u << (word.letter - 'A');
            block.letters |= bit;
            block.validLetters |= word.valid ? bit : 0u;
            break;
        }
        case rvsvgcore::GCodeToken::Comment:
            block.comments.push_back({kParenthesisedComment, token.text});
            break;
        case rvsvgcore::GCodeToken::LineComment:
            block.comments.push_back({kSemicolonComment, token.text});
            break;
        default:
            block.strayChars.push_back({token.letter, static_cast<std::int32_t>(token.position + 1)});
            break;
        }
    }
}

}  // namespace rv::gcode
