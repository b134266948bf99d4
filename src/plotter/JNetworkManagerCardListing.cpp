// The link's card listing members: SdCardFiles keeps the listing, the link
// hands it on and relays its signals as its own.
#include "plotter/JNetworkManagerPrivate.h"

void JNetworkManager::relayCardFiles()
{
    const rvsvg::SdCardFiles *card = m_cardFiles.get();
    connect(card, &rvsvg::SdCardFiles::canRefreshChanged, this, &JNetworkManager::canRefreshChanged);
    connect(card, &rvsvg::SdCardFiles::filelistCompleted, this, &JNetworkManager::filelistCompleted);
    connect(card, &rvsvg::SdCardFiles::completedFor, this, &JNetworkManager::filelistCompletedFor);
    connect(card, &rvsvg::SdCardFiles::wifiFileDeleteReply, this, &JNetworkManager::wifiFileDeleteReply);
}

sdFilesModel *JNetworkManager::filemodel() const
{
    return m_cardFiles ? m_cardFiles->model() : nullptr;
}

QMetaObject::Connection JNetworkManager::connectFilelistCompletedFor(QObject *context, RefreshHandler handler)
{
    return connect(this, &JNetworkManager::filelistCompletedFor, context,
        [handler = std::move(handler)](quint64 id, bool ok) { handler(id, ok); });
}

bool JNetworkManager::isPlottableSdPath(const QString &sdPath) const
{
    return rvsvg::isPlottableSdPath(sdPath);
}

QString JNetworkManager::refreshBlockedReason() const
{
    return m_cardFiles->refreshBlockedReason();
}

void JNetworkManager::sdList()
{
    m_cardFiles->list();
}

quint64 JNetworkManager::requestFileListRefresh()
{
    return m_cardFiles->requestRefresh();
}

void JNetworkManager::maybeRefreshFileList()
{
    m_cardFiles->maybeRefresh();
}
