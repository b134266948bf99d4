/*
 * Plays a controller on a serial port: it cuts the incoming bytes into lines and special
 * sequences, then answers each one. onReadyRead() collects bytes in m_pending and hands each
 * complete item to answer(), which logs it and offers it in turn to the line handler, the command
 * handler, the script and the built-in answers. The chosen reply is a list of timed steps that
 * play() writes out. A raw sink, while set, takes the input before any of this parsing. Delayed
 * steps and periodic reports run on timers, so the event loop must be running.
 */
#include "plottersim/SerialSim.h"

#include <QTimer>

#include <utility>

namespace rv::plottersim {

namespace {
constexpr char kSoftReset = 0x18;
// The terminal key sequence a host sends to wake the controller's line input;
// it carries no line ending.
const QByteArray kWakeSequence = QByteArrayLiteral("\x1b\x5b\x43");
constexpr int kLoneQueryWaitMs = 20;
}  // namespace

SerialReply lines(const QList<QByteArray> &lines, const QByteArray &lineEnding)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + lineEnding;
    return {SerialStep {bytes, 0}};
}

SerialReply split(const QByteArray &bytes, const QList<int> &offsets, int gapMs)
{
    SerialReply reply;
    int from = 0;
    // Offsets count from the start of bytes and must ascend. With "abcdef", offsets {2, 4} and a
    // gap of 10, the steps are "ab" after 0, "cd" after 10 and "ef" after 10, so play() writes
    // them at 0, 10 and 20 ms.
    for (int offset : offsets) {
        reply.append(SerialStep {bytes.mid(from, offset - from), reply.isEmpty() ? 0 : gapMs});
        from = offset;
    }
    reply.append(SerialStep {bytes.mid(from), reply.isEmpty() ? 0 : gapMs});
    return reply;
}

SerialReply late(int delayMs, const QByteArray &bytes)
{
    return {SerialStep {bytes, delayMs}};
}

QByteArray SimStatus::frame() const
{
    QByteArray frame = "<" + state + "|MPos:0.000,0.000,0.000|FS:0,0";
    if (sdPercent)
        frame += "|SD:" + *sdPercent + "," + sdFile;
    if (!pins.isEmpty())
        frame += "|Pn:" + pins;
    return frame + ">";
}

SerialSim::SerialSim(QObject *parent)
    : QObject(parent)
{
    connect(&m_reportTimer, &QTimer::timeout, this, [this] { send(m_status.frame() + m_lineEnding); });
    connect(&m_port, &QSerialPort::readyRead, this, &SerialSim::onReadyRead);
}

bool SerialSim::open(const QString &device)
{
    m_port.setPortName(device);
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    return m_port.open(QIODevice::ReadWrite);
}

void SerialSim::close()
{
    m_reportTimer.stop();
    m_port.close();
}

void SerialSim::send(const QByteArray &bytes)
{
    m_port.write(bytes);
    m_port.flush();
}

void SerialSim::onReadyRead()
{
    m_pending += m_port.readAll();
    for (;;) {
        // Looked at again on every pass, because a handler run by answer() may set the sink while
        // input is still buffered; the rest of the buffer then goes to the sink and not to the
        // line reader.
        if (m_rawSink) {
            const QByteArray raw = std::exchange(m_pending, {});
            if (!raw.isEmpty())
                m_rawSink(raw);
            return;
        }
        if (takeStatusQuery())
            continue;
        if (m_pending.startsWith(kWakeSequence)) {
            m_pending.remove(0, kWakeSequence.size());
            answer(kWakeSequence);
            continue;
        }
        const qsizetype reset = m_pending.indexOf(kSoftReset);
        const qsizetype newline = m_pending.indexOf('\n');
        // A reset that comes before the next newline is answered first and taken out of the middle
        // of the text. From "G1", 0x18, "X\n" the reset is answered, then "G1X\n" as one line.
        if (reset >= 0 && (newline < 0 || reset < newline)) {
            m_pending.remove(reset, 1);
            answer(QByteArray(1, kSoftReset));
            continue;
        }
        if (newline < 0)
            return;
        const QByteArray line = m_pending.left(newline + 1);
        m_pending.remove(0, newline + 1);
        answer(line);
    }
}

bool SerialSim::takeStatusQuery()
{
    // The controller answers a lone "?" at once, without a line ending; "?"
    // followed by one is an ordinary line. A "?" that ends the input so far
    // waits briefly for what follows.
    if (!m_pending.startsWith('?'))
        return false;
    if (m_pending.size() == 1) {
        // The buffer is checked again when the timer fires: if more bytes came in the meantime,
        // onReadyRead() has already dealt with the "?", and answering here would be wrong.
        QTimer::singleShot(kLoneQueryWaitMs, this, [this] {
            if (m_pending == "?" && !m_rawSink) {
                m_pending.clear();
                answer("?");
            }
        });
        // The "?" stays in m_pending, and the caller, finding no newline, returns to wait.
        return false;
    }
    const char next = m_pending.at(1);
    if (next == '\n' || next == '\r')
        return false;
    m_pending.remove(0, 1);
    answer("?");
    return true;
}

void SerialSim::answer(const QByteArray &line)
{
    // The log and the signal get the line with its ending; the handlers and the script get it
    // without. The line handler comes before the m_answering check, so it still sees lines while
    // the simulator is mute.
    m_log.add(line);
    Q_EMIT lineReceived(line);
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    if (text == "$ESP444=Restart")
        ++m_restartRequests;
    if (m_lineHandler && m_lineHandler(text))
        return;
    if (!m_answering)
        return;
    if (m_commandHandler && m_commandHandler(text))
        return;
    // A scripted reply with no steps still counts as a match and keeps the simulator silent; the
    // built-in answer is used when no rule matched at all.
    const std::optional<SerialReply> scripted = m_script.take(QString::fromUtf8(text));
    play(scripted ? *scripted : builtInAnswer(text));
}

SerialReply SerialSim::builtInAnswer(const QByteArray &text)
{
    if (text == QByteArray(1, kSoftReset) || text == kWakeSequence)
        return {};
    if (text == "$I") {
        const QByteArray name = m_firmwareName ? " " + m_firmwareName->toUtf8() : QByteArray();
        return lines({"[VER:3.7" + name + ":]", "ok"}, m_lineEnding);
    }
    if (text == "?")
        return lines({m_status.frame()}, m_lineEnding);
    static const QByteArray kReportInterval = "$Report/Interval=";
    if (text.startsWith(kReportInterval)) {
        bool ok = false;
        const int interval = text.mid(kReportInterval.size()).toInt(&ok);
        // A refused interval leaves the running report timer as it was. "$Report/Interval=200"
        // restarts it at 200 ms, and 0 just stops it.
        if (!ok || interval < 0)
            return lines({"error:3"}, m_lineEnding);
        m_reportTimer.stop();
        if (interval > 0)
            m_reportTimer.start(interval);
        return lines({"ok"}, m_lineEnding);
    }
    for (const QByteArray key : {"WiFi/Mode", "Hostname", "STA/SSID", "STA/Password"}) {
        const QByteArray prefix = "$" + key + "=";
        if (!text.startsWith(prefix))
            continue;
        // A key with no answer set counts as Ok. The value is stored in that case alone, so a
        // refused or unanswered write leaves settings() unchanged.
        switch (m_settingAnswers.value(key, SettingAnswer::Ok)) {
        case SettingAnswer::Silent:
            return {};
        case SettingAnswer::Error:
            return lines({"error:3"}, m_lineEnding);
        case SettingAnswer::Ok:
            m_settings[key] = text.mid(prefix.size());
            return lines({"ok"}, m_lineEnding);
        }
    }
    return lines({"ok"}, m_lineEnding);
}

void SerialSim::play(const SerialReply &reply)
{
    // Delays add up from step to step, since each one is relative to the piece before it. Steps at
    // a total of 0 are written before this returns.
    int at = 0;
    for (const SerialStep &step : reply) {
        at += step.delayMs;
        if (at == 0) {
            send(step.bytes);
            continue;
        }
        QTimer::singleShot(at, this, [this, bytes = step.bytes] { send(bytes); });
    }
}

}  // namespace rv::plottersim
