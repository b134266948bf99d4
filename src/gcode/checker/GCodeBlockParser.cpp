/*
 * Turns one line of G-code into the block that the checker's rules read. parseBlock() runs the
 * lexer over the text, while blockFromWords() takes words already recorded and only verifies that
 * they account for the whole line. Both start with startBlock() and add words through addWord(),
 * which keeps the masks and counts in step with the word list. The block is the caller's and holds
 * views into the text, so the text must outlive its use.
 */
#include "gcode/checker/GCodeChecker.h"

#include "gcodecore/gcode/GCodeLexer.h"

#include <algorithm>

namespace rv::gcode {

// The result views either the line or `scratch`, so both must stay unchanged while it is in use.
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

namespace {

// Clears the whole block, so one can be reused from line to line. The summary fields get the
// values true of no words, not the struct's cautious defaults, because addWord() builds on them.
void startBlock(std::string_view text, std::int32_t line, GCodeBlock &block)
{
    block.line = line;
    block.length = static_cast<std::uint32_t>(text.size());
    block.text = text;
    block.words.clear();
    block.codes = 0;
    block.letters = 0;
    block.validLetters = 0;
    block.everyWordValid = true;
    block.repeatsLetter = false;
    block.codeWords = 0;
    block.longestText = 0;
    block.comments.clear();
    block.strayChars.clear();
}

void addWord(GCodeBlock &block, GCodeWord word)
{
    // An invalid word keeps the code Unknown, so it sets that code's bit and isn't counted in
    // codeWords.
    if (word.valid)
        word.code = codeOf(word);
    block.words.push_back(word);
    block.codes |= codeBit(word.code);
    block.codeWords += word.code != CodeId::Unknown ? 1 : 0;
    block.longestText = std::max(block.longestText, word.text.size());
    // Needs a letter from A to Z; another would shift by a wrong amount.
    const std::uint32_t bit = 1u << (word.letter - 'A');
    // Has to look at the mask before this word's bit is added, or every letter would seem
    // repeated.
    block.repeatsLetter = block.repeatsLetter || (block.letters & bit) != 0;
    block.letters |= bit;
    block.validLetters |= word.valid ? bit : 0u;
    block.everyWordValid = block.everyWordValid && word.valid;
}

}  // namespace

// On false the block may hold some of the words already; parseBlock() can still use it, since it
// starts by clearing.
bool GCodeChecker::blockFromWords(std::string_view text, std::span<const rvsvgcore::WrittenWord> words,
    std::int32_t line, GCodeBlock &block)
{
    startBlock(text, line, block);
    // Each word's letter stands right before its number, one blank between
    // words, nothing else on the line: then the lexer reads exactly these
    // words, and the numbers as the record has them.
    std::size_t expected = 0;
    for (const rvsvgcore::WrittenWord &word : words) {
        if (expected > 0) {
            if (expected >= text.size() || text[expected] != ' ')
                return false;
            ++expected;
        }
        if (expected >= text.size() || word.at != expected + 1 || word.length == 0 || text[expected] != word.letter || word.letter < 'A'
            || word.letter > 'Z')
            return false;
        // For "G1 X5", G ends at 2, the blank there moves this to 3, and X with its number at 4
        // ends at 5, the text's size.
        expected = static_cast<std::size_t>(word.at) + word.length;
        if (expected > text.size())
            return false;
        addWord(block, {word.letter, text.substr(word.at, word.length), word.value, true});
    }
    // Text left over after the last word, such as a comment, makes this false, and so does an
    // empty word list.
    return expected == text.size() && !words.empty();
}

void GCodeChecker::parseBlock(std::string_view text, std::int32_t line, GCodeBlock &block)
{
    startBlock(text, line, block);
    rvsvgcore::GCodeLexer lexer(text);
    for (rvsvgcore::GCodeToken token = lexer.next(); token.kind != rvsvgcore::GCodeToken::End;
         token = lexer.next()) {
        switch (token.kind) {
        case rvsvgcore::GCodeToken::Word:
            addWord(block, {token.letter, token.text, token.value, token.hasValue});
            break;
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
