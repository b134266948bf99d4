// The link's restarts of the controller: the consent is MachineControl's,
// the restart itself is the USB recovery's, the upload retry's or the
// controller's own.
#include <QMetaEnum>

#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/UsbLink.h"

namespace rv::plotter {

// Nothing restarts here. The kind goes to MachineControl as a plain int, and a consented user
// reboot comes back through restartMachineConsented.
void JNetworkManager::requestMachineRestart()
{
    d->machineControl->requestRestartConsent(int(RestartKind::UserReboot));
}

void JNetworkManager::restartMachineConsented()
{
    executeMachineRestart(RestartKind::UserReboot);
}

void JNetworkManager::confirmPendingRestart()
{
    d->machineControl->confirmPendingRestart();
}

void JNetworkManager::declinePendingRestart()
{
    d->machineControl->declinePendingRestart();
}

// Each kind is handed to the part that owns that restart, and this method waits for none of them.
// The log and the trace come first, so they record the machine state and the port as they were
// before the restart changes either.
void JNetworkManager::executeMachineRestart(RestartKind kind)
{
    qCInfo(logNetworking).noquote() << "executeMachineRestart: kind=" << int(kind)
                                    << "machineStat=" << machineStat()
                                    << "serialOpen=" << (d->connection->serialOpen() ? "true" : "false");
    d->diagnostics.trace(QStringLiteral("Transport"), QStringLiteral("machineRestart"),
        {{QStringLiteral("kind"),
             QString::fromLatin1(QMetaEnum::fromType<RestartKind>().valueToKey(int(kind)))},
            {QStringLiteral("machineStat"), machineStateWord(machineState())},
            {QStringLiteral("serialOpen"), d->connection->serialOpen()}});
    // The switch has no default, so a new RestartKind needs its own case here; without one it
    // would be logged and traced, and then nothing would restart.
    switch (kind) {
    case RestartKind::UnresponsiveRecovery:
        d->usb->resetAndReprobe();
        break;
    case RestartKind::HwTest:
        resetUsbMcu();
        break;
    case RestartKind::UploadRetry:
        d->doResetAndRetryUpload();
        break;
    case RestartKind::UserReboot:
        d->machineControl->restartMachine();
        break;
    }
}

}  // namespace rv::plotter
