#pragma once

#include <QString>

namespace rv::tools {

// The folders of the tool library's user files. Computed on each call, so
// they follow QStandardPaths' test mode and XDG_DATA_HOME.
namespace ToolPaths {

// The nameless writable data location (neither organisation nor application
// name) plus "/RivvelVantor": on Linux "~/.local/share/RivvelVantor". Tool
// files have always lived here, whatever names the application sets later.
QString appDataFolder();
// appDataFolder() + "/ToolLibrary": one "{uuid}.json" per user tool.
QString toolFolder();
// appDataFolder() + "/UserPalettes".
QString userPalettesFolder();
// The application's own data location (with its names) plus
// "/RivvelVantor/ToolGroupings": one "{uuid}.json" per user toolset.
QString toolsetFolder();

}  // namespace ToolPaths

}  // namespace rv::tools
