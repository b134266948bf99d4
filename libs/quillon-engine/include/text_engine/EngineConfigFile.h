#pragma once

// The engine's settings file: a TOML file ("strokefont_conf.toml") or a
// ".py" file of key = value lines. A file is read whole into typed values
// first; only then are they applied, so a bad file changes nothing.
// Errors are plain std::runtime_error.

#include "text_engine/RenderOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace text_engine {

// None (the ".py" word None), bool, integer, double or string.
using ConfigValue = std::variant<std::monostate, bool, std::int32_t, double, std::string>;
using ConfigValues = std::unordered_map<std::string, ConfigValue>;

// Which value kinds a key takes.
enum ConfigAccepts : std::uint8_t {
    AcceptsNone = 1,
    AcceptsBool = 2,
    AcceptsInteger = 4,
    AcceptsDouble = 8,
    AcceptsString = 16,
};

using ConfigField = std::variant<std::string RenderOptions::*, bool RenderOptions::*,
    std::int32_t RenderOptions::*, double RenderOptions::*>;

struct ConfigKey
{
    std::string_view name;
    std::uint8_t accepts;
    ConfigField field;
};

// Every key of the settings file, each naming the option it sets.
const std::array<ConfigKey, 32> &configKeys();

// Chooses the reader by the extension after the path's last ".", in any
// letter case: "toml" or "py".
void loadConfigFile(const std::string &path, RenderOptions &options);
void loadTomlConfig(const std::string &path, RenderOptions &options);
void loadPyConfig(const std::string &path, RenderOptions &options);
// `path` is used in messages only.
ConfigValues parsePyConfig(const std::string &content, const std::string &path);
// Keys outside the table and values of a kind a key does not take are
// ignored.
void applyConfigValues(const ConfigValues &values, RenderOptions &options);
// Reads "<directory>/strokefont_conf.toml". False without a word when it is
// missing; false with one warning line on standard error when it fails.
bool loadConfigFromDirectory(const std::string &directory, RenderOptions &options);

}  // namespace text_engine
