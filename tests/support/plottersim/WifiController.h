#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QTimer>

#include "plottersim/HttpSim.h"
#include "plottersim/SettingAnswer.h"
#include "plottersim/SimCard.h"
#include "plottersim/WebSocketSim.h"

namespace rv::plottersim {

// The controller as the Wi-Fi link meets it: its web server on port 80 and
// its status WebSocket on port 81 of one address (127.0.0.N, as root). HTTP:
// "[ESP800]" gives the firmware line and "ok", "[ESP112]" the host name,
// "[ESP903]" the homed flag, GET "/files" and "/sdmenu" the card; the rest as
// HttpSim answers. WebSocket: "?" is answered with the status frame and
// "$Report/Interval=N" starts a frame every N ms (0 stops). Scripts of both
// simulators added later win over these answers.
class WifiController : public QObject
{
    Q_OBJECT

public:
    explicit WifiController(QObject *parent = nullptr);

    // Both servers on their ports of that address.
    bool listen(const QHostAddress &address, quint16 httpPort = 80, quint16 wsPort = 81);

    HttpSim &http() { return m_http; }
    WebSocketSim &ws() { return m_ws; }
    SimCard &card() { return m_card; }
    // Serves the card as it is now on "/sdmenu" and "/upload?path=/".
    void cardChanged();

    void setFirmwareVersion(const QByteArray &version);  // "v2.11.5" by default
    void setHostname(const QByteArray &hostname);
    void setHomed(bool homed);
    // The state text of the status frames ("Idle", "Run", …).
    void setState(const QByteArray &state) { m_state = state; }
    // The card file the status frames report running ("|SD:50.0,/sd/<file>");
    // empty for none. The soft reset (0x18) clears it and the state turns Idle.
    void setRunningFile(const QByteArray &file) { m_runningFile = file; }
    QByteArray statusFrame() const;
    // Stops the pushed reports and the answers to "?" (the link goes quiet).
    void setSilent(bool silent);
    int reportIntervalMs() const { return m_reportIntervalMs; }

    // Every "/command" text received, decoded, in order.
    QStringList commandTexts() const;

    // The controller's settings by its own names ("WiFi/Mode", "Hostname",
    // "Sta/SSID", "Sta/Password", "Config/Filename"). "[ESP401]P=<name> T=S
    // V=<v>" and "[ESP112]<v>" write one and answer "ok\n" (setSettingAnswer:
    // "Error: …" or silence); "[ESP400]" gives them as {"EEPROM":[{"P","V"}…]}
    // (the password masked); "[ESP420]" gives the Wi-Fi status as labelled
    // lines ended by CRLF; "[ESP444]RESTART" is counted and answered "ok".
    void setSettingAnswer(const QString &name, SettingAnswer answer) { m_settingAnswers[name] = answer; }
    QMap<QString, QString> settings() const { return m_settings; }
    int restartRequests() const { return m_restartRequests; }
    void setDropsUploads(bool drops) { m_dropsUploads = drops; }

    // One part of a multipart POST as it arrived.
    struct FormPart
    {
        QByteArray disposition;  // the Content-Disposition value
        QList<QByteArray> headerNames;  // lower case
        QByteArray body;
    };
    // Splits a multipart/form-data body by the boundary of its Content-Type.
    static QList<FormPart> formParts(const HttpRequest &request);
    // POST "/upload": the file part lands on the card and the answer is
    // {"status":"Ok"} (script rules answer otherwise and store nothing).
    // setDropsUploads(true): the POST is answered the same but nothing is stored.
    // "[ESP223]/sd/<p>" gives "[SIZE:/sd/<p>|BYTES:n]" and "ok",
    // "[ESP222]/sd/<p>" "[CHECKSUM:/sd/<p>|SHA256:hex]" and "ok" (a path not
    // on the card "error:2"); the card delete form removes the file.

private:
    void onWebSocketText(const QString &frame);
    std::optional<HttpReply> answer(const HttpRequest &request);
    std::optional<HttpReply> answerSettingCommand(const QString &command);
    HttpReply writeSetting(const QString &name, const QString &value);

    HttpSim m_http;
    WebSocketSim m_ws;
    SimCard m_card;
    QTimer m_reportTimer;
    QByteArray m_state = "Idle";
    QByteArray m_runningFile;
    bool m_silent = false;
    int m_reportIntervalMs = 0;
    QHostAddress m_address;
    QMap<QString, QString> m_settings;
    QMap<QString, SettingAnswer> m_settingAnswers;
    int m_restartRequests = 0;
    bool m_dropsUploads = false;
};

}  // namespace rv::plottersim
