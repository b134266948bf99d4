#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

class ConnectionState;
class DetectedFirmware;

// Whether the plotter on USB is ready for the setup wizard: searched for,
// still naming its firmware, in need of a firmware update or ready; and the
// hold of the port while an outside updater flashes the firmware.
class UsbSetupReadiness : public QObject
{
    Q_OBJECT

public:
    UsbSetupReadiness(const ConnectionState &connection, const DetectedFirmware &firmware);
    ~UsbSetupReadiness() override;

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

Q_SIGNALS:
    void changed();
    // The hold begins: the port is let go and nothing re-probes it.
    void portReleaseWanted();
    void connectionWanted();

private:
    // The firmware version read over USB; empty when none was.
    QString usbFirmwareVersion() const;

    const ConnectionState &m_connection;
    const DetectedFirmware &m_firmware;
    bool m_held = false;
    QString m_holdFirmwareVersion;
    bool m_settled = false;
    QTimer m_settleTimer;
};

}  // namespace rv::plotter
