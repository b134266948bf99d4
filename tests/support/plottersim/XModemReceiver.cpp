/*
 * Receives XMODEM files with 1024-byte blocks from a simulated serial line, once with a protocol
 * engine of its own that can misbehave on request and once by bridging to the external rx program.
 * Both classes wait for the start command in onLine() and then install a raw sink on the
 * simulator. In XModemReceiver the sink feeds onBytes(), which cuts the stream into frames for
 * onFrame() and ends in finish() at EOT. Both hold the simulator by reference and remove their
 * callbacks on destruction, so it has to outlive them.
 */
#include "plottersim/XModemReceiver.h"

#include <QFileInfo>

namespace rv::plottersim {

namespace {
constexpr char kStx = 0x02;
constexpr char kEot = 0x04;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kCan = 0x18;
// STX, block number, its complement, 1024 data bytes and two CRC bytes: 1 + 1 + 1 + 1024 + 2.
constexpr int kFrameSize = 1029;
const QByteArray kReceivePrefix = "$Xmodem/Receive=";

// CRC-16 as XMODEM uses it: start value 0, highest bit first. For the single byte 0x01 the
// register starts at 0x0100, seven shifts make it 0x8000, and the eighth shifts that bit out and
// leaves 0x1021.
quint16 crc16(QByteArrayView data)
{
    quint16 crc = 0;
    for (char byte : data) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}
}  // namespace

XModemReceiver::XModemReceiver(SerialSim &sim, QObject *parent)
    : QObject(parent)
    , m_sim(sim)
    , m_startReply({SerialStep {"C", 0}})
{
    m_sim.setLineHandler([this](const QByteArray &line) { return onLine(line); });
}

XModemReceiver::~XModemReceiver()
{
    m_sim.setLineHandler({});
    m_sim.setRawSink({});
}

// Blocks count from 1 and do not wrap, so block 257 can be chosen although its number on the line
// is 1. The hit counter is reset by the next start command, not here.
void XModemReceiver::setFault(Fault fault, int faultBlock, int nakCount)
{
    m_fault = fault;
    m_faultBlock = faultBlock;
    m_nakCount = nakCount;
}

bool XModemReceiver::onLine(const QByteArray &line)
{
    if (!line.startsWith(kReceivePrefix))
        return false;
    // Refused before any state is touched, so the results of an earlier transfer stay readable.
    if (m_fault == Fault::Error160 || m_fault == Fault::Error8) {
        const QByteArray reply = m_fault == Fault::Error160 ? "error:160" : "error:8";
        m_sim.send(reply + m_sim.lineEnding());
        return true;
    }
    m_path = QString::fromUtf8(line.mid(kReceivePrefix.size()));
    // A restart comes in through onBytes() with the sink already in place, so it is kept.
    if (!m_active)
        m_sim.setRawSink([this](const QByteArray &bytes) { onBytes(bytes); });
    m_active = true;
    m_input.clear();
    m_data.clear();
    m_expected = 1;
    m_blocksSeen = 0;
    m_faultHits = 0;
    m_silent = false;
    m_cancelSeen = false;
    m_answers.clear();
    m_received.clear();
    if (m_fault != Fault::NoStart) {
        int at = 0;
        for (const SerialStep &step : m_startReply) {
            // Delays add up: steps of 0, 20 and 30 ms are sent at 0, 20 and 50 ms. Having this
            // object as context cancels pending steps when it is destroyed.
            at += step.delayMs;
            QTimer::singleShot(at, this, [this, bytes = step.bytes] { m_sim.send(bytes); });
        }
    }
    return true;
}

void XModemReceiver::onBytes(const QByteArray &bytes)
{
    m_received += bytes;
    m_input += bytes;
    while (m_active && !m_input.isEmpty()) {
        const char first = m_input.at(0);
        if (first == kStx) {
            // Waits for the whole frame, since data bytes may equal EOT, CAN or '$' and only a
            // byte at a frame boundary is a control byte.
            if (m_input.size() < kFrameSize)
                return;
            const QByteArray frame = m_input.left(kFrameSize);
            m_input.remove(0, kFrameSize);
            onFrame(frame);
        } else if (first == kEot) {
            m_input.remove(0, 1);
            if (!m_silent) {
                answer(kAck);
                finish();
            }
        } else if (first == kCan) {
            // The sender gave up: record the rest of its cancel bytes, then
            // read lines again.
            m_cancelSeen = true;
            m_input.clear();
            QTimer::singleShot(50, this, [this] {
                m_active = false;
                m_sim.setRawSink({});
            });
        } else if (first == '$') {
            // A new start command while a transfer hangs (the sender gave up
            // on a silent receiver) starts afresh.
            const qsizetype end = m_input.indexOf('\n');
            // The command arrives as raw bytes here, so an incomplete line stays in m_input until
            // its newline comes.
            if (end < 0)
                return;
            const QByteArray line = m_input.left(end).trimmed();
            m_input.remove(0, end + 1);
            if (line.startsWith(kReceivePrefix))
                onLine(line);
        } else {
            m_input.remove(0, 1);  // line noise between frames
        }
    }
}

void XModemReceiver::onFrame(const QByteArray &frame)
{
    // Counts arrivals, so repeated and damaged blocks are included.
    ++m_blocksSeen;
    const quint8 number = quint8(frame.at(1));
    const QByteArrayView data(frame.constData() + 3, 1024);
    const quint16 crc = quint16((quint8(frame.at(1027)) << 8) | quint8(frame.at(1028)));
    const bool intact = quint8(frame.at(2)) == quint8(255 - number) && crc == crc16(data);
    // Undoes the 8-bit wrap: when 257 is expected, number 1 means block 257, and another number is
    // taken as the previous block, 256.
    const int sequence = number == quint8(m_expected & 0xFF) ? m_expected : m_expected - 1;
    // Once silent, later blocks must enter the switch too, or they would be answered again.
    if (sequence == m_faultBlock || m_silent) {
        switch (m_fault) {
        case Fault::NakTimes:
            // Rejects the block whatever its content; with a count of 2 the third arrival passes
            // on to the normal checks.
            if (m_faultHits < m_nakCount) {
                ++m_faultHits;
                answer(kNak);
                return;
            }
            break;
        case Fault::CancelAt:
            answer(kCan);
            answer(kCan);
            answer(kCan);
            m_active = false;
            m_sim.setRawSink({});
            return;
        case Fault::SilentAt:
            m_silent = true;
            return;
        default:
            break;
        }
    }
    // Checked before the number is used, so a damaged number is not mistaken for a repeat or a
    // gap.
    if (!intact) {
        answer(kNak);
        return;
    }
    // At the start the previous number would be 0, a block that never existed; the second
    // condition sends that case to the cancel below. When 257 is expected, 0 is a true repeat of
    // block 256.
    if (number == quint8((m_expected - 1) & 0xFF) && m_expected > 1) {
        answer(kAck);  // a repeat of a block already stored: its ACK was lost
        return;
    }
    if (number != quint8(m_expected & 0xFF)) {
        answer(kCan);
        answer(kCan);
        m_active = false;
        m_sim.setRawSink({});
        return;
    }
    m_data += data.toByteArray();
    ++m_expected;
    // The block is stored and counted already, so when the sender repeats it, the repeat branch
    // above sends the ACK without storing it twice.
    if (m_fault == Fault::LostAck && sequence == m_faultBlock && m_faultHits++ == 0)
        return;
    answer(kAck);
}

void XModemReceiver::answer(char byte)
{
    m_answers.append(byte);
    m_sim.send(QByteArray(1, byte));
}

void XModemReceiver::finish()
{
    m_active = false;
    m_sim.setRawSink({});
    // Stored before the signal, so a connected slot finds the file in files(). A second transfer
    // to the same path replaces the first.
    m_files.insert(m_path, m_data);
    Q_EMIT fileReceived(m_path);
}

LrzszReceiver::LrzszReceiver(SerialSim &sim, QObject *parent)
    : QObject(parent)
    , m_sim(sim)
{
    m_sim.setLineHandler([this](const QByteArray &line) { return onLine(line); });
    connect(&m_rx, &QProcess::readyReadStandardOutput, this,
        [this] { m_sim.send(m_rx.readAllStandardOutput()); });
    // QProcess does not emit this when rx cannot be started, so finished() stays false then.
    connect(&m_rx, &QProcess::finished, this, [this](int exitCode) {
        m_exitCode = exitCode;
        m_finished = true;
        m_sim.setRawSink({});
    });
}

LrzszReceiver::~LrzszReceiver()
{
    m_sim.setLineHandler({});
    m_sim.setRawSink({});
    // Ends rx and waits up to three seconds, so that it is normally gone before the temporary
    // folder is removed with the members.
    if (m_rx.state() != QProcess::NotRunning) {
        m_rx.kill();
        m_rx.waitForFinished(3000);
    }
}

bool LrzszReceiver::onLine(const QByteArray &line)
{
    if (!line.startsWith(kReceivePrefix))
        return false;
    // Only the base name is passed on: "/sd/dir/a.gcode" becomes a.gcode in the temporary folder.
    const QString name = QFileInfo(QString::fromUtf8(line.mid(kReceivePrefix.size()))).fileName();
    m_sim.setRawSink([this](const QByteArray &bytes) { m_rx.write(bytes); });
    m_rx.setWorkingDirectory(m_dir.path());
    // Keeps rx's error text out of the standard output, which goes to the sender as protocol
    // bytes.
    m_rx.setProcessChannelMode(QProcess::SeparateChannels);
    m_rx.setStandardErrorFile(QProcess::nullDevice());
    m_rx.start(
        QStringLiteral("rx"), {QStringLiteral("-c"), QStringLiteral("-b"), QStringLiteral("-q"), name});
    return true;
}

}  // namespace rv::plottersim
