// The link's card delete and folder members, kept by SdCardFiles.
#include "plotter/JNetworkManager.h"
#include "plotter/SdCardFiles.h"

void JNetworkManager::deleteSdPath(const QString &path, bool isDir, DeleteDone done)
{
    m_cardFiles->deletePath(path, isDir, std::move(done));
}

rvsvg::SdCardFiles &JNetworkManager::sdCardFiles() const
{
    return *m_cardFiles;
}

void JNetworkManager::requestWifiFileDelete(const QString &name)
{
    m_cardFiles->deleteWifiFile(name);
}

void JNetworkManager::sdCreateDir(const QString &dirName)
{
    m_cardFiles->createDir(dirName);
}
