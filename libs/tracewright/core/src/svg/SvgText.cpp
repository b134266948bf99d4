/*
 * Helpers that turn colours, names and times into the plain strings an SVG document is built from.
 * They keep no state of their own, so each result depends on the arguments alone, except for
 * local_time_text, which reads the clock. append_attribute writes its value untouched, so text
 * that may hold quotes or angle brackets has to pass through escape_xml first. pigment_layer_name
 * builds on rgb_hex, whose exact text form its name table is keyed by.
 */
#include "svg/SvgText.h"

#include <array>
#include <ctime>

namespace tracewright::svg {

std::string namespace_uri(std::string_view path)
{
    std::string uri(kNamespaceHost);
    uri += path;
    return uri;
}

std::string rgb_hex(const Color &color)
{
    std::string text = color.to_hex();
    // Seven characters are the '#' and six digits; whatever to_hex puts after them is cut off
    // here.
    text.resize(7);
    return text;
}

std::string pigment_layer_name(const Color &color)
{
    struct NamedColor
    {
        std::string_view hex;
        std::string_view name;
    };
    // Entries are matched as text, so a new one needs the upper-case "#RRGGBB" form, and the array
    // size has to grow with it.
    static constexpr std::array<NamedColor, 20> kNames {{
        {"#000000", "Black"},
        {"#1F75FE", "Blue"},
        {"#B4674D", "Brown"},
        {"#1CAC78", "Green"},
        {"#FF7538", "Orange"},
        {"#EE204D", "Red"},
        {"#926EAE", "Violet"},
        {"#FFD600", "Yellow"},
        {"#FFFFFF", "White"},
        {"#FFE600", "LemonYellow"},
        {"#E91E63", "PermanentRose"},
        {"#9C27B0", "DioxazinePurple"},
        {"#3F51B5", "Ultramarine"},
        {"#2196F3", "CeruleanBlue"},
        {"#009688", "Viridian"},
        {"#4CAF50", "SapGreen"},
        {"#CDDC39", "YellowOchre"},
        {"#8D6E63", "BurntSienna"},
        {"#607D8B", "PaynesGray"},
        {"#212121", "LampBlack"},
    }};
    const std::string hex = rgb_hex(color);
    for (const NamedColor &entry : kNames) {
        if (entry.hex == hex)
            return std::string(entry.name);
    }
    return hex.substr(1);
}

void append_attribute(std::string &out, std::string_view name, std::string_view value)
{
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

std::string escape_xml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string comment_safe(std::string_view text)
{
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        // The test looks at the output, not the input, so a longer run is split all the way: "---"
        // becomes "- - -".
        if (c == '-' && !safe.empty() && safe.back() == '-')
            safe += ' ';
        safe += c;
    }
    return safe;
}

std::string name_safe(std::string_view text)
{
    std::string safe(text);
    for (char &c : safe) {
        // Plain ranges keep the locale out of the test. A two-byte UTF-8 letter turns into two
        // underscores, and different names can end up equal.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '.';
        if (!kept)
            c = '_';
    }
    return safe;
}

std::string local_time_text(const char *format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (!localtime_r(&now, &local))
        return {};
    std::array<char, 64> text {};
    // strftime returns 0 when the text and its terminator don't fit in 64 bytes, which makes the
    // result empty.
    const size_t length = std::strftime(text.data(), text.size(), format, &local);
    return std::string(text.data(), length);
}

}  // namespace tracewright::svg
