#pragma once

#include <QStringList>

namespace rv::base {

// The start-up sweep of the application's data and configuration folders
// (and their subfolders) and of the further folders named.
void removeStrayTemporariesAtStartup(const QStringList &furtherFolders);

}  // namespace rv::base
