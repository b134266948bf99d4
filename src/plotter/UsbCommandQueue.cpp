/*
 * Writes a queued command's bytes to the serial transport; an unset sendGate or writeHold callback
 * holds nothing back.
 */
#include "plotter/UsbCommandQueue.h"

#include "plotter/NetworkingLog.h"

namespace rv::plotter {

UsbCommandQueue::UsbCommandQueue(IUsbTransport *transport, QObject *parent)
    : CommandQueueBase(parent)
    , m_transport(transport)
{ }

bool UsbCommandQueue::dispatch(const QueuedCommand &head)
{
    // The gate is asked at the moment of sending, so a refused command fails at once with no byte
    // written.
    if (sendGate && !sendGate()) {
        qCInfo(logNetworking).noquote()
            << QStringLiteral("usbQueue: dropped \"%1\" id=%2 \u2014 plotter busy")
                   .arg(head.label)
                   .arg(head.id);
        failHead(QStringLiteral("plotter busy \u2014 dropped"));
        return true;
    }
    const auto *usb = std::get_if<UsbPayload>(&head.payload);
    if (m_transport && usb)
        m_transport->writeBinary(usb->line);
    return true;
}

bool UsbCommandQueue::acceptsPayload(const QueuedCommand &command) const
{
    // dispatch writes only this payload kind; get_if yields null for others.
    return std::holds_alternative<UsbPayload>(command.payload);
}

bool UsbCommandQueue::isTransportHeld() const
{
    return writeHold && writeHold();
}

}  // namespace rv::plotter
