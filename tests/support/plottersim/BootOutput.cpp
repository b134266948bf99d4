/*
 * Supplies fixed serial output for tests, from boot text to seeded noise, and a timer that sends
 * status frames. The full reboot is joined from the smaller pieces, so a change to one of them
 * also moves where its cuts fall.
 */
#include "plottersim/BootOutput.h"

#include <QRandomGenerator>

namespace rv::plottersim {

namespace boot {

QByteArray romLines()
{
    return "ESP-ROM:esp32s3-20210327\r\n"
           "Build:Mar 27 2021\r\n"
           "rst:0x1 (POWERON),boot:0x8 (SPI_FAST_FLASH_BOOT)\r\n"
           "SPIWP:0xee\r\n"
           "mode:DIO, clock div:1\r\n"
           "load:0x3fce3808,len:0x44c\r\n"
           "entry 0x403c9880\r\n";
}

QByteArray firmwareLog()
{
    return "[MSG:INFO: Local filesystem type is littlefs]\n"
           "[MSG:INFO: Starting hardware board detection]\n"
           "[MSG:INFO: Detected board: Canvero 2436]\n"
           "[MSG:INFO: Axis count 3]\n";
}

QByteArray bannerLine()
{
    return "Grbl 3.7 [FluidNC v3.7.8 (wifi) '$' for help]\n";
}

QByteArray downloadMode()
{
    return "ESP-ROM:esp32s3-20210327\r\n"
           "rst:0x1 (POWERON),boot:0x0 (DOWNLOAD(USB/UART0))\r\n"
           "waiting for download\r\n";
}

QByteArray nonPlotterText()
{
    // NMEA sentences as a GPS receiver prints them; they start with "$" too, so that character
    // alone doesn't mark a plotter.
    return "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
           "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
}

QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

SerialReply reboot()
{
    const QByteArray output = "Rebooting...\n" + romLines() + firmwareLog() + bannerLine();
    // The first cut, at 7, leaves "Rebooti" in one piece, so a reader must join pieces before it
    // looks for lines.
    return split(output, {7, 61, 150, 233, 301}, 40);
}

}  // namespace boot

StatusStream::StatusStream(SerialSim &sim, int intervalMs, QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    // Status and line ending are read at each tick, so later changes to the simulator show in the
    // next frame.
    connect(&m_timer, &QTimer::timeout, &sim, [&sim] { sim.send(sim.status().frame() + sim.lineEnding()); });
}

}  // namespace rv::plottersim
