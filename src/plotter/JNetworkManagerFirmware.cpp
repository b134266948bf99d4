#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/WifiIdentification.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

// What a change of the detected firmware tells the link.
std::unique_ptr<DetectedFirmware> JNetworkManager::Private::makeDetectedFirmware()
{
    auto detected = std::make_unique<DetectedFirmware>(diagnostics);
    QObject::connect(
        detected.get(), &DetectedFirmware::changed, &q, &JNetworkManager::detectedFirmwareVersionChanged);
    QObject::connect(
        detected.get(), &DetectedFirmware::outdatedFound, &q, &JNetworkManager::firmwareOutdated);
    QObject::connect(detected.get(), &DetectedFirmware::usbVersionForgotten, &q, [this] {
        // The network plotter may still say which firmware it runs.
        if (isWebSocketConnected())
            wifiIdentification->restart();
    });
    return detected;
}

QString JNetworkManager::detectedFirmwareVersion() const
{
    return d->firmware->version();
}

QString JNetworkManager::detectedFirmwareTransport() const
{
    return d->firmware->transportText();
}

bool JNetworkManager::isDetectedFirmwareOutdated() const
{
    return d->firmware->outdated();
}

bool JNetworkManager::isFirmwareTooOldForProvisioning() const
{
    return d->firmware->tooOldForProvisioning();
}

QString JNetworkManager::minFirmwareVersionForProvisioning() const
{
    return rv::settings::minimumProvisioningFirmwareVersion();
}

bool JNetworkManager::isCurrentMachineFirmwareSupported() const
{
    return DetectedFirmware::savedMachineSupported();
}

}  // namespace rv::plotter
