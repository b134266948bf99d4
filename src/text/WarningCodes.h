#pragma once

#include <cstdint>
#include <string>

// How the bridge reads the engine's warning codes: 1 to 99 are errors (10 to
// 19 tolerated by the CSV-row merge, 20 to 29 soft merge problems shown
// together); every other code is a notice.
namespace rv::text {

constexpr bool isErrorCode(std::int32_t code)
{
    return code >= 1 && code <= 99;
}

constexpr bool isToleratedRowCode(std::int32_t code)
{
    return code >= 10 && code <= 19;
}

constexpr bool isSoftCode(std::int32_t code)
{
    return code >= 20 && code <= 29;
}

// Messages are shown joined with one blank.
inline void appendWithBlank(std::string &text, const std::string &message)
{
    if (!text.empty())
        text += ' ';
    text += message;
}

}  // namespace rv::text
