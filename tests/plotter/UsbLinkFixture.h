#pragma once

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "plotter/JUSBChannel.h"
#include "plotter/UsbCommandQueue.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"

// A USB link to the simulated controller: the simulator on end B of a pty
// pair, a JUSBChannel on end A, and a USB queue fed one reply line at a time
// as its owner feeds it.
class UsbLinkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(channel.open(QStringLiteral("SIM-0001"), pty.endA()));
        QObject::connect(
            &channel, &rv::plotter::JUSBChannel::dataReceived, &queue, [this](const QByteArray &chunk) {
                m_pending += chunk;
                for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
                    const QByteArray line = m_pending.left(end + 1);
                    m_pending.remove(0, end + 1);
                    queue.handleUsbReplyLine(line);
                }
            });
    }

    static rv::plotter::QueuedCommand command(const QByteArray &line, const QByteArray &terminator = "ok")
    {
        rv::plotter::QueuedCommand command;
        rv::plotter::UsbPayload payload;
        payload.line = line;
        payload.terminator = terminator;
        command.payload = payload;
        command.label = QString::fromUtf8(line.trimmed());
        return command;
    }

    // The lines the simulator received, without their endings.
    QList<QByteArray> simLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray &line : sim.log().data())
            lines.append(line.trimmed());
        return lines;
    }

    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    rv::plotter::JUSBChannel channel;
    rv::plotter::UsbCommandQueue queue {&channel};

private:
    QByteArray m_pending;
};
