#pragma once

namespace rv::base {

// The value of one hexadecimal digit of either case; -1 for any other
// character. Takes code units of any width, so QChar::unicode() fits too.
int hexDigitValue(char32_t c) noexcept;
bool isHexDigit(char32_t c) noexcept;

}  // namespace rv::base
