#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "plottersim/SerialSim.h"

namespace rv::plottersim {

// What a controller prints besides its answers, to play through SerialSim:
// the ESP32 boot ROM, the firmware's boot log and banner, the chip's download
// mode, a device that is no plotter and line noise.
namespace boot {
QByteArray romLines();
QByteArray firmwareLog();
QByteArray bannerLine();
QByteArray downloadMode();
QByteArray nonPlotterText();
// Reproducible bytes of every value, control bytes and escapes included.
QByteArray noise(int size, quint32 seed = 1);
// "Rebooting...", ROM lines, boot log and banner, cut at odd offsets over
// about 200 ms. Ptys carry no DTR or RTS, so a reboot comes from a command:
// sim.script().when("^\\[ESP444\\]RESTART$", boot::reboot()).
SerialReply reboot();
}  // namespace boot

// Status frames every intervalMs, unasked, as a controller that reports
// periodically.
class StatusStream : public QObject
{
    Q_OBJECT

public:
    StatusStream(SerialSim &sim, int intervalMs, QObject *parent = nullptr);
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

}  // namespace rv::plottersim
