// The link's settings read-back members: SettingsReadBack reads the
// controller's settings and writes the configuration's name, the link hands
// them on and relays its signals as its own. The machine and toolhead
// indexes QML reads stay here.
#include <algorithm>

#include "plotter/DefaultConfigChoice.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "settings/PlotterConfigManager.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

void JNetworkManager::relayReadBack()
{
    const SettingsReadBack *readBack = d->readBack.get();
    connect(readBack, &SettingsReadBack::settingReply, this, &JNetworkManager::espSettingReply);
    connect(readBack, &SettingsReadBack::wifiStatusReply, this, &JNetworkManager::espWifiStatusReply);
    connect(readBack, &SettingsReadBack::settingUpdated, this, &JNetworkManager::settingUpdated);
    connect(readBack, &SettingsReadBack::settingError, this, &JNetworkManager::settingError);
}

void JNetworkManager::requestEspSetting(const QString &key)
{
    d->readBack->requestSetting(key);
}

void JNetworkManager::requestEspWifiStatus()
{
    d->readBack->requestWifiStatus();
}

void JNetworkManager::setConfigFilename(const QString &cfgfile)
{
    d->readBack->writeConfigFilename(cfgfile);
}

int JNetworkManager::plotterVersionInt() const
{
    if (d->plotterConfigManager)
        return d->plotterConfigManager->getSelectedMachineType();
    return std::max(rv::settings::savedPlotterVersion(), 1) - 1;
}

int JNetworkManager::toolheadVersionInt() const
{
    return std::max(rv::settings::savedToolhead(), 1) - 1;
}

void JNetworkManager::setToolheadVersionInt(int index)
{
    rv::settings::saveToolhead(index + 1);
    d->defaultConfig->savedHardwareChanged();
}

}  // namespace rv::plotter
