#include "Logging.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace text_engine::detail {

namespace {

std::string_view categoryName(LogCategory category)
{
    return category == LogCategory::Fonts ? "fonts" : "unknown";
}

// Tokens are separated by commas; blanks around them don't count, blanks
// inside one do ("fonts all" is one token that names nothing).
bool specNames(std::string_view spec, std::string_view name)
{
    std::size_t pos = 0;
    while (pos < spec.size()) {
        while (pos < spec.size() && (spec[pos] == ' ' || spec[pos] == '\t' || spec[pos] == ','))
            ++pos;
        if (pos >= spec.size())
            break;
        std::size_t end = spec.find(',', pos);
        if (end == std::string_view::npos)
            end = spec.size();
        std::string_view token = spec.substr(pos, end - pos);
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t'))
            token.remove_suffix(1);
        if (token == "all" || token == name)
            return true;
        pos = end;
    }
    return false;
}

}  // namespace

bool logEnabled(LogCategory category)
{
    static const std::string spec = [] {
        const char *value = std::getenv("TEXT_ENGINE_LOG");
        return std::string(value ? value : "");
    }();
    return specNames(spec, categoryName(category));
}

void logLine(LogCategory category, std::string_view message)
{
    if (!logEnabled(category))
        return;
    const std::string line
        = "[text_engine:" + std::string(categoryName(category)) + "] " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace text_engine::detail
