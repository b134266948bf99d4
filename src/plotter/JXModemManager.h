#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

namespace rv::plotter {

class JUSBChannel;

// Sends one local file to the controller's card over the USB line with
// XModem-1K in CRC mode. The caller's command makes the controller receive;
// the sender waits for its 'C', sends 1024-byte blocks, ends with EOT and
// reports through its signals. Every transfer that does not complete ends
// with exactly one transferCancelled, after its error when it has one.
class JXModemManager : public QObject
{
    Q_OBJECT

public:
    enum State : qint32 {
        Idle = 0,
        AwaitC = 1,
        AwaitAck = 2,
        AwaitEotAck = 3,
        Complete = 4,
        Cancelled = 5,
        Failed = 6
    };
    Q_ENUM(State)

    static constexpr int kMaxRetries = 10;
    static constexpr int kBlockSize = 1024;
    static constexpr int kFrameSize = kBlockSize + 5;

    explicit JXModemManager(
        JUSBChannel *channel = nullptr, int startTimeoutMs = 30000, int replyTimeoutMs = 3000);
    ~JXModemManager() override;

    void setChannel(JUSBChannel *channel) { m_channel = channel; }
    State state() const { return m_state; }

    // The 1029-byte frame of one block: STX, number, its complement, the data
    // padded with 0x1A to 1024 bytes, CRC high and low byte.
    static QByteArray buildFrame(int blockNumber, const QByteArray &data);
    // CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
    static quint16 crc16(const QByteArray &data);

public Q_SLOTS:
    void forceAbortTransfer();
    void beginFileTransfer(const QString &command, const QString &filePath);
    void cancelTransfer();
    void handleReceivedData(const QByteArray &data);

Q_SIGNALS:
    void error(QString message);
    void transferComplete();
    void transferCancelled();
    void progressUpdated(int percentage);
    void retryAttempt(int blockNumber, int attempt, int maxRetries);

private Q_SLOTS:
    void onStateTimeout();

private:
    bool isTerminal() const;
    void handleStartReply();
    void handleBlockReply();
    void handleEotReply();
    // Consumes the buffer up to and including the first ACK, NAK or CAN and
    // stores that byte; false when none has arrived.
    bool takeReplyByte(char *reply);
    void sendBlock();
    void resendBlock();
    void sendEot();
    void sendCancelSequence();
    void onAck();
    void onNak();
    void onReceiverAbort(const char *context);
    void failMaxRetries();
    // Ends a block that can't get through: Failed, the cancel sequence, error.
    void failBlock(const QString &message);
    void endTransfer(State state, const QString &message);
    void armTimeout(int ms);

    int m_startTimeoutMs;
    int m_replyTimeoutMs;
    JUSBChannel *m_channel;
    QFile m_file;
    qint64 m_fileSize = 0;
    qint64 m_bytesAcked = 0;
    qint64 m_blockCount = 0;
    QByteArray m_receiveBuffer;
    State m_state = Idle;
    qint32 m_blockNumber = 1;
    quint64 m_timerSequence = 0;
    qint32 m_retryCount = 0;
    qint32 m_unansweredTimeouts = 0;
    qint64 m_blockOffset = 0;
};

}  // namespace rv::plotter
