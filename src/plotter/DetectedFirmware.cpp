/*
 * Remembers the firmware version last read from the plotter and the link it came over, and answers
 * what that version allows. Reports enter through reported(), which lets USB take precedence over
 * Wi-Fi, and set() stores and announces them. resetUsbRead() makes the next USB report count
 * again.
 */
#include "plotter/DetectedFirmware.h"

#include "plotter/LinkTrace.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

namespace {

QString linkText(DetectedFirmware::Transport transport)
{
    // Unknown also reads "usb" here; transportText() avoids that by returning early when no
    // version is held.
    return transport == DetectedFirmware::OverWifi ? QStringLiteral("wifi") : QStringLiteral("usb");
}

}  // namespace

DetectedFirmware::DetectedFirmware(const LinkTrace &diagnostics)
    : m_diagnostics(diagnostics)
{ }

DetectedFirmware::~DetectedFirmware() = default;

bool DetectedFirmware::savedMachineSupported()
{
    return rv::settings::isSupportedPlotterVersion(rv::settings::savedPlotterVersion());
}

void DetectedFirmware::set(const QString &version, Transport transport)
{
    m_version = version;
    m_transport = transport;
    m_diagnostics.trace(QStringLiteral("Transport"), QStringLiteral("firmwareDetected"),
        {{QStringLiteral("version"), version}, {QStringLiteral("via"), linkText(transport)}});
    Q_EMIT changed();
    if (!savedMachineSupported())
        return;
    const QString &minimum = rv::settings::minimumProvisioningFirmwareVersion();
    // An outdated version is announced once in a row: neither forget() nor resetUsbRead() clears
    // this memory, so reconnecting the same plotter stays quiet.
    if (rv::settings::isFirmwareVersionOlder(version, minimum) && version != m_lastOutdatedAnnounced) {
        m_lastOutdatedAnnounced = version;
        Q_EMIT outdatedFound(version, minimum);
    }
}

void DetectedFirmware::forget()
{
    const bool wasSet = !m_version.isEmpty();
    m_version.clear();
    m_transport = Unknown;
    if (wasSet)
        Q_EMIT changed();
}

void DetectedFirmware::reported(const QString &version, LinkTransport transport)
{
    // Over USB only the first report after a reset counts. A Wi-Fi report is ignored while a USB
    // version is held, or when it repeats the version already known.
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
    // forget() announces only if a version was held, whereas usbVersionForgotten goes out either
    // way.
    forget();
    Q_EMIT usbVersionForgotten();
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
    // A version read over Wi-Fi never counts as too old here, though outdated() still reports it.
    return m_transport != OverWifi && outdated();
}

bool DetectedFirmware::supportsVerification() const
{
    if (m_version.isEmpty())
        return false;
    // Compared without its leading "v", so "v2.9.9" is read as "2.9.9"; with no version known the
    // answer above is no.
    QString version = m_version;
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    return !rv::settings::isFirmwareVersionOlder(version, QStringLiteral("2.9.9"));
}

}  // namespace rv::plotter
