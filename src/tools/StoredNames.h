#pragma once

#include <QString>

namespace rv::tools {

// Longest tool or toolset name a file may bring in, in characters. Names
// reach G-code comments, which a line of at most 254 characters must hold.
inline constexpr qsizetype kMaxStoredNameLength = 200;

// `name` as read from a file (`kind` says of what: "Tool", "Toolset"), cut to
// kMaxStoredNameLength on a character boundary; a cut is logged.
QString boundedStoredName(const QString &name, const char *kind);

}  // namespace rv::tools
