/*
 * Clears leftover temporaries from the application's own folders and the folders the caller names,
 * leaving the decision on each file to removeStrayTemporaries.
 */
#include "base/StrayTemporariesAtStartup.h"

#include "base/NativePath.h"
#include "base/StrayTemporaries.h"

#include <QStandardPaths>

namespace rv::base {

namespace {

// A folder whose name the file system can't carry holds nothing of ours.
void sweepFolder(const QString &folder, bool recursive = false)
{
    // No minimum age is passed, so where locks work a stray goes however recent it is.
    if (const std::optional<std::string> native = nativePath(folder))
        removeStrayTemporaries(std::filesystem::path(*native), recursive);
}

}  // namespace

void removeStrayTemporariesAtStartup(const QStringList &storeFolders, const QStringList &furtherFolders)
{
    QStringList withSubfolders {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)};
    withSubfolders += storeFolders;
    for (const QString &folder : withSubfolders) {
        // Qt gives an empty location when it can't determine one.
        if (!folder.isEmpty())
            sweepFolder(folder, true);
    }
    for (const QString &folder : furtherFolders)
        sweepFolder(folder);
}

}  // namespace rv::base
