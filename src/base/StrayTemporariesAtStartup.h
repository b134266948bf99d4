#pragma once

#include <QStringList>

namespace rv::base {

// The start-up sweep of the application's data and configuration folders and
// of the further store folders named, each with its subfolders, and of the
// further folders named, each by itself.
void removeStrayTemporariesAtStartup(const QStringList &storeFolders, const QStringList &furtherFolders);

}  // namespace rv::base
