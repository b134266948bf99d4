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
    text.resize(7);
    return text;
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
    const size_t length = std::strftime(text.data(), text.size(), format, &local);
    return std::string(text.data(), length);
}

}  // namespace tracewright::svg
