/*
 * Writes numbers with std::to_chars, which ignores the locale, into a stack buffer and copies the
 * characters out as a string. When the text does not fit, to_chars reports an error and no partial
 * number gets out: the other functions return an empty string, and append_fixed leaves its target
 * as it was. For example, 1e308 with 100 decimals needs 410 characters.
 */
#include "support/NumberText.h"

#include <array>
#include <charconv>

namespace tracewright::support {

namespace {

// Large enough for the widest double in fixed notation.
using Buffer = std::array<char, 400>;

std::string toText(const Buffer &buffer, std::to_chars_result result)
{
    if (result.ec != std::errc())
        return {};
    return std::string(buffer.data(), static_cast<const char *>(result.ptr));
}

}  // namespace

std::string format_fixed(double value, int decimals)
{
    std::string text;
    append_fixed(text, value, decimals);
    return text;
}

void append_fixed(std::string &text, double value, int decimals)
{
    Buffer buffer;
    const auto result = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        text.append(buffer.data(), result.ptr);
}

std::string format_general(double value, int significant_digits)
{
    Buffer buffer;
    return toText(buffer,
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general,
            significant_digits));
}

std::string format_integer(int64_t value)
{
    Buffer buffer;
    return toText(buffer, std::to_chars(buffer.data(), buffer.data() + buffer.size(), value));
}

}  // namespace tracewright::support
