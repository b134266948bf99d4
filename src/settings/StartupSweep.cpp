#include "settings/StartupSweep.h"

#include "base/StrayTemporariesAtStartup.h"
#include "settings/JSettings.h"

#include <QFileInfo>

namespace rv::settings {

void removeStrayTemporariesAtStartup(const QStringList &storeFolders)
{
    const JSettings settings;
    QStringList folders {QFileInfo(settings.fileName()).absolutePath()};
    const QUrl exported = settings.exportFilesDialogPath();
    if (exported.isLocalFile())
        folders.append(exported.toLocalFile());
    base::removeStrayTemporariesAtStartup(storeFolders, folders);
}

}  // namespace rv::settings
