#include "template/NumberText.h"

#include "template/AsciiText.h"

#include "text_engine/NumberText.h"

#include <charconv>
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

std::string formatNumber(double x)
{
    if (x == 0.0)
        return "0";
    char buffer[64];
    std::string text;
    for (int precision = 15; precision <= 17; ++precision) {
        const auto written
            = std::to_chars(buffer, buffer + sizeof(buffer), x, std::chars_format::general, precision);
        text.assign(buffer, written.ptr);
        // Read back as the C library does, so a subnormal value (a range error
        // there) keeps all 17 digits.
        const text_engine::NumberPrefix back = text_engine::parseDecimalFast(text);
        if (back.consumed == text.size() && !back.outOfRange && back.value == x)
            return text;
    }
    return text;
}

std::string formatMatrix(const Affine &m)
{
    std::string text;
    for (const double value : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        if (!text.empty())
            text += ' ';
        text += formatNumber(value);
    }
    return text;
}

std::optional<Affine> parseMatrix(std::string_view text)
{
    double values[6];
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        at = skipMatrixBlanks(text, at);
        if (i > 0 && at < text.size() && text[at] == ',')
            at = skipMatrixBlanks(text, at + 1);
        const text_engine::NumberPrefix number = text_engine::parseDecimalFast(text.substr(at));
        if (number.consumed == 0 || !std::isfinite(number.value))
            return std::nullopt;
        // An "e" without exponent digits is left behind and fails as the next number.
        at += number.consumed;
        values[i] = number.value;
    }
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
        const text_engine::NumberPrefix number = text_engine::parseDecimalFast(text.substr(at));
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
        const text_engine::NumberPrefix number = text_engine::parseNumberPrefix(text.substr(at));
        if (number.consumed != 0 && !std::isfinite(number.value))
            return true;
        while (at < text.size() && !isListSeparator(text[at]))
            ++at;
    }
}

}  // namespace rv::tmpl
