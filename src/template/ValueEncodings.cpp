#include "template/ValueEncodings.h"

#include "base/Hex.h"
#include "template/AsciiText.h"


#include <algorithm>
#include <array>
#include <cstdint>

namespace rv::tmpl {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> kBase64Values = [] {
    std::array<signed char, 256> values {};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
    return values;
}();

int hexValue(char c)
{
    return rv::base::hexDigitValue(static_cast<unsigned char>(c));
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || detail::isDigit(c) || c == '-' || c == '.'
        || c == '_' || c == '~';
}

std::optional<NamedValue> decodePair(std::string_view piece)
{
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    auto name = percentDecode(piece.substr(0, equals));
    auto value = percentDecode(piece.substr(equals + 1));
    if (!name || name->empty() || !value)
        return std::nullopt;
    return NamedValue {std::move(*name), std::move(*value)};
}

}  // namespace

std::string escapeXml(std::string_view text)
{
    return text::xmlEscape(text);
}

void writeAttribute(std::ostream &out, std::string_view name, std::string_view value)
{
    // Escaping leaves LF and tab as they are and never writes them itself.
    std::string escaped;
    for (const char c : escapeXml(value)) {
        if (c == '\n')
            escaped += "&#10;";
        else if (c == '\t')
            escaped += "&#9;";
        else
            escaped += c;
    }
    out << ' ' << name << "=\"" << escaped << '"';
}

std::string percentEncode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (isUnreserved(c)) {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kUpperHex[byte >> 4];
        out += kUpperHex[byte & 0x0F];
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string encodePairList(const std::vector<NamedValue> &pairs)
{
    std::string out;
    for (const auto &[name, value] : pairs) {
        // Every encoded pair holds "=", so the text is empty only before the first.
        if (!out.empty())
            out += '&';
        out += percentEncode(name);
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

std::optional<std::vector<NamedValue>> decodePairList(std::string_view text)
{
    std::vector<NamedValue> pairs;
    if (text.empty())
        return pairs;
    while (true) {
        const std::size_t amp = text.find('&');
        auto pair = decodePair(text.substr(0, amp));
        if (!pair)
            return std::nullopt;
        pairs.push_back(std::move(*pair));
        if (amp == std::string_view::npos)
            return pairs;
        text.remove_prefix(amp + 1);
    }
}

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16
            | static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Alphabet[(group >> 18) & 63];
        out += kBase64Alphabet[(group >> 12) & 63];
        out += kBase64Alphabet[(group >> 6) & 63];
        out += kBase64Alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0)
        return out;
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2)
        group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out += '=';
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (!detail::isBlank(c))
            compact += c;
    }
    if (compact.size() % 4 != 0)
        return std::nullopt;

    std::string out;
    out.reserve(compact.size() / 4 * 3);
    for (std::size_t at = 0; at < compact.size(); at += 4) {
        const bool lastGroup = at + 4 == compact.size();
        // Padding: "=" only in the last group, as its fourth or its last two characters.
        int padding = 0;
        if (lastGroup && compact[at + 3] == '=')
            padding = compact[at + 2] == '=' ? 2 : 1;
        std::uint32_t group = 0;
        for (int k = 0; k < 4 - padding; ++k) {
            const signed char value = kBase64Values[static_cast<unsigned char>(compact[at + k])];
            if (value < 0)
                return std::nullopt;
            group |= static_cast<std::uint32_t>(value) << (18 - 6 * k);
        }
        out += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2)
            out += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            out += static_cast<char>(group & 0xFF);
    }
    return out;
}

}  // namespace rv::tmpl
