/*
 * Finds a character's hexadecimal value by three range checks and builds the yes/no test on that
 * result, so both accept exactly the same characters.
 */
#include "base/Hex.h"

namespace rv::base {

int hexDigitValue(char32_t c) noexcept
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

bool isHexDigit(char32_t c) noexcept
{
    return hexDigitValue(c) >= 0;
}

}  // namespace rv::base
