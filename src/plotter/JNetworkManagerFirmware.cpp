#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/WifiIdentification.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

// What the detected firmware reads of the link and announces through it.
class JNetworkManager::Private::DetectedFirmwareLink final : public DetectedFirmware::Link
{
public:
    explicit DetectedFirmwareLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool machineSupported() const override { return m.isCurrentMachineFirmwareSupported(); }
    void trace(const QString &event, const QVariantMap &fields) override
    {
        m.d->trace(QStringLiteral("Transport"), event, fields);
    }
    void changed() override { Q_EMIT m.detectedFirmwareVersionChanged(); }
    void outdated(const QString &detected, const QString &minimum) override
    {
        Q_EMIT m.firmwareOutdated(detected, minimum);
    }
    void usbVersionForgotten() override
    {
        // The network plotter may still say which firmware it runs.
        if (m.d->isWebSocketConnected())
            m.d->wifiIdentification->restart();
    }

private:
    JNetworkManager &m;
};

std::unique_ptr<DetectedFirmware> JNetworkManager::Private::makeDetectedFirmware()
{
    return std::make_unique<DetectedFirmware>(std::make_unique<Private::DetectedFirmwareLink>(q));
}

DetectedFirmware &JNetworkManager::detectedFirmware() const
{
    return *d->firmware;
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
    return rv::settings::isSupportedPlotterVersion(rv::settings::savedPlotterVersion());
}

}  // namespace rv::plotter
