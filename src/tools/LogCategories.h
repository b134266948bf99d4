#pragma once

#include <QLoggingCategory>

namespace rv::tools {

// Function-local categories: safe to use from static initialisers and tests.
Q_DECLARE_LOGGING_CATEGORY(logTools)  // "rivvel.tools": tools, palettes, profiles
Q_DECLARE_LOGGING_CATEGORY(logVantor)  // "rivvel.vantor": G-code output files

}  // namespace rv::tools
