// The filter's own single-pass classifier, separate from the full block parse.
#include "gcode/checker/GCodeChecker.h"

#include "gcodecore/NumberText.h"
#include "gcodecore/gcode/GCodeLexer.h"

#include <cmath>
#include <limits>

namespace rv {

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
    const text_engine::FloatPrefix parsed = text_engine::parseFloatPrefix(text);
    if (!parsed.outOfRange)
        return parsed.value;
    const double value = rvsvgcore::parseNumber(text).value;
    if (std::fabs(value) >= 1.0)
        return std::copysign(std::numeric_limits<float>::infinity(), value);
    return static_cast<float>(value);
}

int truncatedInteger(float value)
{
    if (!(std::fabs(value) < 1e9f))
        return 0;
    return static_cast<int>(value);
}

void scanMotionWords(GCodeLexer &lexer, GCodeLineClass &result)
{
    for (GCodeToken word = lexer.next(); word.kind == GCodeToken::Word; word = lexer.next()) {
        const int axis = axisIndex(word.letter);
        if (axis >= 0)
            result.axes[axis] = GCodeAxisWord {word.text, filterValue(word.text)};
        else if (word.letter == 'F')
            result.feedText = word.text;
        else if (word.letter == 'I' || word.letter == 'J' || word.letter == 'K')
            result.hasArcOffset = true;
    }
}

void scanWorkOffsetWords(GCodeLexer &lexer, GCodeLineClass &result)
{
    for (GCodeToken word = lexer.next(); word.kind == GCodeToken::Word; word = lexer.next()) {
        const int axis = axisIndex(word.letter);
        if (axis >= 0)
            result.workOffsetAxes[axis] = filterValue(word.text);
        else if (word.letter == 'P')
            result.workOffsetNumber = truncatedInteger(filterValue(word.text));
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

GCodeLineClass classifyGLine(std::string_view line, std::size_t pos)
{
    GCodeLineClass result;
    std::size_t end = pos;
    while (end < line.size() && isDigit(line[end]) && end - pos < 5)
        ++end;
    const std::size_t digits = end - pos;
    if (digits == 0 || digits > 4)
        return result;
    int number = 0;
    for (std::size_t i = pos; i < end; ++i)
        number = number * 10 + (line[i] - '0');
    result.gNumber = number;
    GCodeLexer lexer(line, kFilterRules, end);
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
        result.kind = GCodeLineKind::Motion;
        scanMotionWords(lexer, result);
        break;
    case 10: {
        const GCodeToken l = lexer.next();
        if (l.kind == GCodeToken::Word && l.letter == 'L' && l.text == "2") {
            result.kind = GCodeLineKind::SetWorkOffset;
            scanWorkOffsetWords(lexer, result);
        }
        break;
    }
    case 53:
        result.kind = GCodeLineKind::MachineMotion;
        scanMotionWords(lexer, result);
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
    return result;
}

GCodeLineClass classifyFirstWord(std::string_view line)
{
    const GCodeToken first = GCodeLexer(line, kFilterRules).next();
    if (first.kind != GCodeToken::Word && first.kind != GCodeToken::Other)
        return {};
    const char letter = upperLetter(first.letter);
    if (axisIndex(letter) >= 0 || letter == '$') {
        GCodeLineClass result;
        result.resetsFilter = true;
        return result;
    }
    if (letter == 'G')
        return classifyGLine(line, first.position + 1);
    return {};
}

}  // namespace

GCodeLineClass GCodeChecker::classifyLine(std::string_view line)
{
    GCodeLineClass result = classifyFirstWord(line);
    const bool followed = result.kind == GCodeLineKind::Motion || result.kind == GCodeLineKind::MachineMotion;
    if (!followed && !result.resetsFilter && carriesAxisWord(line))
        result.resetsFilter = true;
    return result;
}

}  // namespace rv
