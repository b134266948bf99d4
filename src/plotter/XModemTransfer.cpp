/*
 * Sends one file by XModem over the serial channel and then watches over the quiet spell after it.
 * begin() marks the shared connection and upload state, starts the sender and only then routes the
 * channel's data to it; releaseLine() or unwire() takes that route away. noteEnded() starts a
 * one-shot timer that ends in quietEnded, with the link clock as the judge of elapsed time. The
 * constructor connects just the two timers, so wire() must run before the sender's signals are
 * heard here.
 */
#include "plotter/XModemTransfer.h"

#include <algorithm>

#include "plotter/ConnectionState.h"
#include "plotter/JUSBChannel.h"
#include "plotter/LinkClock.h"
#include "plotter/UploadStatus.h"

namespace rv::plotter {

XModemTransfer::XModemTransfer(JUSBChannel &channel, ConnectionState &connection, UploadStatus &uploadStatus,
    const LinkClock &clock, const LinkTuning &tuning, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_connection(connection)
    , m_uploadStatus(uploadStatus)
    , m_clock(clock)
    , m_tuning(tuning)
    , m_sender(&channel, tuning.xmodemStartTimeoutMs, tuning.xmodemReplyTimeoutMs)
{
    m_quietTimer.setSingleShot(true);
    m_pollTimer.setSingleShot(true);
    // Its deadline is checked against the wall clock to the millisecond.
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &XModemTransfer::pollDue);
    connect(&m_quietTimer, &QTimer::timeout, this, &XModemTransfer::onQuietTimer);
}

XModemTransfer::~XModemTransfer() = default;

void XModemTransfer::wire()
{
    connect(&m_sender, &JXModemManager::progressUpdated, this, &XModemTransfer::progress);
    connect(&m_sender, &JXModemManager::error, this, &XModemTransfer::failed);
    connect(&m_sender, &JXModemManager::retryAttempt, this, &XModemTransfer::retrying);
    connect(&m_sender, &JXModemManager::transferComplete, this, &XModemTransfer::completed);
    connect(&m_sender, &JXModemManager::transferCancelled, this, &XModemTransfer::cancelled);
}

void XModemTransfer::unwire()
{
    disconnect(&m_channel, nullptr, &m_sender, nullptr);
    // This drops everything wire() connected, so wire() has to run again before a later transfer
    // can report.
    disconnect(&m_sender, nullptr, this, nullptr);
}

void XModemTransfer::begin(const QString &command, const QString &filePath)
{
    m_connection.setTransferInProgress(true);
    m_uploadStatus.setState(UploadStatus::State::Uploading);
    m_sender.beginFileTransfer(command, filePath);
    Q_EMIT lineTaken();
    // Without the unique flag, a second begin() with no releaseLine() between would hand the
    // sender each chunk twice.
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
    // Cut first, so a signal raised inside cancelTransfer() finds no receiver here.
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
    m_endedAtMs = m_clock.nowMs();
    // One millisecond past the quiet, and at least 1, so the end is announced from the event loop
    // and not inside this call.
    m_quietTimer.start(std::max(1, m_tuning.postTransferQuietMs + 1));
}

bool XModemTransfer::inQuiet() const
{
    return m_endedAtMs > 0 && m_clock.nowMs() - m_endedAtMs < m_tuning.postTransferQuietMs;
}

void XModemTransfer::onQuietTimer()
{
    if (m_endedAtMs <= 0)
        return;
    // The timer and the link clock may disagree. With an end at 1000, a quiet of 500 and a clock
    // at 1498, 2 ms are left and the timer runs for 3 more.
    const qint64 left = m_endedAtMs + m_tuning.postTransferQuietMs - m_clock.nowMs();
    if (left > 0) {
        m_quietTimer.start(int(std::max<qint64>(1, left + 1)));
        return;
    }
    Q_EMIT quietEnded();
}

void XModemTransfer::poll()
{
    ++m_pollCount;
    Q_EMIT statusQueryDue();
}

void XModemTransfer::stopTimers()
{
    m_pollTimer.stop();
    m_quietTimer.stop();
}

}  // namespace rv::plotter
