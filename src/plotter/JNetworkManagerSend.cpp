#include <utility>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbLink.h"

namespace rv::plotter {

namespace {

// The controller acts on these bytes at once, even in the middle of a job.
bool isRealTimeCommand(QByteArray line)
{
    if (line.endsWith("\r\n"))
        line.chop(2);
    else if (line.endsWith('\n'))
        line.chop(1);
    if (line.size() != 1)
        return false;
    const char c = line.at(0);
    return c == '?' || c == '!' || c == '~' || c == 0x18;
}

}  // namespace

bool JNetworkManager::sendUsbCommand(const QString &command, int commandType)
{
    const QByteArray line = command.toUtf8();
    // Nothing may reach a controller that boots or is being identified.
    if (d->usb->isQueryHeld())
        return false;
    if (d->sendGateBypass) {
        if (d->connection->serialOpen())
            d->usbChannel.write(command);
        return true;
    }
    if (plotterBusy() && !isRealTimeCommand(line)) {
        const QString state = machineStat();
        Q_EMIT busyGateDroppedCommand(commandType, state);
        reportConnectionError(int(ConnectionError::Code::UsbCommandDropped),
            QStringLiteral("commandType=%1 machineStat=%2").arg(commandType).arg(state), transportText(USB));
        return false;
    }
    // Nothing may cut into an XModem transfer, nor into the controller's
    // closing of the received file just after it.
    if (d->connection->transferInProgress() || d->inPostTransferQuiet())
        return false;
    if (!d->connection->serialOpen())
        return false;
    if (commandType == UsbTransferStart) {
        if (machineState() != MachineState::Idle) {
            const QString reason = uploadBlockedReason();
            qCWarning(logNetworking).noquote()
                << "CRITICAL: XModem transfer blocked - machine not ready:" << reason;
            d->uploadStatus.fail(QStringLiteral("Cannot start transfer: ") + reason, true);
            return false;
        }
        qCInfo(logNetworking).noquote()
            << "XModem: initiating transfer file=" << d->uploadFile << "command=" << command.trimmed()
            << "machineStatus=" << machineStat()
            << "fileTransferInProgress=" << d->connection->transferInProgress();
        QString whyNot;
        if (!d->sessions->takeSdGate(&whyNot)) {
            d->uploadStatus.fail(whyNot, true);
            return false;
        }
        Q_EMIT initFileTransfer(command, d->uploadFile);
        return true;
    }
    const int written = d->usbChannel.write(command);
    d->usbChannel.flush();
    if (written == line.size())
        return true;
    d->machineControl->dropWatch(Usb);
    reportConnectionError(int(ConnectionError::Code::UsbSerialError),
        QStringLiteral("write returned %1, expected %2 bytes").arg(written).arg(line.size()),
        transportText(USB));
    return false;
}

}  // namespace rv::plotter
