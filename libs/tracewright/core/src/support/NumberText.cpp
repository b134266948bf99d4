#include "support/NumberText.h"

#include <array>
#include <charconv>

namespace tracewright::support {

std::string format_fixed(double value, int decimals)
{
    // Large enough for the widest double in fixed notation.
    std::array<char, 400> buffer {};
    const auto [end, error] = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return {};
    return std::string(buffer.data(), end);
}

}  // namespace tracewright::support
