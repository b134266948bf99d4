/*
 * Tells the setup side how far the plotter on USB has come, and keeps the port free while firmware
 * is flashed. reevaluate() starts or cancels the settle timer as the line and the version change,
 * and readiness() turns the hold, the open line, the version and the settled flag into a state
 * name. Listeners read that name again on changed().
 */
#include "plotter/UsbSetupReadiness.h"

#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/NetworkingLog.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

UsbSetupReadiness::UsbSetupReadiness(const ConnectionState &connection, const DetectedFirmware &firmware)
    : m_connection(connection)
    , m_firmware(firmware)
{
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        m_settled = true;
        Q_EMIT changed();
    });
}

UsbSetupReadiness::~UsbSetupReadiness()
{
    m_settleTimer.stop();
}

QString UsbSetupReadiness::usbFirmwareVersion() const
{
    return m_firmware.transport() == DetectedFirmware::OverUsb ? m_firmware.version() : QString();
}

void UsbSetupReadiness::hold()
{
    if (m_held)
        return;
    // Taken whichever transport the version came over, unlike readiness(), which counts only one
    // read over USB.
    m_holdFirmwareVersion = m_firmware.version();
    m_held = true;
    qCInfo(logNetworking) << "USB released for a firmware update; automatic USB connection paused";
    Q_EMIT portReleaseWanted();
    Q_EMIT changed();
}

void UsbSetupReadiness::release(bool reconnect)
{
    if (!m_held)
        return;
    m_held = false;
    m_holdFirmwareVersion.clear();
    qCInfo(logNetworking) << "USB hold for firmware update ended";
    Q_EMIT changed();
    // Checked after changed(), because a listener may have begun a connection by then. The hold is
    // already cleared, so requestConnection() works from such a listener too.
    if (reconnect && !m_connection.serialOpen() && !m_connection.connecting())
        Q_EMIT connectionWanted();
}

void UsbSetupReadiness::requestConnection()
{
    if (m_held || m_connection.serialOpen() || m_connection.connecting())
        return;
    Q_EMIT connectionWanted();
}

QString UsbSetupReadiness::readiness() const
{
    if (m_held)
        return QStringLiteral("heldForFirmwareUpdate");
    if (!m_connection.serialOpen())
        return QStringLiteral("searching");
    const QString version = usbFirmwareVersion();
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
    // A version or a closed line ends the wait, so the next nameless line gets a full window. A
    // running timer is left alone, or frequent calls would keep putting off the verdict.
    if (!m_connection.serialOpen() || !usbFirmwareVersion().isEmpty()) {
        m_settleTimer.stop();
        m_settled = false;
    } else if (!m_settleTimer.isActive() && !m_settled) {
        m_settleTimer.start();
    }
    Q_EMIT changed();
}

}  // namespace rv::plotter
