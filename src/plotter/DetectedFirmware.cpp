#include "plotter/DetectedFirmware.h"

#include "settings/PlotterVersion.h"

namespace rv::plotter {

namespace {

QString linkText(DetectedFirmware::Transport transport)
{
    return transport == DetectedFirmware::OverWifi ? QStringLiteral("wifi") : QStringLiteral("usb");
}

}  // namespace

DetectedFirmware::DetectedFirmware(std::unique_ptr<Link> link)
    : m_link(std::move(link))
{ }

DetectedFirmware::~DetectedFirmware() = default;

void DetectedFirmware::set(const QString &version, Transport transport)
{
    m_version = version;
    m_transport = transport;
    m_link->trace(QStringLiteral("firmwareDetected"),
        {{QStringLiteral("version"), version}, {QStringLiteral("via"), linkText(transport)}});
    m_link->changed();
    if (!m_link->machineSupported())
        return;
    const QString &minimum = rv::settings::minimumProvisioningFirmwareVersion();
    if (rv::settings::isFirmwareVersionOlder(version, minimum) && version != m_lastOutdatedAnnounced) {
        m_lastOutdatedAnnounced = version;
        m_link->outdated(version, minimum);
    }
}

void DetectedFirmware::forget()
{
    const bool wasSet = !m_version.isEmpty();
    m_version.clear();
    m_transport = Unknown;
    if (wasSet)
        m_link->changed();
}

void DetectedFirmware::reported(const QString &version, LinkTransport transport)
{
    if (transport == Usb) {
        if (!m_usbReportSeen) {
            m_usbReportSeen = true;
            set(version, OverUsb);
        }
    } else if (m_transport != OverUsb && version != m_version) {
        set(version, OverWifi);
    }
}

void DetectedFirmware::resetUsbRead()
{
    m_usbReportSeen = false;
    // A version read over Wi-Fi belongs to the network plotter and stays.
    if (m_transport == OverWifi)
        return;
    forget();
    m_link->usbVersionForgotten();
}

QString DetectedFirmware::transportText() const
{
    if (m_version.isEmpty())
        return {};
    return linkText(m_transport);
}

bool DetectedFirmware::outdated() const
{
    return !m_version.isEmpty()
        && rv::settings::isFirmwareVersionOlder(
            m_version, rv::settings::minimumProvisioningFirmwareVersion());
}

bool DetectedFirmware::tooOldForProvisioning() const
{
    return m_transport != OverWifi && outdated();
}

bool DetectedFirmware::supportsVerification() const
{
    if (m_version.isEmpty())
        return false;
    QString version = m_version;
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    return !rv::settings::isFirmwareVersionOlder(version, QStringLiteral("2.9.9"));
}

}  // namespace rv::plotter
