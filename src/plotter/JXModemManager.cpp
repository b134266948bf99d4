/*
 * Drives a file transfer as a state machine fed by two inputs, received bytes and timeouts. Bytes
 * gather in m_receiveBuffer, and m_state decides which handler reads them; an accepted reply leads
 * to the next block, a resend, the EOT or the end. The command, a block and the EOT each arm a
 * timeout, and m_timerSequence tells the current one from those already answered.
 * beginFileTransfer must come first, since it opens the file and resets the buffer and counters
 * that the handlers share. Without a channel the writes are skipped and the timeouts end the
 * transfer.
 */
#include "plotter/JXModemManager.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

#include "plotter/CompiledPattern.h"
#include "plotter/JUSBChannel.h"
#include "plotter/PeerText.h"

namespace rv::plotter {

namespace {
constexpr char kStx = 0x02;
constexpr char kEot = 0x04;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kCan = 0x18;
constexpr char kStartRequest = 'C';
constexpr char kPadding = 0x1A;

const QRegularExpression &errorNumberPattern()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral(R"(error:(\d+))"));
    return re;
}

// The controller's automatic status reports go on while it waits to receive:
// one pushed right after its 'C' can come in the same read, with no line end
// between them.
const QRegularExpression &statusReportPattern()
{
    // The optional line end goes with the report, so "C<Idle>\r\n" leaves "C" as the last line
    // instead of an empty one. A report cut off by the end of a read does not match and stays
    // until its ">" arrives.
    static const QRegularExpression re = compiledPattern(QStringLiteral("<[^<>\r\n]*>\r?\n?"));
    return re;
}
}  // namespace

JXModemManager::JXModemManager(JUSBChannel *channel, int startTimeoutMs, int replyTimeoutMs)
    : m_startTimeoutMs(startTimeoutMs)
    , m_replyTimeoutMs(replyTimeoutMs)
    , m_channel(channel)
{ }

JXModemManager::~JXModemManager()
{
    m_file.close();
}

// Shifts the bits through one at a time, high bit first. For the single byte 0x01 the register
// starts at 0x0100, reaches 0x8000 after seven shifts, and the eighth pushes the top bit out and
// leaves 0x1021.
quint16 JXModemManager::crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (char byte : data) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray JXModemManager::buildFrame(int blockNumber, const QByteArray &data)
{
    QByteArray payload = data.left(kBlockSize);
    // A 300-byte tail gets 724 padding bytes, and empty data becomes a block of padding alone. The
    // CRC is taken after this, so it covers the padding too.
    payload.append(kBlockSize - payload.size(), kPadding);
    const quint8 number = quint8(blockNumber & 0xFF);
    const quint16 crc = crc16(payload);
    QByteArray frame;
    frame.reserve(kFrameSize);
    frame.append(kStx);
    frame.append(char(number));
    frame.append(char(255 - number));
    frame.append(payload);
    frame.append(char(crc >> 8));
    frame.append(char(crc & 0xFF));
    return frame;
}

// Idle counts as terminal as well, so a cancel or abort before the first transfer sends and
// reports nothing.
bool JXModemManager::isTerminal() const
{
    return m_state != AwaitC && m_state != AwaitAck && m_state != AwaitEotAck;
}

void JXModemManager::beginFileTransfer(const QString &command, const QString &filePath)
{
    qDebug().noquote() << "JXModemManager::beginFileTransfer - Command:" << command << "File:" << filePath;
    m_receiveBuffer.clear();
    if (m_file.isOpen()) {
        qDebug().noquote() << "Warning: File was still open from previous transfer, closing it";
        m_file.close();
    }
    m_file.setFileName(filePath);
    if (!m_file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Failed to open file:" << filePath;
        Q_EMIT error(QStringLiteral("Failed to open file: ") + filePath);
        Q_EMIT transferCancelled();
        return;
    }
    m_fileSize = m_file.size();
    m_bytesAcked = 0;
    // Rounds up so that a partial last block counts: 2500 bytes give 3523 / 1024 = 3 blocks.
    m_blockCount = (m_fileSize + kBlockSize - 1) / kBlockSize;
    qDebug().noquote() << "File opened. Size:" << m_fileSize << "bytes, Blocks:" << m_blockCount;

    if (m_channel) {
        // Bytes left from before the command could pass for its reply, an old 'C' above all, so
        // the port and the buffer are emptied before it is written.
        m_channel->purge();
        m_receiveBuffer.clear();
        m_channel->writeBinary(command.toUtf8());
        m_channel->flush();
    }
    m_retryCount = 0;
    m_unansweredTimeouts = 0;
    m_blockOffset = 0;
    m_state = AwaitC;
    m_blockNumber = 1;
    armTimeout(m_startTimeoutMs);
}

void JXModemManager::handleReceivedData(const QByteArray &data)
{
    m_receiveBuffer.append(data);
    switch (m_state) {
    case AwaitC:
        handleStartReply();
        break;
    case AwaitAck:
        handleBlockReply();
        break;
    case AwaitEotAck:
        handleEotReply();
        break;
    default:
        break;
    }
}

// Looks for a refusal first, then for the start request, and otherwise drops finished lines so
// that the buffer keeps only the line still arriving. A refusal wins even when a 'C' is in the
// same buffer.
void JXModemManager::handleStartReply()
{
    const QString text = QString::fromLatin1(m_receiveBuffer);
    if (text.contains(QLatin1String("error:"))) {
        qDebug().noquote() << "JXModemManager: Received error response during XModem init:"
                           << peerTextForLog(m_receiveBuffer);
        const QRegularExpressionMatch match = errorNumberPattern().match(text);
        QString message;
        if (!match.hasMatch()) {
            message = tr("Machine rejected transfer: ") + text.trimmed();
        } else {
            const int code = match.capturedView(1).toInt();
            if (code == 160)
                message = tr("Upload canceled; microSD card may not be present or fully seated.");
            else if (code == 8)
                message = tr(
                    "Machine is busy - cannot receive file. Please wait for current operation to complete.");
            else
                message = tr("Machine rejected transfer with error:%1").arg(match.capturedView(1));
        }
        m_receiveBuffer.clear();
        // Makes the pending start timeout stale, so it can't fire into the ended transfer.
        ++m_timerSequence;
        endTransfer(Failed, message);
        return;
    }
    const QByteArray replies = QString(text).remove(statusReportPattern()).toLatin1();
    const QByteArray tail = replies.mid(replies.lastIndexOf('\n') + 1);
    // The last line must consist of 'C' alone: "ok\nCC" starts the transfer, since the receiver
    // may repeat its request, while a text line that merely contains a C does not.
    if (!tail.isEmpty() && tail.count(kStartRequest) == tail.size()) {
        m_receiveBuffer.clear();
        ++m_timerSequence;
        sendBlock();
        return;
    }
    // "error" without its colon may be a refusal still arriving: keep it whole.
    if (!text.contains(QLatin1String("error")))
        m_receiveBuffer.remove(0, m_receiveBuffer.lastIndexOf('\n') + 1);
}

bool JXModemManager::takeReplyByte(char *reply)
{
    for (qsizetype i = 0; i < m_receiveBuffer.size(); ++i) {
        const char byte = m_receiveBuffer.at(i);
        if (byte == kAck || byte == kNak || byte == kCan) {
            *reply = byte;
            // Whatever came before the answer is noise; what follows answers
            // whatever is sent next.
            m_receiveBuffer.remove(0, i + 1);
            // The wait is answered, so its timeout is made stale before the caller acts on the
            // reply.
            ++m_timerSequence;
            return true;
        }
    }
    return false;
}

void JXModemManager::handleBlockReply()
{
    char reply = 0;
    if (!takeReplyByte(&reply))
        return;
    if (reply == kAck)
        onAck();
    else if (reply == kNak)
        onNak();
    else
        onReceiverAbort("in AwaitAck");
}

void JXModemManager::handleEotReply()
{
    char reply = 0;
    if (!takeReplyByte(&reply))
        return;
    if (reply == kCan) {
        onReceiverAbort("during EOT");
        return;
    }
    if (reply == kAck) {
        qDebug().noquote() << "JXModemManager: EOT acknowledged — transfer complete";
        // State and file are settled before the signals go out, so a directly connected slot can
        // begin the next transfer from here.
        m_state = Complete;
        m_file.close();
        Q_EMIT progressUpdated(100);
        Q_EMIT transferComplete();
        return;
    }
    qDebug().noquote() << "JXModemManager: NAK on EOT, retrying (" << m_retryCount << "/" << kMaxRetries
                       << ")";
    // m_retryCount is 0 when the first EOT goes out, and timeouts add to the same count. Nine
    // repeats are allowed, so the tenth failed answer ends the transfer after ten EOTs.
    if (m_retryCount++ < kMaxRetries - 1) {
        sendEot();
        return;
    }
    endTransfer(Failed, QStringLiteral("Transfer failed: EOT not acknowledged"));
}

// Books the block, then moves on by the file position, which sendBlock has already advanced past
// it. A file of exactly 2048 bytes therefore ends after two blocks, and an empty one after its
// single block of padding.
void JXModemManager::onAck()
{
    // The last block counts only its real bytes. For 2500 bytes the blocks give 40, 81 and 100
    // percent, the last reported as 99, because 100 is kept for the acknowledged EOT.
    m_bytesAcked += qMin<qint64>(kBlockSize, m_fileSize - m_bytesAcked);
    const int percentage = m_fileSize == 0 ? 100 : int(m_bytesAcked * 100 / m_fileSize);
    Q_EMIT progressUpdated(qMin(percentage, 99));
    qDebug().noquote() << "JXModemManager: Block" << m_blockNumber << "ACK'd. Progress:" << percentage << "%";
    m_retryCount = 0;
    m_unansweredTimeouts = 0;
    // Wraps to 0, not 1, to match the single number byte in the frame.
    m_blockNumber = m_blockNumber == 255 ? 0 : m_blockNumber + 1;
    if (m_file.atEnd())
        sendEot();
    else
        sendBlock();
}

void JXModemManager::onNak()
{
    qDebug().noquote() << "JXModemManager: NAK for block" << m_blockNumber;
    ++m_retryCount;
    // A NAK shows that the receiver is still there, so the run of silent timeouts starts over
    // while the retry count goes on.
    m_unansweredTimeouts = 0;
    Q_EMIT retryAttempt(m_blockNumber, m_retryCount, kMaxRetries);
    if (m_retryCount < kMaxRetries)
        resendBlock();
    else
        failMaxRetries();
}

void JXModemManager::failMaxRetries()
{
    qDebug().noquote() << "JXModemManager: max retries exceeded for block" << m_blockNumber;
    failBlock(QStringLiteral("Transfer failed: max retries exceeded"));
}

void JXModemManager::onReceiverAbort(const char *context)
{
    qDebug().noquote() << "JXModemManager: CAN received" << context << "— transfer aborted by receiver";
    endTransfer(Cancelled,
        QStringLiteral("Transfer aborted by the plotter (possible SD write error, full card, or cancel)"));
}

// The receiver may still be waiting for this block, so it is sent the cancel sequence. When the
// receiver itself aborts or refuses, endTransfer is used instead and nothing is sent.
void JXModemManager::failBlock(const QString &message)
{
    m_state = Failed;
    m_file.close();
    sendCancelSequence();
    Q_EMIT error(message);
    Q_EMIT transferCancelled();
}

// An empty message leaves out the error signal, which is how a cancel asked for by the caller ends
// quietly.
void JXModemManager::endTransfer(State state, const QString &message)
{
    m_state = state;
    m_file.close();
    if (!message.isEmpty())
        Q_EMIT error(message);
    Q_EMIT transferCancelled();
}

void JXModemManager::sendBlock()
{
    // Noted before the read moves the position, so that resendBlock can seek back and send the
    // same bytes under the same block number.
    m_blockOffset = m_file.pos();
    const QByteArray frame = buildFrame(m_blockNumber, m_file.read(kBlockSize));
    if (m_channel)
        m_channel->writeBinary(frame);
    m_state = AwaitAck;
    armTimeout(m_replyTimeoutMs);
    qDebug().noquote() << "JXModemManager: Sent block" << m_blockNumber << "(" << frame.size() << "bytes)";
}

void JXModemManager::resendBlock()
{
    m_file.seek(m_blockOffset);
    sendBlock();
}

void JXModemManager::sendEot()
{
    if (m_channel)
        m_channel->writeBinary(QByteArray(1, kEot));
    m_state = AwaitEotAck;
    armTimeout(m_replyTimeoutMs);
    qDebug().noquote() << "JXModemManager: Sent EOT";
}

void JXModemManager::sendCancelSequence()
{
    if (m_channel) {
        m_channel->writeBinary(QByteArray(3, kCan));
        m_channel->flush();
    }
    qDebug().noquote() << "JXModemManager: Sent CAN sequence (3x)";
}

// Earlier timers are not stopped; they expire and find their number outdated. If a wait was armed
// as 7 and its reply raised the count to 8, the timer holding 7 does nothing. Whoever ends a wait
// early must raise m_timerSequence.
void JXModemManager::armTimeout(int ms)
{
    const quint64 sequence = ++m_timerSequence;
    QTimer::singleShot(ms, this, [this, sequence] {
        if (sequence != m_timerSequence) {
            qDebug().noquote() << "JXModemManager::onStateTimeout: stale timer fire (seq mismatch), ignoring";
            return;
        }
        onStateTimeout();
    });
}

void JXModemManager::onStateTimeout()
{
    switch (m_state) {
    case AwaitC:
        qDebug().noquote() << "JXModemManager: AwaitC timeout — device not responding";
        endTransfer(Failed, QStringLiteral("Device not responding to XModem transfer request"));
        return;
    case AwaitAck:
        qDebug().noquote() << "JXModemManager: AwaitAck timeout — block" << m_blockNumber << "retry"
                           << m_retryCount << "/" << kMaxRetries << "consecutiveUnknown"
                           << m_unansweredTimeouts + 1;
        ++m_retryCount;
        ++m_unansweredTimeouts;
        Q_EMIT retryAttempt(m_blockNumber, m_retryCount, kMaxRetries);
        // Silence gives up sooner than NAKs do: with the default reply timeout of 3000 ms, three
        // unanswered sends in a row end the transfer after about 9 seconds, well before ten
        // retries.
        if (m_unansweredTimeouts >= 3) {
            qDebug().noquote()
                << "JXModemManager: 3 consecutive unknown timeouts — machine may have rebooted";
            failBlock(QStringLiteral("Transfer failed: machine may have rebooted"));
        } else if (m_retryCount < kMaxRetries) {
            resendBlock();
        } else {
            failMaxRetries();
        }
        return;
    case AwaitEotAck:
        qDebug().noquote() << "JXModemManager: AwaitEotAck timeout"
                           << "retry" << m_retryCount << "/" << kMaxRetries;
        if (m_retryCount++ < kMaxRetries - 1) {
            qDebug().noquote() << "JXModemManager: Retrying EOT (" << m_retryCount << "/" << kMaxRetries
                               << ")";
            sendEot();
            return;
        }
        qDebug().noquote() << "JXModemManager: max EOT retries exceeded";
        endTransfer(Failed, QStringLiteral("Transfer failed: EOT not acknowledged"));
        return;
    default:
        qDebug().noquote() << "JXModemManager::onStateTimeout: timeout in terminal state, ignoring";
        return;
    }
}

// Tells the receiver to stop and reports no error, as the caller asked for the end.
void JXModemManager::cancelTransfer()
{
    qDebug().noquote() << "JXModemManager::cancelTransfer requested";
    if (isTerminal())
        return;
    ++m_timerSequence;
    sendCancelSequence();
    endTransfer(Cancelled, QString());
}

// Writes nothing to the channel, since the connection counts as lost, and reports that as an
// error.
void JXModemManager::forceAbortTransfer()
{
    qDebug().noquote() << "JXModemManager::forceAbortTransfer - IMMEDIATE abort requested";
    if (isTerminal())
        return;
    ++m_timerSequence;
    endTransfer(Cancelled, QStringLiteral("Transfer aborted - connection lost"));
}

}  // namespace rv::plotter
