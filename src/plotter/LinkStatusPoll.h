#pragma once

#include <QTimer>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

class IWebSocketChannel;
class LinkSettings;
class ReceivePath;
class WifiChannel;
class WifiProbe;

// The slow poll that keeps an eye on a Wi-Fi plotter: it runs exactly while
// a Wi-Fi plotter is set, the application is active and machine control is
// shown, and each tick either probes for the plotter or confirms it.
class LinkStatusPoll
{
public:
    LinkStatusPoll(const LinkSettings &settings, const IWebSocketChannel &socket, const WifiChannel &channel,
        const ReceivePath &receive, WifiProbe &probe);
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

    const LinkSettings &m_settings;
    const IWebSocketChannel &m_socket;
    const WifiChannel &m_channel;
    const ReceivePath &m_receive;
    WifiProbe &m_probe;
    bool m_applicationActive = true;
    QTimer m_timer;
};

}  // namespace rv::plotter
