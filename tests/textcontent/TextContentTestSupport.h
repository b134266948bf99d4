#pragma once

#include "text/TextContent.h"

#include <string>
#include <string_view>

namespace rv::test {

// Bytes from hexadecimal pairs separated by blanks ("54 43 54 31").
inline std::string bytesFromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); ++i) {
        if (hex[i] == ' ')
            continue;
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
        ++i;
    }
    return bytes;
}

// A run of text that names no family or size of its own.
inline text::TextRun plainRun(std::string text, bool underline = false)
{
    text::TextRun run;
    run.text = std::move(text);
    run.underline = underline;
    return run;
}

}  // namespace rv::test
