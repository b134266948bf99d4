#include "plotter/JNetworkManager.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

// Setters and values that exist for QML's sake.

QString JNetworkManager::latestKnownFirmwareChannel() const
{
    return rv::settings::prereleaseChannelName();
}

}  // namespace rv::plotter
