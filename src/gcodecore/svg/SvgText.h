#pragma once

// Character classes and comparisons the SVG parser's readers share. Plain
// byte tests: no locale is involved.

#include <cstring>

namespace rvsvgcore::svgparse {

// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr bool isSvgSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isNumberStart(char c)
{
    return isDigit(c) || c == '+' || c == '-' || c == '.';
}

inline const char *skipSpaces(const char *s)
{
    while (isSvgSpace(*s))
        ++s;
    return s;
}

inline char *skipSpaces(char *s)
{
    while (isSvgSpace(*s))
        ++s;
    return s;
}

// The first characters settle most comparisons of the parser's long name
// chains, and whole short names such as "x", "cy" or "id", without a call.
inline bool equals(const char *a, const char *b)
{
    if (a[0] != b[0])
        return false;
    if (a[0] == '\0')
        return true;
    if (a[1] != b[1])
        return false;
    if (a[1] == '\0')
        return true;
    if (a[2] != b[2])
        return false;
    return a[2] == '\0' || std::strcmp(a + 3, b + 3) == 0;
}

inline bool startsWith(const char *text, const char *prefix)
{
    return prefix[0] == '\0'
        || (text[0] == prefix[0] && std::strncmp(text, prefix, std::strlen(prefix)) == 0);
}

}  // namespace rvsvgcore::svgparse
