#include "text_engine/EngineConfigFile.h"

#include "base/NumberText.h"

#include <toml++/toml.h>

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace text_engine {
namespace {

constexpr std::uint8_t kNumber = AcceptsInteger | AcceptsDouble;

using O = RenderOptions;
constexpr std::array<ConfigKey, 32> kConfigKeys {{
    {"font_option", AcceptsString, &O::font_option},
    {"font_face", AcceptsString, &O::font_face},
    {"mode", AcceptsString, &O::mode},
    {"sample_text", AcceptsString, &O::sample_text},
    {"script_url", AcceptsString | AcceptsNone, &O::script_url},
    {"preserve_text", AcceptsBool, &O::preserve_text},
    {"enable_defects", AcceptsBool, &O::enable_defects},
    {"script_enable", AcceptsBool, &O::script_enable},
    {"script_quiet", AcceptsBool, &O::script_quiet},
    {"random_alt", AcceptsBool, &O::random_alt},
    {"reflow_svg2", AcceptsBool, &O::reflow_svg2},
    {"constrain_to_box", AcceptsBool, &O::constrain_to_box},
    {"no_matching", AcceptsBool, &O::no_matching},
    {"alt_matching", AcceptsBool, &O::alt_matching},
    {"sig_enable", AcceptsBool, &O::sig_enable},
    {"check_updates", AcceptsBool, &O::check_updates},
    {"letter_spacing", AcceptsInteger, &O::letter_spacing},
    {"word_spacing", AcceptsInteger, &O::word_spacing},
    {"overflow", AcceptsInteger, &O::overflow},
    {"baseline_var", AcceptsInteger, &O::baseline_var},
    {"indent_var", AcceptsInteger, &O::indent_var},
    {"kern_var", AcceptsInteger, &O::kern_var},
    {"size_var", AcceptsInteger, &O::size_var},
    {"leading_var", AcceptsInteger, &O::leading_var},
    {"scrunch", AcceptsInteger, &O::scrunch},
    {"rand_seed", AcceptsInteger, &O::rand_seed},
    {"script_mistakes", AcceptsInteger, &O::script_mistakes},
    {"script_timeout", kNumber, &O::script_timeout},
    {"max_scale_to_fit", kNumber, &O::max_scale_to_fit},
    {"signature_scale", kNumber, &O::signature_scale},
    {"max_scrunch", kNumber, &O::max_scrunch},
    {"curve_tolerance", kNumber, &O::curve_tolerance},
}};

std::uint8_t kindOf(const ConfigValue &value)
{
    static constexpr std::uint8_t kinds[]
        = {AcceptsNone, AcceptsBool, AcceptsInteger, AcceptsDouble, AcceptsString};
    return kinds[value.index()];
}

void applyOne(const ConfigKey &key, const ConfigValue &value, RenderOptions &options)
{
    std::visit(
        [&](auto member) {
            using Field = std::remove_reference_t<decltype(options.*member)>;
            if constexpr (std::is_same_v<Field, std::string>)
                options.*member
                    = std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
            else if constexpr (std::is_same_v<Field, bool>)
                options.*member = std::get<bool>(value);
            else if constexpr (std::is_same_v<Field, std::int32_t>)
                options.*member = std::get<std::int32_t>(value);
            else
                options.*member = std::holds_alternative<double>(value)
                    ? std::get<double>(value)
                    : static_cast<double>(std::get<std::int32_t>(value));
        },
        key.field);
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The value text up to a "#" outside quotes.
std::string_view withoutComment(std::string_view value)
{
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            return trimmed(value.substr(0, i));
        }
    }
    return value;
}

bool isNumberText(std::string_view text, bool &hasPoint)
{
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    int points = 0;
    bool digit = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.')
            ++points;
        else if (text[i] >= '0' && text[i] <= '9')
            digit = true;
        else
            return false;
    }
    hasPoint = points == 1;
    return points <= 1 && digit;
}

ConfigValue pyValue(std::string_view text, const std::string &path, std::size_t line)
{
    const auto fail = [&](const char *what) {
        return std::runtime_error(path + ":" + std::to_string(line) + ": " + what + ": " + std::string(text));
    };
    if (text == "None")
        return std::monostate {};
    if (text == "True")
        return true;
    if (text == "False")
        return false;
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return std::string(text.substr(1, text.size() - 2));
    bool hasPoint = false;
    if (!isNumberText(text, hasPoint))
        throw fail("Unrecognized value");
    if (!hasPoint) {
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size())
            throw fail("Invalid integer");
        return number;
    }
    try {
        return rv::base::stod(text);
    } catch (const std::exception &) {
        throw fail("Invalid float");
    }
}

std::string lowerAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

const std::array<ConfigKey, 32> &configKeys()
{
    return kConfigKeys;
}

void applyConfigValues(const ConfigValues &values, RenderOptions &options)
{
    for (const auto &[name, value] : values) {
        for (const ConfigKey &key : kConfigKeys) {
            if (key.name == name && (key.accepts & kindOf(value)) != 0)
                applyOne(key, value, options);
        }
    }
}

ConfigValues parsePyConfig(const std::string &content, const std::string &path)
{
    ConfigValues values;
    std::string_view delimiter;
    bool inBlock = false;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string_view raw = std::string_view(content).substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        if (inBlock) {
            if (raw.find(delimiter) != std::string_view::npos)
                inBlock = false;
            continue;
        }
        const std::string_view line = trimmed(raw);
        if (line.empty())
            continue;
        if (line.rfind("\"\"\"", 0) == 0 || line.rfind("'''", 0) == 0) {
            delimiter = line.substr(0, 3);
            inBlock = line.rfind(delimiter) == 0;
            continue;
        }
        if (line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        std::string_view value = trimmed(line.substr(equals + 1));
        if (key.empty() || value.empty())
            continue;
        value = withoutComment(value);
        if (value.empty())
            continue;
        values[std::string(key)] = pyValue(value, path, lineNumber);
    }
    return values;
}

void loadPyConfig(const std::string &path, RenderOptions &options)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open config file: " + path);
    std::ostringstream content;
    content << in.rdbuf();
    applyConfigValues(parsePyConfig(content.str(), path), options);
}

void loadTomlConfig(const std::string &path, RenderOptions &options)
{
    toml::table table;
    try {
        table = toml::parse_file(path);
    } catch (const toml::parse_error &error) {
        throw std::runtime_error("TOML parse error: " + std::string(error.description()));
    }
    ConfigValues values;
    for (const auto &[key, node] : table) {
        const std::string name(key.str());
        if (const auto *text = node.as_string())
            values[name] = text->get();
        else if (const auto *flag = node.as_boolean())
            values[name] = flag->get();
        else if (const auto *integer = node.as_integer())
            // The low 32 bits, as the file's readers have always kept them.
            values[name] = static_cast<std::int32_t>(static_cast<std::uint32_t>(integer->get()));
        else if (const auto *real = node.as_floating_point())
            values[name] = real->get();
    }
    applyConfigValues(values, options);
}

void loadConfigFile(const std::string &path, RenderOptions &options)
{
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos || dot + 1 == path.size()
        ? std::string()
        : lowerAscii(path.substr(dot + 1));
    if (extension == "toml")
        return loadTomlConfig(path, options);
    if (extension == "py")
        return loadPyConfig(path, options);
    throw std::runtime_error("Unknown config file format: " + path + " (expected .toml or .py extension)");
}

bool loadConfigFromDirectory(const std::string &directory, RenderOptions &options)
{
    std::string path = directory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    path += "strokefont_conf.toml";
    if (!std::ifstream(path).is_open())
        return false;
    try {
        loadTomlConfig(path, options);
        return true;
    } catch (const std::exception &error) {
        std::cerr << "Warning: Error loading " << path << ": " << error.what() << '\n';
        return false;
    }
}

}  // namespace text_engine
