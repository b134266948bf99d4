/*
 * Builds each folder path by appending fixed names to a QStandardPaths location. Nothing here
 * creates a folder or checks that it exists, so that is left to callers such as
 * ToolStore::ensureDirectory().
 */
#include "tools/ToolPaths.h"

#include <QStandardPaths>

namespace rv::tools {

namespace ToolPaths {

QString appDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/RivvelVantor");
}

QString toolFolder()
{
    return appDataFolder() + QStringLiteral("/ToolLibrary");
}

QString userPalettesFolder()
{
    return appDataFolder() + QStringLiteral("/UserPalettes");
}

QString toolsetFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/RivvelVantor/ToolGroupings");
}

}  // namespace ToolPaths

}  // namespace rv::tools
