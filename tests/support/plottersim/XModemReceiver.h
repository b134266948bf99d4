#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include "plottersim/SerialSim.h"

namespace rv::plottersim {

// The controller's card receiver: on "$Xmodem/Receive=/sd/<path>" it takes
// the simulator's input, sends 'C', checks each STX block (number, its
// complement, CRC), answers ACK, NAK or CAN, ACKs EOT and keeps the file
// (padding included) under its card path. Faults make it misbehave as a
// controller can.
class XModemReceiver : public QObject
{
    Q_OBJECT

public:
    enum class Fault {
        None,
        Error160,  // "error:160": no card
        Error8,  // "error:8": busy
        NoStart,  // never sends 'C'
        NakTimes,  // NAKs the first nakCount arrivals of block faultBlock
        LostAck,  // stores block faultBlock but its first ACK is lost
        CancelAt,  // answers block faultBlock with CAN
        SilentAt,  // stops answering from block faultBlock on
    };

    explicit XModemReceiver(SerialSim &sim, QObject *parent = nullptr);
    ~XModemReceiver() override;

    void setFault(Fault fault, int faultBlock = 1, int nakCount = 1);
    // What answers the start command; "C" by default (e.g. "ok\nC", cut at odd
    // offsets with split()).
    void setStartReply(SerialReply reply) { m_startReply = std::move(reply); }

    // Files received completely, by card path ("/sd/..."), padding included.
    const QHash<QString, QByteArray> &files() const { return m_files; }
    bool busy() const { return m_active; }
    int blocksSeen() const { return m_blocksSeen; }
    // Every answer byte sent, in order.
    const QByteArray &answers() const { return m_answers; }
    // True once the sender's cancel bytes arrived.
    bool cancelSeen() const { return m_cancelSeen; }
    // Every byte read since the start command.
    const QByteArray &received() const { return m_received; }

Q_SIGNALS:
    void fileReceived(QString path);

private:
    bool onLine(const QByteArray &line);
    void onBytes(const QByteArray &bytes);
    void onFrame(const QByteArray &frame);
    void answer(char byte);
    void finish();

    SerialSim &m_sim;
    Fault m_fault = Fault::None;
    int m_faultBlock = 1;
    int m_nakCount = 1;
    SerialReply m_startReply;
    bool m_active = false;
    QString m_path;
    QByteArray m_input;
    QByteArray m_data;
    int m_expected = 1;  // sequence number of the next new block, not wrapped
    int m_blocksSeen = 0;
    int m_faultHits = 0;
    bool m_silent = false;
    bool m_cancelSeen = false;
    QByteArray m_answers;
    QByteArray m_received;
    QHash<QString, QByteArray> m_files;
};

// Hands the transfer to Debian's `rx` (lrzsz): the simulator consumes the
// start command and from then on bridges its line to rx's standard input and
// output (on a tty of its own rx flushes its last ACK away as it exits). The
// file lands in receivedDir() under its base name.
class LrzszReceiver : public QObject
{
    Q_OBJECT

public:
    explicit LrzszReceiver(SerialSim &sim, QObject *parent = nullptr);
    ~LrzszReceiver() override;

    QString receivedDir() const { return m_dir.path(); }
    bool finished() const { return m_finished; }
    int exitCode() const { return m_exitCode; }

private:
    bool onLine(const QByteArray &line);

    SerialSim &m_sim;
    QTemporaryDir m_dir;
    QProcess m_rx;
    bool m_finished = false;
    int m_exitCode = -1;
};

}  // namespace rv::plottersim
