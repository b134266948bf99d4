#pragma once

#include <QObject>
#include <QString>

#include "plotter/LinkTransport.h"

namespace rv::plotter {

class LinkTrace;

// The controller's firmware version as the USB and the Wi-Fi link read it:
// which report counts, the link it came over, and the announcements that
// follow a change, an outdated version once until another outdated one shows.
class DetectedFirmware : public QObject
{
    Q_OBJECT

public:
    // The link a version was read over.
    enum Transport { Unknown = 0, OverUsb = 1, OverWifi = 2 };

    explicit DetectedFirmware(const LinkTrace &diagnostics);
    ~DetectedFirmware() override;

    // The saved machine is one the firmware index covers; others are never
    // told to update.
    static bool savedMachineSupported();

    void set(const QString &version, Transport transport);
    // Forgets the version; only a known one announces the change.
    void forget();
    // A version line of the controller. USB's first report since its link was
    // identified counts; one over Wi-Fi counts while USB named none and it
    // names another version.
    void reported(const QString &version, LinkTransport transport);
    // The USB link was identified anew or ended: its next report counts, and
    // a version not read over Wi-Fi is forgotten.
    void resetUsbRead();
    // USB named the version since its link was identified.
    bool usbReportSeen() const { return m_usbReportSeen; }

    QString version() const { return m_version; }
    Transport transport() const { return m_transport; }
    // "usb" or "wifi"; empty while no version is known.
    QString transportText() const;
    bool outdated() const;
    // Wi-Fi provisioning refuses an outdated version unless Wi-Fi read it.
    bool tooOldForProvisioning() const;
    // The controller checks card files from 2.9.9 on.
    bool supportsVerification() const;

Q_SIGNALS:
    // The version or the link it was read over changed.
    void changed();
    void outdatedFound(const QString &detected, const QString &minimum);
    // The USB link's reading was dropped and no Wi-Fi version stands.
    void usbVersionForgotten();

private:
    const LinkTrace &m_diagnostics;
    QString m_version;
    Transport m_transport = Unknown;
    QString m_lastOutdatedAnnounced;
    bool m_usbReportSeen = false;
};

}  // namespace rv::plotter
