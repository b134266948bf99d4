#pragma once

// The engine's log switch: lines "[text_engine:<category>] <message>" go to
// standard error only for the categories that TEXT_ENGINE_LOG names ("all"
// names every one). The variable is read once per process.

#include <string_view>

namespace text_engine::detail {

enum class LogCategory { Fonts = 0 };

bool logEnabled(LogCategory category);
// Writes the line only when the category is enabled.
void logLine(LogCategory category, std::string_view message);

}  // namespace text_engine::detail
