#include "text_engine/CssEscapes.h"

#include <algorithm>

#include "AsciiText.h"
#include "base/Hex.h"
#include "text_engine/Utf8Text.h"

namespace text_engine {

std::string unescapeCss(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            plain += text[at];
            continue;
        }
        if (++at == text.size())
            break;
        if (text[at] == '\n' || text[at] == '\f')
            continue;
        if (text[at] == '\r') {
            if (at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            continue;
        }
        if (rv::base::hexDigitValue(static_cast<unsigned char>(text[at])) < 0) {
            plain += text[at];
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t end = std::min(text.size(), at + 6);
        for (; at < end && rv::base::hexDigitValue(static_cast<unsigned char>(text[at])) >= 0; ++at)
            codePoint = codePoint * 16
                + static_cast<char32_t>(rv::base::hexDigitValue(static_cast<unsigned char>(text[at])));
        if (at < text.size() && detail::isBlank(text[at])) {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
        } else {
            --at;
        }
        const bool stands
            = codePoint != 0 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
        appendUtf8(plain, stands ? codePoint : char32_t {0xFFFD});
    }
    return plain;
}

}  // namespace text_engine
