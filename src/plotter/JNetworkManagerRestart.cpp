#include <QMetaEnum>

#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"

using rvsvg::MachineState;

void JNetworkManager::requestRestartConsent(RestartKind kind)
{
    m_pendingRestartKind = int(kind);
    QString title;
    QString message;
    if (kind == RestartKind::UnresponsiveRecovery) {
        title = tr("Plotter not responding");
        message
            = tr("The plotter is connected but not answering. Reset its controller board to recover it? If a "
                 "plot was running, the reset will abort it. Declining leaves the port alone until you "
                 "reconnect the plotter.");
    } else {
        title = tr("Reboot plotter?");
        message = rvsvg::isMachineBusy(m_machineState)
            ? tr("The plotter is busy (running, paused, or homing). Rebooting now will abort the job in "
                 "progress.")
            : tr(
                "This restarts the plotter's controller board. The connection will drop and recover in about "
                "15 seconds.");
    }
    qCInfo(logNetworking).noquote() << "restart consent requested: kind=" << int(kind)
                                    << "machineStat=" << machineStat();
    Q_EMIT restartPermissionRequested(title, message);
    if (kind == RestartKind::UnresponsiveRecovery)
        m_recoveryConsentTimer.start(m_tuning.recoveryConsentMs);
}

void JNetworkManager::confirmPendingRestart()
{
    m_recoveryConsentTimer.stop();
    if (m_pendingRestartKind < 0)
        return;
    const auto kind = RestartKind(std::exchange(m_pendingRestartKind, -1));
    executeMachineRestart(kind);
}

void JNetworkManager::declinePendingRestart()
{
    if (m_pendingRestartKind < 0)
        return;
    const auto kind = RestartKind(std::exchange(m_pendingRestartKind, -1));
    qCInfo(logNetworking).noquote() << "restart declined: kind=" << int(kind);
    if (kind == RestartKind::UnresponsiveRecovery)
        quarantineUsbPort(QuarantineKind::Unresponsive);
}

void JNetworkManager::onRecoveryConsentTimeout()
{
    if (m_pendingRestartKind != int(RestartKind::UnresponsiveRecovery))
        return;
    qCInfo(logNetworking).noquote() << "unresponsive-recovery consent timed out after"
                                    << m_tuning.recoveryConsentMs << "ms — auto-declining + quarantining";
    quarantineUsbPort(QuarantineKind::Unresponsive);
}

void JNetworkManager::withdrawRestartConsent()
{
    m_recoveryConsentTimer.stop();
    if (m_pendingRestartKind < 0)
        return;
    m_pendingRestartKind = -1;
    Q_EMIT restartPromptDismissed();
}

void JNetworkManager::executeMachineRestart(RestartKind kind)
{
    qCInfo(logNetworking).noquote() << "executeMachineRestart: kind=" << int(kind)
                                    << "machineStat=" << machineStat()
                                    << "serialOpen=" << (m_serialOpen ? "true" : "false");
    trace(QStringLiteral("Transport"), QStringLiteral("machineRestart"),
        {{QStringLiteral("kind"),
             QString::fromLatin1(QMetaEnum::fromType<RestartKind>().valueToKey(int(kind)))},
            {QStringLiteral("machineStat"), machineStateWord(m_machineState)},
            {QStringLiteral("serialOpen"), m_serialOpen}});
    switch (kind) {
    case RestartKind::UnresponsiveRecovery:
        doProbeResetRecovery();
        break;
    case RestartKind::HwTest:
        resetUsbMcu();
        break;
    case RestartKind::UploadRetry:
        doResetAndRetryUpload();
        break;
    case RestartKind::UserReboot:
        restartMachine();
        break;
    }
}
