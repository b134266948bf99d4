#include "base/StrayTemporariesAtStartup.h"

#include "base/NativePath.h"
#include "base/StrayTemporaries.h"

#include <QStandardPaths>

namespace rv::base {

namespace {

// A folder whose name the file system can't carry holds nothing of ours.
void sweepFolder(const QString &folder, bool recursive = false)
{
    if (const std::optional<std::string> native = nativePath(folder))
        removeStrayTemporaries(std::filesystem::path(*native), recursive);
}

}  // namespace

void removeStrayTemporariesAtStartup(const QStringList &furtherFolders)
{
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            sweepFolder(folder, true);
    }
    for (const QString &folder : furtherFolders)
        sweepFolder(folder);
}

}  // namespace rv::base
