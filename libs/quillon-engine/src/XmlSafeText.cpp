/*
 * Filters text for XML by decoding each code point, testing it and encoding it again, so malformed
 * bytes are not passed through but come out as whatever the decoder made of them.
 */
#include "XmlSafeText.h"

#include "text_engine/Utf8Text.h"

namespace text_engine {

namespace {

constexpr bool isXmlChar(char32_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string stripXmlInvalidChars(std::string_view text)
{
    std::string cleaned;
    cleaned.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = decodeUtf8At(text, position);
        if (isXmlChar(c))
            appendUtf8(cleaned, c);
    }
    return cleaned;
}

}  // namespace text_engine
