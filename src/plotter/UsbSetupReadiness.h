#pragma once

#include <QString>
#include <QTimer>

#include <memory>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

// Whether the plotter on USB is ready for the setup wizard: searched for,
// still naming its firmware, in need of a firmware update or ready; and the
// hold of the port while an outside updater flashes the firmware.
class UsbSetupReadiness
{
public:
    // What the readiness reads of the link manager and tells it.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool serialOpen() const = 0;
        virtual bool connecting() const = 0;
        // The firmware version read over USB; empty when none was.
        virtual QString usbFirmwareVersion() const = 0;
        // The detected version, whichever link it came over.
        virtual QString detectedFirmwareVersion() const = 0;
        // The hold begins: the port is let go and nothing re-probes it.
        virtual void releasePort() = 0;
        virtual void connect() = 0;
        virtual void changed() = 0;
    };

    explicit UsbSetupReadiness(std::unique_ptr<Link> link);
    ~UsbSetupReadiness();

    void setTuning(const LinkTuning &tuning) { m_settleTimer.setInterval(tuning.usbSetupSettleMs); }

    void hold();
    void release(bool reconnect);
    bool held() const { return m_held; }
    QString holdFirmwareVersion() const { return m_holdFirmwareVersion; }
    // Connects for the wizard unless held, connected or connecting.
    void requestConnection();
    QString readiness() const;
    // The line or the detected firmware changed.
    void reevaluate();

private:
    const std::unique_ptr<Link> m_link;
    bool m_held = false;
    QString m_holdFirmwareVersion;
    bool m_settled = false;
    QTimer m_settleTimer;
};

}  // namespace rv::plotter
