#include "MergeField.h"

#include "AsciiText.h"

#include <stdexcept>
#include <string_view>

namespace text_engine {

namespace {

constexpr std::string_view kOpen = "[[";
constexpr std::string_view kClose = "]]";
constexpr std::string_view kOffsetMark = "++";

std::int32_t readRowOffset(std::string_view text)
{
    try {
        return std::stoi(std::string(detail::trimBlanks(text)));
    } catch (const std::invalid_argument &) {
        return 0;
    } catch (const std::out_of_range &) {
        return 0;
    }
}

}  // namespace

MergeField parseMergeField(const std::string &body)
{
    MergeField field;
    std::string_view rest = detail::trimBlanks(body);
    if (rest.empty())
        return field;

    if (rest.starts_with(kOpen)) {
        const auto close = rest.find(kClose, kOpen.size());
        if (close == std::string_view::npos)
            return field;
        field.prefix = rest.substr(kOpen.size(), close - kOpen.size());
        rest = detail::trimBlanks(rest.substr(close + kClose.size()));
        if (rest.empty())
            return field;
    }

    // Two or three characters ending in "]]" are a name, not a suffix.
    if (rest.size() >= 4 && rest.ends_with(kClose)) {
        const auto open = rest.rfind(kOpen);
        if (open == std::string_view::npos || open == 0)
            return field;
        const auto suffixStart = open + kOpen.size();
        field.suffix = rest.substr(suffixStart, rest.size() - kClose.size() - suffixStart);
        rest = detail::trimBlanks(rest.substr(0, open));
        if (rest.empty())
            return field;
    }

    if (const auto mark = rest.find(kOffsetMark); mark != std::string_view::npos) {
        field.rowOffset = readRowOffset(rest.substr(mark + kOffsetMark.size()));
        rest = detail::trimBlanks(rest.substr(0, mark));
    }

    field.name = rest;
    field.key = detail::asciiLowered(field.name);
    return field;
}

std::string canonicalToken(const MergeField &field)
{
    if (field.key.empty())
        return {};
    std::string token = "{{";
    if (!field.prefix.empty())
        token.append(kOpen).append(field.prefix).append(kClose);
    token += field.key;
    if (field.rowOffset > 0)
        token.append(kOffsetMark).append(std::to_string(field.rowOffset));
    if (!field.suffix.empty())
        token.append(kOpen).append(field.suffix).append(kClose);
    token += "}}";
    return token;
}

std::string trimLower(const std::string &text)
{
    return detail::asciiLowered(detail::trimBlanks(text));
}

}  // namespace text_engine
