#include "plotter/XModemTransfer.h"

#include <algorithm>

#include "plotter/JUSBChannel.h"

namespace rv::plotter {

XModemTransfer::XModemTransfer(
    std::unique_ptr<Link> link, JUSBChannel &channel, const LinkTuning &tuning, QObject *parent)
    : QObject(parent)
    , m_linkOwner(std::move(link))
    , m_link(*m_linkOwner)
    , m_channel(channel)
    , m_tuning(tuning)
    , m_sender(&channel, tuning.xmodemStartTimeoutMs, tuning.xmodemReplyTimeoutMs)
{
    m_quietTimer.setSingleShot(true);
    m_pollTimer.setSingleShot(true);
    // Its deadline is checked against the wall clock to the millisecond.
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { m_link.pollDue(); });
    connect(&m_quietTimer, &QTimer::timeout, this, &XModemTransfer::onQuietTimer);
}

XModemTransfer::~XModemTransfer() = default;

void XModemTransfer::wire()
{
    connect(&m_sender, &JXModemManager::progressUpdated, this,
        [this](int percentage) { m_link.progress(percentage); });
    connect(
        &m_sender, &JXModemManager::error, this, [this](const QString &message) { m_link.failed(message); });
    connect(&m_sender, &JXModemManager::retryAttempt, this,
        [this](int block, int attempt, int maxRetries) { m_link.retrying(block, attempt, maxRetries); });
    connect(&m_sender, &JXModemManager::transferComplete, this, [this] { m_link.completed(); });
    connect(&m_sender, &JXModemManager::transferCancelled, this, [this] { m_link.cancelled(); });
}

void XModemTransfer::unwire()
{
    disconnect(&m_channel, nullptr, &m_sender, nullptr);
    disconnect(&m_sender, nullptr, this, nullptr);
}

void XModemTransfer::begin(const QString &command, const QString &filePath)
{
    m_link.transferStarted();
    m_sender.beginFileTransfer(command, filePath);
    m_link.stopReadingLines();
    connect(&m_channel, &JUSBChannel::dataReceived, &m_sender, &JXModemManager::handleReceivedData,
        Qt::UniqueConnection);
}

void XModemTransfer::releaseLine()
{
    disconnect(&m_channel, &JUSBChannel::dataReceived, &m_sender, &JXModemManager::handleReceivedData);
}

void XModemTransfer::silenceErrors()
{
    disconnect(&m_sender, &JXModemManager::error, this, nullptr);
}

void XModemTransfer::cancelUnheard()
{
    disconnect(&m_sender, nullptr, this, nullptr);
    m_sender.cancelTransfer();
}

bool XModemTransfer::senderActive() const
{
    const JXModemManager::State state = m_sender.state();
    return state == JXModemManager::AwaitC || state == JXModemManager::AwaitAck
        || state == JXModemManager::AwaitEotAck;
}

void XModemTransfer::noteEnded()
{
    m_endedAtMs = m_link.nowMs();
    m_quietTimer.start(std::max(1, m_tuning.postTransferQuietMs + 1));
}

bool XModemTransfer::inQuiet() const
{
    return m_endedAtMs > 0 && m_link.nowMs() - m_endedAtMs < m_tuning.postTransferQuietMs;
}

void XModemTransfer::onQuietTimer()
{
    if (m_endedAtMs <= 0)
        return;
    const qint64 left = m_endedAtMs + m_tuning.postTransferQuietMs - m_link.nowMs();
    if (left > 0) {
        m_quietTimer.start(int(std::max<qint64>(1, left + 1)));
        return;
    }
    m_link.quietEnded();
}

void XModemTransfer::poll()
{
    ++m_pollCount;
    m_link.sendStatusQuery();
}

void XModemTransfer::stopTimers()
{
    m_pollTimer.stop();
    m_quietTimer.stop();
}

}  // namespace rv::plotter
