#pragma once

// Reads the subset of RTF that carries plain styled text into TextContent:
// paragraphs and line breaks, tabs, alignment, paragraph spacing, the font
// table with its default font, font numbers and sizes, underline, hex and
// Unicode escapes, and groups that keep formatting local. A picture or an
// embedded object becomes one object replacement character. Everything else
// passes through as plain text or is skipped with its group.

#include "text/TextContent.h"

#include <stdexcept>
#include <string_view>

namespace rv::text {

class RtfParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Throws RtfParseError "Cannot parse RTF file: missing header" when the bytes
// don't begin (after white space) with "{" and "\rtf"; anything after the
// header is read, never refused.
TextContent readRtf(std::string_view bytes);

}  // namespace rv::text
