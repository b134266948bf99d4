#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

#include "plottersim/ReplyScript.h"
#include "plottersim/SettingAnswer.h"

namespace rv::plottersim {

// One piece of a serial answer: wait delayMs (after the previous piece), then
// write the bytes. A reply of no steps is silence.
struct SerialStep
{
    QByteArray bytes;
    int delayMs = 0;
};
using SerialReply = QList<SerialStep>;

// A reply of whole lines, each ended by the simulator's line ending.
SerialReply lines(const QList<QByteArray> &lines, const QByteArray &lineEnding = "\n");
// The bytes cut at the given offsets, one piece every gapMs.
SerialReply split(const QByteArray &bytes, const QList<int> &offsets, int gapMs);
// The bytes after delayMs.
SerialReply late(int delayMs, const QByteArray &bytes);

// What the simulated controller's status frames say: the state text ("Idle",
// "Run", "Hold:0", ...), the card job ("|SD:<percent>,<file>") when a file
// runs, and the input pins ("|Pn:<letters>") when any is active.
struct SimStatus
{
    QByteArray state = "Idle";
    std::optional<QByteArray> sdPercent;
    QByteArray sdFile;
    QByteArray pins;

    QByteArray frame() const;
};

// The plotter's controller on end B of a PtyPair, at 115200 8N1. Reads lines
// ended by LF or CRLF (the soft-reset byte 0x18 and the three bytes 1B 5B 43
// count as lines of their own, as the controller acts on them at once) and answers each: a scripted reply
// when a rule matches the line (without its ending), else the built-in one:
//   "$I" -> a "[VER:" line naming the firmware (when set), then "ok"
//   "?"  -> the status frame (status())
//   "$Report/Interval=N" -> "ok", then the status frame every N ms (0 stops)
//   "$WiFi/Mode=v", "$Hostname=v", "$STA/SSID=v", "$STA/Password=v" -> the
//        setting is taken and "ok" (setSettingAnswer: "error:3" or silence)
//   0x18 -> nothing
//   1B 5B 43 (read as a line of its own) -> nothing
//   anything else -> "ok"
class SerialSim : public QObject
{
    Q_OBJECT

public:
    explicit SerialSim(QObject *parent = nullptr);

    bool open(const QString &device);
    void close();

    // "Tovera Firmware v2.11.5" by default; none leaves the name out of "[VER:".
    void setFirmwareName(std::optional<QString> name) { m_firmwareName = std::move(name); }
    // "\n" by default; "\r\n" for CRLF answers.
    void setLineEnding(const QByteArray &ending) { m_lineEnding = ending; }
    const QByteArray &lineEnding() const { return m_lineEnding; }

    ReplyScript<SerialReply> &script() { return m_script; }
    // Writes unsolicited bytes now.
    void send(const QByteArray &bytes);

    void setStatus(const SimStatus &status) { m_status = status; }
    const SimStatus &status() const { return m_status; }
    // The automatic report interval last asked for; 0 when off.
    int reportIntervalMs() const { return m_reportTimer.isActive() ? m_reportTimer.interval() : 0; }
    // A controller that restarts forgets the interval: no reports until asked again.
    void stopReports() { m_reportTimer.stop(); }

    // Every line received (with its ending), timed.
    const ReceivedLog &log() const { return m_log; }

    // Off: lines are still read and logged but never answered (a controller
    // whose input is dead, or a mute one when nothing is sent either).
    void setAnswering(bool answering) { m_answering = answering; }
    // Sees each line (without its ending) before the script; returning true
    // consumes it. One handler; an empty function removes it.
    void setLineHandler(std::function<bool(const QByteArray &)> handler)
    {
        m_lineHandler = std::move(handler);
    }
    // The controller's machine (runs, holds, homing, resets): sees each line
    // after the line handler and before the script; returning true consumes it.
    void setCommandHandler(std::function<bool(const QByteArray &)> handler)
    {
        m_commandHandler = std::move(handler);
    }
    // While set, every byte read goes to the sink unparsed (a file transfer);
    // an empty function gives the input back to the line reader.
    void setRawSink(std::function<void(const QByteArray &)> sink) { m_rawSink = std::move(sink); }
    // The Wi-Fi settings ("WiFi/Mode", "Hostname", "STA/SSID", "STA/Password"):
    // how a write is answered, and the values taken.
    void setSettingAnswer(const QByteArray &key, SettingAnswer answer) { m_settingAnswers[key] = answer; }
    QMap<QByteArray, QByteArray> settings() const { return m_settings; }
    // How many "$ESP444=Restart" lines arrived, whoever answered them.
    int restartRequests() const { return m_restartRequests; }

Q_SIGNALS:
    void lineReceived(QByteArray line);

private:
    void onReadyRead();
    bool takeStatusQuery();
    void answer(const QByteArray &line);
    void play(const SerialReply &reply);
    SerialReply builtInAnswer(const QByteArray &text);

    QSerialPort m_port;
    QTimer m_reportTimer;
    SimStatus m_status;
    QByteArray m_pending;
    std::optional<QString> m_firmwareName = QStringLiteral("Tovera Firmware v2.11.5");
    QByteArray m_lineEnding = "\n";
    ReplyScript<SerialReply> m_script;
    ReceivedLog m_log;
    bool m_answering = true;
    std::function<bool(const QByteArray &)> m_lineHandler;
    std::function<bool(const QByteArray &)> m_commandHandler;
    std::function<void(const QByteArray &)> m_rawSink;
    QMap<QByteArray, SettingAnswer> m_settingAnswers;
    QMap<QByteArray, QByteArray> m_settings;
    int m_restartRequests = 0;
};

}  // namespace rv::plottersim
