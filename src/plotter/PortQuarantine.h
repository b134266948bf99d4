#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <memory>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

class ProbeFsm;

// The USB ports set aside after failing identification: why each was set
// aside, the ports known to have been a plotter, the re-probes spent on each,
// and the sweep that re-probes them one at a time on a growing delay.
class PortQuarantine
{
public:
    // Why a port is set aside: it answered nothing useful, or it talks but
    // does not listen (only unplugging clears that).
    enum class Kind { Unresponsive, InputDead };

    // What the quarantine reads of the USB link and tells it.
    class Link
    {
    public:
        virtual ~Link() = default;
        // The port being identified or in use; empty when none.
        virtual QString currentPort() const = 0;
        virtual ProbeFsm &probe() const = 0;
        // The controller reset of the current port was already tried.
        virtual bool resetSpent() const = 0;
        virtual bool autoConnectAllowed() const = 0;
        // An outside updater holds the port for a firmware update.
        virtual bool heldForFirmwareUpdate() const = 0;
        virtual void withdrawRestartConsent() = 0;
        virtual void trace(const QString &event, const QVariantMap &fields) = 0;
        virtual void reportError(int code, const QString &detail) = 0;
        // Closes the port set aside and forgets what was learnt of it.
        virtual void closeSetAsidePort() = 0;
        // Opens and identifies the port again, as a newly attached one.
        virtual void reprobe(const QString &port) = 0;
        // The port watcher listens again, if the link wants it to.
        virtual void resumeWatching() = 0;
    };

    explicit PortQuarantine(std::unique_ptr<Link> link);
    ~PortQuarantine();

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

private:
    int delayMs(int spent) const;
    void startSweep(const QStringList &ports);
    void finishSweep();
    void onTimer();

    const std::unique_ptr<Link> m_link;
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
