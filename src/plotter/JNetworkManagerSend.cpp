// The link's side of the USB line's busy gate: what it drops is announced
// and a transfer it admits goes to the XModem sender with the upload's file.
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/UsbLineGate.h"

namespace rv::plotter {

void JNetworkManager::buildUsbLineGate()
{
    d->lineGate = std::make_unique<UsbLineGate>(*d->connection, *d->receive, *d->usb, d->usbChannel,
        *d->transfer, d->uploadStatus, *d->sessions, *d->errors, d->uploadFile);
    connect(d->lineGate.get(), &UsbLineGate::commandDropped, this, &JNetworkManager::busyGateDroppedCommand);
    connect(d->lineGate.get(), &UsbLineGate::transferStartAdmitted, this,
        [this](const QString &command) { Q_EMIT initFileTransfer(command, d->uploadFile); });
}

}  // namespace rv::plotter
