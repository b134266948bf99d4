// The output filter's reading of a line: its own lexing pass, or the words of
// the block the rules read, when the line was parsed for them already.
#include "gcode/checker/GCodeChecker.h"

#include "base/NumberText.h"
#include "gcodecore/gcode/GCodeLexer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv::gcode {

namespace {

using rvsvgcore::GCodeLexer;
using rvsvgcore::GCodeToken;
using rvsvgcore::upperLetter;

// Words directly followed by their decimal number, blanks and tabs between;
// the filter stops at the first thing that is not such a word.
constexpr rvsvgcore::GCodeLexRules kFilterRules {rvsvgcore::WordNumber::Decimal, false, false};
// Only the letters of words outside comments.
constexpr rvsvgcore::GCodeLexRules kLetterRules {rvsvgcore::WordNumber::Run, false, true, false};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The filter follows X, Y and Z only.
int axisIndex(char letter)
{
    const int axis = rvsvgcore::axisIndexOf(letter);
    return axis < 3 ? axis : -1;
}

// Beyond the float range: infinity for large magnitudes, the nearest float for tiny ones.
float filterValue(std::string_view text)
{
    const rv::base::FloatPrefix parsed = rv::base::parseFloatPrefix(text);
    if (!parsed.outOfRange)
        return parsed.value;
    const double value = rv::base::parseNumberPrefix(text).value;
    if (std::fabs(value) >= 1.0)
        return std::copysign(std::numeric_limits<float>::infinity(), value);
    return static_cast<float>(value);
}

// A word that carries a value narrowing exactly to float uses it.
float filterValue(const GCodeToken &word)
{
    return word.hasValue ? static_cast<float>(word.value) : filterValue(word.text);
}

int truncatedInteger(float value)
{
    if (!(std::fabs(value) < 1e9f))
        return 0;
    return static_cast<int>(value);
}

// The filter's own reading: words directly followed by their decimal number.
class LexerWords
{
public:
    LexerWords(std::string_view line, std::size_t position)
        : m_lexer(line, kFilterRules, position)
    { }

    // The next word, or End where the filter stops.
    GCodeToken next()
    {
        const GCodeToken token = m_lexer.next();
        return token.kind == GCodeToken::Word ? token : GCodeToken {};
    }
    bool diverged() const { return false; }

private:
    GCodeLexer m_lexer;
};

// The same reading taken from the words of the line's block, so that a line is
// lexed once for both the filter and the rules. The filter stops where the
// block holds anything but blanks before the next word, or a word whose number
// is not a plain decimal right after its letter. A word with a decimal at the
// start of a longer number run ("X1.2.3") is read differently by the two:
// `diverged` then asks for the filter's own reading.
class BlockWords
{
public:
    // `plain`: each word of the line is its letter directly followed by a
    // decimal, one blank between words, as a writer's record vouches.
    BlockWords(std::string_view line, const GCodeBlock &block, std::size_t position, std::size_t firstWord,
        bool plain)
        : m_line(line)
        , m_words(block.words)
        , m_position(position)
        , m_index(firstWord)
        , m_plain(plain)
    { }

    GCodeToken next()
    {
        if (m_index >= m_words.size())
            return {};
        const GCodeWord &word = m_words[m_index++];
        if (m_plain) {
            const std::size_t letter = static_cast<std::size_t>(word.text.data() - m_line.data()) - 1;
            return {GCodeToken::Word, word.letter, word.text, word.value, narrowsExactly(word), letter};
        }
        const std::size_t textStart = static_cast<std::size_t>(word.text.data() - m_line.data());
        // Only blanks separate a word's letter from a number that does not follow it directly.
        if (word.text.empty() || !rvsvgcore::isWordLetter(m_line[textStart - 1]))
            return {};
        const std::size_t letter = textStart - 1;
        for (std::size_t at = m_position; at < letter; ++at) {
            if (m_line[at] != ' ' && m_line[at] != '\t')
                return {};
        }
        const std::size_t decimal = rvsvgcore::lexer_detail::decimalLength(word.text);
        if (decimal == 0)
            return {};
        if (decimal != word.text.size()) {
            m_diverged = true;
            return {};
        }
        m_position = textStart + word.text.size();
        return {GCodeToken::Word, word.letter, word.text, word.value, narrowsExactly(word), letter};
    }
    bool diverged() const { return m_diverged; }

private:
    // A decimal of at most 8 fraction digits below 2^24 in magnitude lies at
    // least 2^-53 relatively away from every midpoint between floats unless it
    // is one, so rounding its double to float gives what reading the text as
    // a float gives; the block's value then spares a second conversion.
    static bool narrowsExactly(const GCodeWord &word)
    {
        // A text of at most 9 characters has at most 8 after its point.
        const std::size_t point = word.text.size() <= 9 ? std::string_view::npos : word.text.find('.');
        const bool shortFraction = point == std::string_view::npos || word.text.size() - point - 1 <= 8;
        return word.valid && shortFraction && std::fabs(word.value) < 16777216.0;
    }

    std::string_view m_line;
    const std::vector<GCodeWord> &m_words;
    std::size_t m_position;
    std::size_t m_index;
    bool m_plain;
    bool m_diverged = false;
};

template <typename Words> void scanMotionWords(Words &words, GCodeLineClass &result)
{
    for (GCodeToken word = words.next(); word.kind == GCodeToken::Word; word = words.next()) {
        const int axis = axisIndex(word.letter);
        if (axis >= 0)
            result.axes[axis] = GCodeAxisWord {word.text, filterValue(word)};
        else if (word.letter == 'F')
            result.feedText = word.text;
        else if (word.letter == 'I' || word.letter == 'J' || word.letter == 'K')
            result.hasArcOffset = true;
    }
}

template <typename Words> void scanWorkOffsetWords(Words &words, GCodeLineClass &result)
{
    for (GCodeToken word = words.next(); word.kind == GCodeToken::Word; word = words.next()) {
        const int axis = axisIndex(word.letter);
        if (axis >= 0)
            result.workOffsetAxes[axis] = filterValue(word);
        else if (word.letter == 'P')
            result.workOffsetNumber = truncatedInteger(filterValue(word));
    }
}

// Macro text may move the machine with lines the filter does not follow
// ("G90 G0 X10", "N10 G1 X5"): an X, Y or Z letter outside comments is enough.
bool carriesAxisWord(std::string_view line)
{
    GCodeLexer lexer(line, kLetterRules);
    for (GCodeToken token = lexer.next(); token.kind != GCodeToken::End; token = lexer.next()) {
        if (token.kind == GCodeToken::LineComment)
            return false;
        if (token.kind == GCodeToken::Word && axisIndex(token.letter) >= 0)
            return true;
    }
    return false;
}

// Every letter outside comments starts a word, so the block's words have the same letters.
bool carriesAxisWord(const GCodeBlock &block)
{
    return std::any_of(block.words.begin(), block.words.end(),
        [](const GCodeWord &word) { return axisIndex(word.letter) >= 0; });
}

// The number of the G at `pos - 1`, or -1: one to four digits right after the letter.
int gNumberAt(std::string_view line, std::size_t pos, std::size_t &end)
{
    end = pos;
    while (end < line.size() && isDigit(line[end]) && end - pos < 5)
        ++end;
    const std::size_t digits = end - pos;
    if (digits == 0 || digits > 4)
        return -1;
    int number = 0;
    for (std::size_t i = pos; i < end; ++i)
        number = number * 10 + (line[i] - '0');
    return number;
}

template <typename Words> void classifyGWords(int number, Words &words, GCodeLineClass &result)
{
    result.gNumber = number;
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
        result.kind = GCodeLineKind::Motion;
        scanMotionWords(words, result);
        break;
    case 10: {
        const GCodeToken l = words.next();
        if (l.kind == GCodeToken::Word && l.letter == 'L' && l.text == "2") {
            result.kind = GCodeLineKind::SetWorkOffset;
            scanWorkOffsetWords(words, result);
        }
        break;
    }
    case 53:
        result.kind = GCodeLineKind::MachineMotion;
        scanMotionWords(words, result);
        break;
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
        result.kind = GCodeLineKind::SelectWorkOffset;
        break;
    case 90:
        result.kind = GCodeLineKind::AbsoluteMode;
        break;
    case 91:
        result.kind = GCodeLineKind::RelativeMode;
        break;
    case 28:
    case 30:
    case 38:
    case 92:
        result.resetsFilter = true;
        break;
    default:
        break;
    }
}

bool followsMotion(const GCodeLineClass &result)
{
    return result.kind == GCodeLineKind::Motion || result.kind == GCodeLineKind::MachineMotion;
}

// The filter looks at the first thing after blanks and tabs: an axis letter or
// "$" resets it, a G with its number classifies the line from the words that
// `wordsAfter(position)` reads. Empty when those words diverged.
template <typename WordsAfter, typename CarriesAxis>
std::optional<GCodeLineClass> classify(std::string_view line, WordsAfter wordsAfter, CarriesAxis carriesAxis)
{
    GCodeLineClass result;
    const std::size_t first = rvsvgcore::firstNonBlank(line);
    const char letter = first != std::string_view::npos ? upperLetter(line[first]) : 0;
    if (axisIndex(letter) >= 0 || letter == '$') {
        result.resetsFilter = true;
    } else if (letter == 'G') {
        std::size_t end = 0;
        const int number = gNumberAt(line, first + 1, end);
        if (number >= 0) {
            auto words = wordsAfter(end);
            classifyGWords(number, words, result);
            if (words.diverged())
                return std::nullopt;
        }
    }
    if (!followsMotion(result) && !result.resetsFilter && carriesAxis())
        result.resetsFilter = true;
    return result;
}

}  // namespace

GCodeLineClass GCodeChecker::classifyLine(std::string_view line)
{
    return *classify(
        line, [line](std::size_t end) { return LexerWords(line, end); },
        [line] { return carriesAxisWord(line); });
}

std::optional<GCodeLineClass> GCodeChecker::classifyLine(
    std::string_view line, const GCodeBlock &block, bool plainWords)
{
    // The G is the block's first word: only blanks and tabs stand before it.
    return classify(
        line, [&](std::size_t end) { return BlockWords(line, block, end, 1, plainWords); },
        [&block] { return carriesAxisWord(block); });
}

}  // namespace rv::gcode
