#pragma once

#include <QTimer>

#include <memory>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

// The slow poll that keeps an eye on a Wi-Fi plotter: it runs exactly while
// a Wi-Fi plotter is set, the application is active and machine control is
// shown, and each tick either probes for the plotter or confirms it.
class LinkStatusPoll
{
public:
    // What the poll reads of the link manager and asks of it.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool wifiConfigured() const = 0;
        // Machine control is shown (no settings counts as shown).
        virtual bool controlShown() const = 0;
        virtual bool channelConnected() const = 0;
        // The Wi-Fi link counts as connected, not just its channel.
        virtual bool wifiLinkConnected() const = 0;
        virtual bool machineBusy() const = 0;
        // A quiet probe, as a background check does it.
        virtual void probeWifi() = 0;
        virtual void markWifiAvailable() = 0;
    };

    explicit LinkStatusPoll(std::unique_ptr<Link> link);
    ~LinkStatusPoll();

    void setTuning(const LinkTuning &tuning) { m_timer.setInterval(tuning.linkStatusPollMs); }
    void setApplicationActive(bool active);
    // Starts or stops the poll as the rule says; a running poll keeps its phase.
    void apply();
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    int remainingMs() const { return m_timer.remainingTime(); }

private:
    void onTick();

    const std::unique_ptr<Link> m_link;
    bool m_applicationActive = true;
    QTimer m_timer;
};

}  // namespace rv::plotter
