#include "plotter/JNetworkManager.h"
#include "settings/PlotterVersion.h"

// Setters and values that exist for QML's sake.

void JNetworkManager::setDrawProgress(float progress)
{
    m_drawProgress = progress;
    Q_EMIT drawProgressChanged(progress);
}

QString JNetworkManager::latestKnownFirmwareChannel() const
{
    return prereleaseChannelName();
}
