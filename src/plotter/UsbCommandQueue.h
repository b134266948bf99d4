#pragma once

#include <functional>

#include "plotter/CommandQueueBase.h"
#include "plotter/IUsbTransport.h"

namespace rv::plotter {

// The command queue of the USB serial line: writes each command's line and
// completes it from the reply lines its owner feeds in.
class UsbCommandQueue : public CommandQueueBase
{
    Q_OBJECT

public:
    explicit UsbCommandQueue(IUsbTransport *transport, QObject *parent = nullptr);

    // Asked at each send: false drops the command ("plotter busy — dropped").
    std::function<bool()> sendGate;
    // Asked before each start: true keeps the commands waiting until resume().
    std::function<bool()> writeHold;

protected:
    bool dispatch(const QueuedCommand &head) override;
    bool acceptsPayload(const QueuedCommand &command) const override;
    bool isTransportHeld() const override;

private:
    IUsbTransport *m_transport;
};

}  // namespace rv::plotter
