// The link's card listing members: SdCardFiles keeps the listing, the link
// hands it on and relays its signals as its own.
#include "plotter/JNetworkManagerPrivate.h"

namespace rv::plotter {

void JNetworkManager::relayCardFiles()
{
    const SdCardFiles *card = d->cardFiles.get();
    connect(card, &SdCardFiles::canRefreshChanged, this, &JNetworkManager::canRefreshChanged);
    connect(card, &SdCardFiles::filelistCompleted, this, &JNetworkManager::filelistCompleted);
    connect(card, &SdCardFiles::completedFor, this, &JNetworkManager::filelistCompletedFor);
    connect(card, &SdCardFiles::wifiFileDeleteReply, this, &JNetworkManager::wifiFileDeleteReply);
}

sdFilesModel *JNetworkManager::filemodel() const
{
    return d->cardFiles ? d->cardFiles->model() : nullptr;
}

QMetaObject::Connection JNetworkManager::connectFilelistCompletedFor(QObject *context, RefreshHandler handler)
{
    return connect(this, &JNetworkManager::filelistCompletedFor, context,
        [handler = std::move(handler)](quint64 id, bool ok) { handler(id, ok); });
}

bool JNetworkManager::isPlottableSdPath(const QString &sdPath) const
{
    return plotter::isPlottableSdPath(sdPath);
}

QString JNetworkManager::refreshBlockedReason() const
{
    return d->cardFiles->refreshBlockedReason();
}

void JNetworkManager::sdList()
{
    d->cardFiles->list();
}

quint64 JNetworkManager::requestFileListRefresh()
{
    return d->cardFiles->requestRefresh();
}

void JNetworkManager::maybeRefreshFileList()
{
    d->cardFiles->maybeRefresh();
}

}  // namespace rv::plotter
