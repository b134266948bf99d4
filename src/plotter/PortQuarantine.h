#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

class LinkSettings;
class LinkTrace;
class MachineControl;
class ProbeFsm;
class UsbLink;
class UsbSetupReadiness;

// The USB ports set aside after failing identification: why each was set
// aside, the ports known to have been a plotter, the re-probes spent on each,
// and the sweep that re-probes them one at a time on a growing delay.
class PortQuarantine : public QObject
{
    Q_OBJECT

public:
    // Why a port is set aside: it answered nothing useful, or it talks but
    // does not listen (only unplugging clears that).
    enum class Kind { Unresponsive, InputDead };

    // The port set aside is the USB link's current one; a port set aside
    // withdraws the consent to restart its controller.
    PortQuarantine(const UsbLink &usb, ProbeFsm &probe, const LinkSettings &settings,
        const UsbSetupReadiness &readiness, MachineControl &control, const LinkTrace &trace,
        QObject *parent = nullptr);
    ~PortQuarantine() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

    // Sets the current port aside, closes it and arms the next re-probe.
    void setAside(Kind kind);
    bool isSetAside(const QString &port) const { return m_ports.contains(port); }
    // The current port proved to be a plotter.
    void noteAccepted(const QString &port);
    // A port left: unplugging clears everything it was set aside for.
    void forget(const QString &port);
    // The user's Try Again: every set-aside port is re-probed, with fresh counts.
    void retryAll();
    bool sweepActive() const { return m_sweepActive; }
    // The verdict on the port the sweep re-probes is in: on to the next one.
    void sweepNext();
    void stopTimer() { m_timer.stop(); }
    bool isTimerActive() const { return m_timer.isActive(); }
    QSet<QString> ports() const { return m_ports; }
    QSet<QString> inputDeadPorts() const { return m_inputDeadPorts; }

Q_SIGNALS:
    // Reported once per port until the retry counts are cleared.
    void errorFound(int code, QString detail);
    // The link closes the port and forgets what was learnt of it.
    void portSetAside();
    // Opens and identifies the port again, as a newly attached one.
    void reprobeWanted(QString port);
    // The port watcher listens again, if the link wants it to.
    void watchingWanted();

private:
    int delayMs(int spent) const;
    void startSweep(const QStringList &ports);
    void finishSweep();
    void onTimer();

    const UsbLink &m_usb;
    ProbeFsm &m_probe;
    const LinkSettings &m_settings;
    const UsbSetupReadiness &m_readiness;
    MachineControl &m_control;
    const LinkTrace &m_trace;
    LinkTuning m_tuning;
    QSet<QString> m_ports;
    QSet<QString> m_knownPlotterPorts;
    QSet<QString> m_inputDeadPorts;
    QHash<QString, int> m_retries;
    QStringList m_sweepQueue;
    bool m_sweepActive = false;
    QTimer m_timer;
};

}  // namespace rv::plotter
