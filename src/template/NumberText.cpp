/*
 * Matrices are written and read in the order a, b, c, d, e, f, so parseMatrix takes back what
 * formatMatrix wrote. The readers move one position through the text and hand the rest to the base
 * parsers, which report how much they consumed. The two strict readers give up at the first bad
 * item, whereas hasNonFiniteNumber passes over items that are no numbers.
 */
#include "template/NumberText.h"

#include "template/AsciiText.h"

#include "base/NumberText.h"

#include <cmath>

namespace rv::tmpl {

namespace {

using detail::isBlank;

bool isListSeparator(char c)
{
    return isBlank(c) || c == ',';
}

// Blanks of the matrix text: tab, line feed, carriage return and space only.
bool isMatrixBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipMatrixBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && isMatrixBlank(text[at]))
        ++at;
    return at;
}

}  // namespace

std::string formatMatrix(const Affine &m)
{
    std::string text;
    for (const double value : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        if (!text.empty())
            text += ' ';
        text += rv::base::formatRoundTrip(value);
    }
    return text;
}

std::optional<Affine> parseMatrix(std::string_view text)
{
    double values[6];
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        at = skipMatrixBlanks(text, at);
        // One comma is taken, and only between numbers. A second comma is left for the number
        // parser, which fails on it; parseNumberList in contrast accepts "1,,2" as two numbers.
        if (i > 0 && at < text.size() && text[at] == ',')
            at = skipMatrixBlanks(text, at + 1);
        const rv::base::NumberPrefix number = rv::base::parseDecimalFast(text.substr(at));
        if (number.consumed == 0 || !std::isfinite(number.value))
            return std::nullopt;
        // An "e" without exponent digits is left behind and fails as the next number.
        at += number.consumed;
        values[i] = number.value;
    }
    // After the sixth number only blanks may follow, so a seventh number or a trailing comma
    // rejects the whole text.
    if (skipMatrixBlanks(text, at) != text.size())
        return std::nullopt;
    return Affine {values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::vector<double> parseNumberList(std::string_view text)
{
    std::vector<double> numbers;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isListSeparator(text[at]))
            ++at;
        if (at == text.size())
            return numbers;
        const rv::base::NumberPrefix number = rv::base::parseDecimalFast(text.substr(at));
        // "12px" yields 12 first and then stops at "px", so the 12 is discarded too and the list
        // comes back empty.
        if (number.consumed == 0 || !std::isfinite(number.value))
            return {};
        numbers.push_back(number.value);
        at += number.consumed;
    }
}

bool hasNonFiniteNumber(std::string_view text)
{
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isListSeparator(text[at]))
            ++at;
        if (at == text.size())
            return false;
        const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(text.substr(at));
        if (number.consumed != 0 && !std::isfinite(number.value))
            return true;
        // Skipping to the next separator guarantees progress even when nothing was consumed, so
        // only the start of an item is tested.
        while (at < text.size() && !isListSeparator(text[at]))
            ++at;
    }
}

}  // namespace rv::tmpl
