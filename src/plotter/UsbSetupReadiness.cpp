#include "plotter/UsbSetupReadiness.h"

#include "plotter/NetworkingLog.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

UsbSetupReadiness::UsbSetupReadiness(std::unique_ptr<Link> link)
    : m_link(std::move(link))
{
    m_settleTimer.setSingleShot(true);
    QObject::connect(&m_settleTimer, &QTimer::timeout, [this] {
        m_settled = true;
        m_link->changed();
    });
}

UsbSetupReadiness::~UsbSetupReadiness()
{
    m_settleTimer.stop();
}

void UsbSetupReadiness::hold()
{
    if (m_held)
        return;
    m_holdFirmwareVersion = m_link->detectedFirmwareVersion();
    m_held = true;
    qCInfo(logNetworking) << "USB released for a firmware update; automatic USB connection paused";
    m_link->releasePort();
    m_link->changed();
}

void UsbSetupReadiness::release(bool reconnect)
{
    if (!m_held)
        return;
    m_held = false;
    m_holdFirmwareVersion.clear();
    qCInfo(logNetworking) << "USB hold for firmware update ended";
    m_link->changed();
    if (reconnect && !m_link->serialOpen() && !m_link->connecting())
        m_link->connect();
}

void UsbSetupReadiness::requestConnection()
{
    if (m_held || m_link->serialOpen() || m_link->connecting())
        return;
    m_link->connect();
}

QString UsbSetupReadiness::readiness() const
{
    if (m_held)
        return QStringLiteral("heldForFirmwareUpdate");
    if (!m_link->serialOpen())
        return QStringLiteral("searching");
    const QString version = m_link->usbFirmwareVersion();
    if (!version.isEmpty()) {
        return rv::settings::isFirmwareVersionOlder(
                   version, rv::settings::minimumProvisioningFirmwareVersion())
            ? QStringLiteral("firmwareUpdateRequired")
            : QStringLiteral("ready");
    }
    // A plotter that never names its version is taken as needing an update.
    return m_settled ? QStringLiteral("firmwareUpdateRequired") : QStringLiteral("checkingFirmware");
}

void UsbSetupReadiness::reevaluate()
{
    if (!m_link->serialOpen() || !m_link->usbFirmwareVersion().isEmpty()) {
        m_settleTimer.stop();
        m_settled = false;
    } else if (!m_settleTimer.isActive() && !m_settled) {
        m_settleTimer.start();
    }
    m_link->changed();
}

}  // namespace rv::plotter
