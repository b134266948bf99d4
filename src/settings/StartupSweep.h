#pragma once

#include <QStringList>

namespace rv::settings {

// The start-up sweep of the temporaries killed writers left: the
// application's data and configuration folders, the folders of the stores
// above the settings (the tool library's, which lie elsewhere), the folder of
// the settings file and the folder the user last exported to.
void removeStrayTemporariesAtStartup(const QStringList &storeFolders);

}  // namespace rv::settings
