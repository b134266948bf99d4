#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

#include "plotter/LinkTransport.h"

namespace rv::plotter {

// The controller's firmware version as the USB and the Wi-Fi link read it:
// which report counts, the link it came over, and the announcements that
// follow a change, an outdated version once until another outdated one shows.
class DetectedFirmware
{
public:
    // The link a version was read over.
    enum Transport { Unknown = 0, OverUsb = 1, OverWifi = 2 };

    // What the detected firmware reads of the link manager and tells it.
    class Link
    {
    public:
        virtual ~Link() = default;
        // The saved machine is one the firmware index covers; others are
        // never told to update.
        virtual bool machineSupported() const = 0;
        virtual void trace(const QString &event, const QVariantMap &fields) = 0;
        // The version or the link it was read over changed.
        virtual void changed() = 0;
        virtual void outdated(const QString &detected, const QString &minimum) = 0;
        // The USB link's reading was dropped and no Wi-Fi version stands.
        virtual void usbVersionForgotten() = 0;
    };

    explicit DetectedFirmware(std::unique_ptr<Link> link);
    ~DetectedFirmware();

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

private:
    const std::unique_ptr<Link> m_link;
    QString m_version;
    Transport m_transport = Unknown;
    QString m_lastOutdatedAnnounced;
    bool m_usbReportSeen = false;
};

}  // namespace rv::plotter
