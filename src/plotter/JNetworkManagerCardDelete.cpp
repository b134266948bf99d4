// The link's card delete and folder members, kept by SdCardFiles.
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/SdCardFiles.h"

namespace rv::plotter {

void JNetworkManager::deleteSdPath(const QString &path, bool isDir, DeleteDone done)
{
    d->cardFiles->deletePath(path, isDir, std::move(done));
}

void JNetworkManager::requestWifiFileDelete(const QString &name)
{
    d->cardFiles->deleteWifiFile(name);
}

void JNetworkManager::sdCreateDir(const QString &dirName)
{
    d->cardFiles->createDir(dirName);
}

}  // namespace rv::plotter
