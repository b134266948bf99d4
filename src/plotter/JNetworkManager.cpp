#include "plotter/JNetworkManager.h"

#include <QDateTime>

#include "plotter/ILinkDiagnostics.h"
#include "plotter/NetworkingLog.h"
#include "settings/JSettings.h"

using rvsvg::MachineState;

JNetworkManager::JNetworkManager(QObject *parent)
    : QObject(parent)
{
    m_usbQueue = new rvsvg::UsbCommandQueue(&m_usbChannel, this);
    m_usbQueue->sendGate = [this] { return m_sendGateBypass || !plotterBusy(); };

    m_progressHoldTimer.setSingleShot(true);
    m_idleCardCheckTimer.setSingleShot(true);
    connect(&m_progressHoldTimer, &QTimer::timeout, this, [this] {
        m_progressHold = false;
        Q_EMIT plotProgressDisplayChanged();
    });
    connect(&m_progressRefreshTimer, &QTimer::timeout, this, &JNetworkManager::plotProgressDisplayChanged);
    connect(&m_idleCardCheckTimer, &QTimer::timeout, this, &JNetworkManager::onIdleCardCheck);

    connect(&m_usbChannel, &JUSBChannel::dataReceived, this, &JNetworkManager::onUsbDataReceived);
}

JNetworkManager::~JNetworkManager()
{
    // The queue's callbacks reach into this object; drop them before the
    // members they use go away.
    if (m_usbQueue)
        m_usbQueue->clear();
    m_usbChannel.close();
}

void JNetworkManager::setSettings(JSettings *settings)
{
    m_settings = settings;
}

QList<rvsvg::SdReservation> JNetworkManager::sdReservations(const QUuid &jobId) const
{
    return m_sdReservations ? m_sdReservations(jobId) : QList<rvsvg::SdReservation> {};
}

QMap<int, QString> JNetworkManager::machineStateNames()
{
    return {{0, QStringLiteral("Unknown")}, {1, QStringLiteral("Idle")}, {2, QStringLiteral("Home")},
        {3, QStringLiteral("Alarm")}, {4, QStringLiteral("Run")}, {5, QStringLiteral("Hold")},
        {6, QStringLiteral("Jog")}, {7, QStringLiteral("Door")}, {8, QStringLiteral("Reboot")}};
}

QString JNetworkManager::machineStateWord(MachineState state)
{
    static const QMap<int, QString> names = machineStateNames();
    return names.value(int(state), QStringLiteral("Unknown"));
}

QString JNetworkManager::machineStateDisplayText(MachineState state)
{
    switch (state) {
    case MachineState::Home:
        return QStringLiteral("Homing");
    case MachineState::Run:
        return QStringLiteral("Plotting");
    case MachineState::Hold:
        return QStringLiteral("Paused");
    case MachineState::Jog:
        return QStringLiteral("Jogging");
    default:
        return machineStateWord(state);
    }
}

MachineState JNetworkManager::parseMachineState(const QString &text)
{
    static const QMap<int, QString> names = machineStateNames();
    const QString word = text.section(QLatin1Char(':'), 0, 0);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == word)
            return MachineState(it.key());
    }
    return MachineState::Unknown;
}

QString JNetworkManager::transportText(Transport transport)
{
    return transport == WiFi ? QStringLiteral("wifi") : QStringLiteral("usb");
}

void JNetworkManager::usbChannelOpened()
{
    m_usbRxAssembly.clear();
    if (!m_serialOpen) {
        m_serialOpen = true;
        Q_EMIT serialStatusChanged();
    }
}

void JNetworkManager::usbChannelClosed()
{
    m_usbRxAssembly.clear();
    m_usbQueue->cancelAll(QStringLiteral("USB link closed"));
    m_usbChannel.close();
    if (m_serialOpen) {
        m_serialOpen = false;
        Q_EMIT serialStatusChanged();
    }
    setMachineStat(MachineState::Unknown);
}

QString JNetworkManager::redact(const QString &text) const
{
    return m_diagnostics ? m_diagnostics->redact(text) : text;
}

void JNetworkManager::trace(const QString &category, const QString &event, const QVariantMap &fields)
{
    if (m_diagnostics && m_diagnostics->isTracing())
        m_diagnostics->trace(category, event, fields);
}

qint64 JNetworkManager::nowMs() const
{
    return m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch();
}
