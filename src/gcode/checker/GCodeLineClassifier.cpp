// The filter's own single-pass classifier, separate from the full block parse.
#include "gcode/checker/GCodeChecker.h"

#include "gcodecore/NumberText.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace rv {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isLetter(char c)
{
    const char u = upper(c);
    return u >= 'A' && u <= 'Z';
}

int axisIndex(char upperLetter)
{
    switch (upperLetter) {
    case 'X':
        return 0;
    case 'Y':
        return 1;
    case 'Z':
        return 2;
    default:
        return -1;
    }
}

std::size_t skipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

struct ScannedWord
{
    char letter = 0;  // upper case
    std::string_view text;
};

// Reads one word at pos (after optional blanks): a letter directly followed by an
// optional sign and a number with at least one digit. Empty letter when there is none.
ScannedWord scanWord(std::string_view line, std::size_t &pos)
{
    std::size_t at = skipBlanks(line, pos);
    if (at >= line.size() || !isLetter(line[at]))
        return {};
    const char letter = upper(line[at]);
    const std::size_t start = ++at;
    if (at < line.size() && (line[at] == '+' || line[at] == '-'))
        ++at;
    bool digits = false;
    while (at < line.size() && isDigit(line[at])) {
        ++at;
        digits = true;
    }
    if (at < line.size() && line[at] == '.') {
        ++at;
        while (at < line.size() && isDigit(line[at])) {
            ++at;
            digits = true;
        }
    }
    if (!digits)
        return {};
    pos = at;
    return {letter, line.substr(start, at - start)};
}

// Beyond the float range: infinity for large magnitudes, the nearest float for tiny ones.
float filterValue(std::string_view text)
{
    try {
        return rvsvgcore::stof(text);
    } catch (const std::out_of_range &) {
        const double value = rvsvgcore::parseNumber(text).value;
        if (std::fabs(value) >= 1.0)
            return std::copysign(std::numeric_limits<float>::infinity(), value);
        return static_cast<float>(value);
    } catch (const std::invalid_argument &) {
        return 0.0f;
    }
}

int truncatedInteger(float value)
{
    if (!(std::fabs(value) < 1e9f))
        return 0;
    return static_cast<int>(value);
}

void scanMotionWords(std::string_view line, std::size_t pos, GCodeLineClass &result)
{
    for (ScannedWord word = scanWord(line, pos); word.letter; word = scanWord(line, pos)) {
        const int axis = axisIndex(word.letter);
        if (axis >= 0)
            result.axes[axis] = GCodeAxisWord {word.text, filterValue(word.text)};
        else if (word.letter == 'F')
            result.feedText = word.text;
        else if (word.letter == 'I' || word.letter == 'J' || word.letter == 'K')
            result.hasArcOffset = true;
    }
}

void scanWorkOffsetWords(std::string_view line, std::size_t pos, GCodeLineClass &result)
{
    for (ScannedWord word = scanWord(line, pos); word.letter; word = scanWord(line, pos)) {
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
    bool inComment = false;
    for (const char c : line) {
        if (inComment) {
            inComment = c != ')';
            continue;
        }
        if (c == '(')
            inComment = true;
        else if (c == ';')
            return false;
        else if (axisIndex(upper(c)) >= 0)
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
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
        result.kind = GCodeLineKind::Motion;
        scanMotionWords(line, end, result);
        break;
    case 10: {
        std::size_t at = end;
        const ScannedWord l = scanWord(line, at);
        if (l.letter == 'L' && l.text == "2") {
            result.kind = GCodeLineKind::SetWorkOffset;
            scanWorkOffsetWords(line, at, result);
        }
        break;
    }
    case 53:
        result.kind = GCodeLineKind::MachineMotion;
        scanMotionWords(line, end, result);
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
    const std::size_t pos = skipBlanks(line, 0);
    if (pos >= line.size())
        return {};
    const char first = line[pos];
    if (first == ';' || first == '(' || first == '%')
        return {};
    if (axisIndex(upper(first)) >= 0 || first == '$') {
        GCodeLineClass result;
        result.resetsFilter = true;
        return result;
    }
    if (upper(first) == 'G')
        return classifyGLine(line, pos + 1);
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
