#include "GlyphInk.h"

#include "AsciiText.h"
#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace text_engine {

namespace {

struct RealnessThresholds
{
    double advanceFactor;
    double inkFactor;
};

RealnessThresholds thresholdsFor(int mode)
{
    return mode == 1 ? RealnessThresholds {1.5, 1.5} : RealnessThresholds {3.0, 2.0};
}

constexpr bool startsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

constexpr bool isPathSeparator(char c)
{
    return detail::isBlank(c) || c == ',';
}

// Parameters of a path command, -1 for a command the walks don't take.
int parameterCount(char upperCommand)
{
    switch (upperCommand) {
    case 'C':
        return 6;
    case 'Q':
    case 'S':
        return 4;
    case 'L':
    case 'M':
    case 'T':
        return 2;
    case 'H':
    case 'V':
        return 1;
    case 'Z':
        return 0;
    default:
        return -1;
    }
}

// Which parameter holds the end point's y; -1 when the command keeps y.
int endYParameter(char upperCommand)
{
    switch (upperCommand) {
    case 'C':
        return 5;
    case 'Q':
    case 'S':
        return 3;
    case 'L':
    case 'M':
    case 'T':
        return 1;
    case 'V':
        return 0;
    default:
        return -1;
    }
}

// The highest end point of the path, when the whole path could be walked up
// to its end or to a parameter that can't be read.
std::optional<double> highestEndPoint(std::string_view path)
{
    std::size_t pos = 0;
    const auto skipSeparators = [&] {
        while (pos < path.size() && isPathSeparator(path[pos]))
            ++pos;
    };
    char command = 0;
    double y = 0.0;
    double subpathStartY = 0.0;
    double highest = -std::numeric_limits<double>::infinity();
    bool seenPoint = false;
    for (;;) {
        skipSeparators();
        if (pos >= path.size())
            break;
        bool repeated = false;
        if (detail::isAsciiLetter(path[pos])) {
            command = path[pos++];
        } else {
            if (command == 0)
                return std::nullopt;
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
            repeated = true;
        }
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const int count = parameterCount(upper);
        if (count < 0)
            return std::nullopt;
        // A number after Z has nothing to repeat.
        if (count == 0 && repeated)
            break;
        double parameters[6] = {};
        bool complete = true;
        for (int i = 0; i < count; ++i) {
            skipSeparators();
            const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(path.substr(pos));
            if (number.consumed == 0) {
                complete = false;
                break;
            }
            parameters[i] = number.value;
            pos += number.consumed;
        }
        if (!complete)
            break;
        if (upper == 'Z') {
            y = subpathStartY;
        } else if (const int index = endYParameter(upper); index >= 0) {
            y = command == upper ? parameters[index] : y + parameters[index];
        }
        if (upper == 'M')
            subpathStartY = y;
        highest = std::max(highest, y);
        seenPoint = true;
    }
    if (!seenPoint || !(highest > 0.0))
        return std::nullopt;
    return highest;
}

}  // namespace

const Glyph *referenceGlyph(const StrokeFont &font)
{
    if (const Glyph *a = font.glyph("a", 0))
        return a;
    return font.glyph("3", 0);
}

bool glyphLooksRealAgainst(const Glyph &candidate, const Glyph &reference, int mode)
{
    const RealnessThresholds thresholds = thresholdsFor(mode);
    if (candidate.advance >= thresholds.advanceFactor * reference.advance)
        return true;
    if (!candidate.pathData || candidate.pathData->empty())
        return false;
    const std::string &path = *candidate.pathData;
    if (std::count_if(path.begin(), path.end(), [](char c) { return c == 'M' || c == 'm'; }) >= 2)
        return true;
    const double referenceLength = polylineLength(reference.pathData.value_or(std::string()));
    return referenceLength > 0.0 && polylineLength(path) > thresholds.inkFactor * referenceLength;
}

bool glyphLooksReal(const StrokeFont &font, const Glyph &glyph, int mode)
{
    const Glyph *reference = referenceGlyph(font);
    return reference && glyphLooksRealAgainst(glyph, *reference, mode);
}

double polylineLength(std::string_view pathData)
{
    std::vector<double> numbers;
    std::size_t pos = 0;
    while (pos < pathData.size()) {
        if (!startsNumber(pathData[pos])) {
            ++pos;
            continue;
        }
        const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(pathData.substr(pos));
        if (number.consumed == 0) {
            ++pos;
            continue;
        }
        numbers.push_back(number.value);
        pos += number.consumed;
    }
    double length = 0.0;
    for (std::size_t i = 2; i + 1 < numbers.size(); i += 2)
        length += std::hypot(numbers[i] - numbers[i - 2], numbers[i + 1] - numbers[i - 1]);
    return length;
}

double capHeightUnits(const StrokeFont &font)
{
    const Glyph *capital = font.glyph("M", 0);
    if (capital && capital->pathData && !capital->pathData->empty()) {
        if (const std::optional<double> top = highestEndPoint(*capital->pathData))
            return *top;
    }
    if (font.capHeight != 0.0)
        return font.unitsPerEm * font.capHeight;
    if (font.ascent != 0.0)
        return font.unitsPerEm * font.ascent;
    return font.unitsPerEm * 0.7;
}

std::string scalePathData(std::string_view pathData, double factor)
{
    static constexpr std::string_view kCommands = "CHLMQSTVZchlmqstvz";
    std::string scaled;
    scaled.reserve(pathData.size() + pathData.size() / 2);
    std::size_t pos = 0;
    while (pos < pathData.size()) {
        const char c = pathData[pos];
        if (isPathSeparator(c) || kCommands.find(c) != std::string_view::npos) {
            scaled.push_back(c);
            ++pos;
            continue;
        }
        if (!startsNumber(c))
            return {};
        const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(pathData.substr(pos));
        if (number.consumed == 0)
            return {};
        const double value = number.value * factor;
        if (!std::isfinite(value))
            return {};
        rv::base::appendShortest(scaled, value);
        pos += number.consumed;
    }
    return scaled;
}

}  // namespace text_engine
