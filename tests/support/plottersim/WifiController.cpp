/*
 * Plays a Wi-Fi plotter controller for tests, built from an HTTP server, a WebSocket server and a
 * simulated card. The constructor and the setters put fixed replies into the HTTP script, while
 * requests that depend on changing state go through answer(), which hands settings on to
 * answerSettingCommand() and writeSetting(). Uploads and deletes change the card and then call
 * cardChanged(), so the served listing follows. Both servers share the state text and the running
 * file: a soft reset over HTTP shows in the next status frame on the WebSocket.
 */
#include "plottersim/WifiController.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace rv::plottersim {

WifiController::WifiController(QObject *parent)
    : QObject(parent)
{
    setFirmwareVersion("v2.11.5");
    setHomed(true);
    setHostname("canvero-1824");
    m_settings = {{QStringLiteral("WiFi/Mode"), QStringLiteral("AP")},
        {QStringLiteral("Hostname"), QStringLiteral("canvero-1824")}, {QStringLiteral("Sta/SSID"), QString()},
        {QStringLiteral("Sta/Password"), QString()},
        {QStringLiteral("Config/Filename"), QStringLiteral("config.yaml")}};
    m_http.script().when(QStringLiteral("^GET /files"), HttpReply {.body = R"({"files":[],"path":"/"})"});
    cardChanged();
    m_http.setHandler([this](const HttpRequest &request) { return answer(request); });
    connect(&m_ws, &WebSocketSim::textReceived, this, &WifiController::onWebSocketText);
    // The silent flag is checked at each tick while the timer keeps running, so reports resume at
    // the same interval after setSilent(false).
    connect(&m_reportTimer, &QTimer::timeout, this, [this] {
        if (!m_silent)
            m_ws.sendText(QString::fromLatin1(statusFrame()));
    });
}

bool WifiController::listen(const QHostAddress &address, quint16 httpPort, quint16 wsPort)
{
    // Kept because the "[ESP420]" status reports it as the controller's IP.
    m_address = address;
    return m_http.listen(address, httpPort) && m_ws.listen(address, wsPort);
}

// Code that changes the card through card() has to call this afterwards; the upload and delete
// branches of answer() do so themselves.
void WifiController::cardChanged()
{
    serveCard(m_http, m_card);
}

void WifiController::setFirmwareVersion(const QByteArray &version)
{
    m_http.script().when(QStringLiteral("^GET /command\\?commandText=\\[ESP800\\]"),
        HttpReply {.body = "FW version: Rivvel Tovera Firmware " + version
                + "#FW target:x#hostname:canvero-1824 (STA mode)\nok"});
}

// The pattern wants the text to end right after "]", so a write does not match and is left to
// answer(), which stores the name in m_settings.
void WifiController::setHostname(const QByteArray &hostname)
{
    // Only the bare query: "[ESP112]<name>" writes the host name.
    m_http.script().when(QStringLiteral("^GET /command\\?commandText=\\[ESP112\\](&|$)"),
        HttpReply {.body = "Hostname: " + hostname + "\nok"});
}

void WifiController::setHomed(bool homed)
{
    m_http.script().when(QStringLiteral("^GET /command\\?commandText=\\[ESP903\\]"),
        HttpReply {.body = homed ? QByteArray("1\nok") : QByteArray("0\nok")});
}

// State "Run" with running file "a.gcode" gives
// "<Run|MPos:0.000,0.000,0.000|FS:0,0|SD:50.0,/sd/a.gcode>"; without a file the SD field is left
// out. The numbers are constants.
QByteArray WifiController::statusFrame() const
{
    const QByteArray job = m_runningFile.isEmpty() ? QByteArray() : "|SD:50.0,/sd/" + m_runningFile;
    return "<" + m_state + "|MPos:0.000,0.000,0.000|FS:0,0" + job + ">";
}

void WifiController::setSilent(bool silent)
{
    m_silent = silent;
}

QStringList WifiController::commandTexts() const
{
    QStringList texts;
    for (const HttpRequest &request : m_http.requests()) {
        const QUrl url(QString::fromLatin1(request.target));
        // Decoded as in answer(), so "%5BESP420%5D" is listed as "[ESP420]". A "/command" request
        // without a commandText adds an empty string.
        if (url.path() == QLatin1String("/command"))
            texts.append(QUrlQuery(url).queryItemValue(QStringLiteral("commandText"), QUrl::FullyDecoded));
    }
    return texts;
}

QList<WifiController::FormPart> WifiController::formParts(const HttpRequest &request)
{
    const QByteArray type = request.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    // Takes the rest of the header, so the boundary has to be its last parameter. Quotes around it
    // are not part of the delimiter and are cut off next.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        // The closing delimiter is followed by "--" and ends the list.
        if (request.body.mid(from, 2) == "--")
            break;
        // The CRLF before a delimiter belongs to the delimiter, so searching for both together
        // keeps it out of the part's body. A part with no delimiter after it is dropped.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, from);
        if (next < 0)
            break;
        // With delimiter "--b" and body "--b\r\nH: v\r\n\r\nDATA\r\n--b--", from is 3 and next is
        // 17, so the chunk is the 12 bytes "H: v\r\n\r\nDATA". The head ends at 4 and the part's
        // body starts at 8.
        const QByteArray chunk = request.body.mid(from + 2, next - from - 2);
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray &line : chunk.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            part.headerNames.append(name);
            if (name == "content-disposition")
                part.disposition = line.mid(colon + 1).trimmed();
        }
        part.body = chunk.mid(headEnd + 4);
        parts.append(part);
        // Steps over the CRLF only, so from points at the delimiter again, as the loop's start
        // expects.
        from = next + 2;
    }
    return parts;
}

std::optional<HttpReply> WifiController::answer(const HttpRequest &request)
{
    const QUrl url(QString::fromLatin1(request.target));
    const QUrlQuery query(url);
    if (request.method == "POST" && url.path() == QLatin1String("/upload")) {
        for (const FormPart &part : formParts(request)) {
            // Form fields without a file name are skipped. The name runs to the end of the
            // disposition less its closing quote, so filename has to be the last parameter:
            // filename="a.gcode" gives a.gcode.
            const qsizetype at = part.disposition.indexOf("filename=\"");
            if (at < 0 || m_dropsUploads)
                continue;
            const QByteArray name = part.disposition.mid(at + 10).chopped(1);
            m_card.storeFile(QString::fromUtf8(name), part.body);
        }
        cardChanged();
        return HttpReply {.body = R"({"status":"Ok"})"};
    }
    // Full decoding turns "%18" into the single character compared below. Without a commandText
    // this is empty and matches no command.
    const QString command = query.queryItemValue(QStringLiteral("commandText"), QUrl::FullyDecoded);
    if (url.path() == QLatin1String("/command") && command == QString(QChar(0x18))) {
        // The soft reset stops the card job.
        m_runningFile.clear();
        m_state = "Idle";
        return HttpReply {.body = "ok\n"};
    }
    if (url.path() == QLatin1String("/command")) {
        if (std::optional<HttpReply> reply = answerSettingCommand(command))
            return reply;
    }
    if (url.path() == QLatin1String("/command") && command.startsWith(QLatin1String("[ESP223]/sd/"))) {
        // The prefix "[ESP223]/sd/" is 12 characters long, so the card is asked for the path
        // without "/sd/" and the reply puts it back. For a five-byte a.gcode the reply is
        // "[SIZE:/sd/a.gcode|BYTES:5]".
        const QString path = command.mid(12);
        if (!m_card.contains(path))
            return HttpReply {.body = "error:2\n"};
        return HttpReply {.body = "[SIZE:/sd/" + path.toUtf8()
                + "|BYTES:" + QByteArray::number(m_card.fileData(path).size()) + "]\nok\n"};
    }
    if (url.path() == QLatin1String("/command") && command.startsWith(QLatin1String("[ESP222]/sd/"))) {
        const QString path = command.mid(12);
        if (!m_card.contains(path))
            return HttpReply {.body = "error:2\n"};
        // Hashes the bytes as the card holds them, so a sender can compare the result with the
        // hash of what it sent.
        const QByteArray hash = QCryptographicHash::hash(m_card.fileData(path), QCryptographicHash::Sha256);
        return HttpReply {.body = "[CHECKSUM:/sd/" + path.toUtf8() + "|SHA256:" + hash.toHex() + "]\nok\n"};
    }
    // A POST to "/upload" has already returned above, so deletion is reached by other methods
    // only.
    if (url.path() == QLatin1String("/upload")
        && query.queryItemValue(QStringLiteral("action")) == QLatin1String("delete")) {
        const QString name = query.queryItemValue(QStringLiteral("filename"), QUrl::FullyDecoded);
        if (!m_card.contains(name))
            return HttpReply {.body = R"({"status":"Cannot delete )" + name.toUtf8() + R"("})"};
        m_card.remove(name);
        cardChanged();
        return HttpReply {.body = R"({"status":")" + name.toUtf8() + R"( deleted"})"};
    }
    // No value means that this handler has no answer of its own for the request.
    return std::nullopt;
}

std::optional<HttpReply> WifiController::answerSettingCommand(const QString &command)
{
    // The name match is lazy and stops at the first " T=S V=", while the value takes everything
    // after it, spaces and line breaks included: "[ESP401]P=Sta/SSID T=S V=My Net" sets "Sta/SSID"
    // to "My Net". An empty value is accepted.
    static const QRegularExpression write(
        QStringLiteral("^\\[ESP401\\]P=(.*?) T=S V=(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = write.match(command); match.hasMatch())
        return writeSetting(match.captured(1), match.captured(2));
    static const QString hostname = QStringLiteral("[ESP112]");
    if (command.startsWith(hostname) && command.size() > hostname.size())
        return writeSetting(QStringLiteral("Hostname"), command.mid(hostname.size()));
    if (command == QLatin1String("[ESP400]")) {
        QJsonArray entries;
        // QMap iterates in key order, so the entries come out sorted by name. A password is masked
        // even when it is empty, so the reply does not tell whether one is set.
        for (auto it = m_settings.cbegin(); it != m_settings.cend(); ++it) {
            const bool secret = it.key().endsWith(QLatin1String("Password"));
            entries.append(QJsonObject {{QStringLiteral("F"), QStringLiteral("network")},
                {QStringLiteral("P"), it.key()}, {QStringLiteral("T"), QStringLiteral("S")},
                {QStringLiteral("V"), secret ? QStringLiteral("********") : it.value()}});
        }
        return HttpReply {.body = QJsonDocument(QJsonObject {{QStringLiteral("EEPROM"), entries}}).toJson()};
    }
    if (command == QLatin1String("[ESP420]")) {
        // The four values go into one arg() call, which replaces all the markers in a single pass;
        // with chained calls, an SSID containing "%3" would itself be filled in.
        const QString status = QStringLiteral("Current WiFi Mode: %1\r\nConnected to: %2\r\nSignal: 80%\r\n"
                                              "IP: %3\r\nHostname: %4\r\nok\r\n")
                                   .arg(m_settings.value(QStringLiteral("WiFi/Mode")),
                                       m_settings.value(QStringLiteral("Sta/SSID")), m_address.toString(),
                                       m_settings.value(QStringLiteral("Hostname")));
        return HttpReply {.body = status.toUtf8()};
    }
    if (command.startsWith(QLatin1String("[ESP444]"))) {
        ++m_restartRequests;
        return HttpReply {.body = "ok\n"};
    }
    return std::nullopt;
}

// Names without a chosen answer default to Ok, and an unknown name simply becomes a new setting.
// Silent and Error return before the assignment, so the old value stays readable.
HttpReply WifiController::writeSetting(const QString &name, const QString &value)
{
    switch (m_settingAnswers.value(name, SettingAnswer::Ok)) {
    case SettingAnswer::Silent:
        return HttpReply {.mode = HttpReply::Mode::Stall};
    case SettingAnswer::Error:
        return HttpReply {.body = "Error: Invalid parameter\n"};
    case SettingAnswer::Ok:
        break;
    }
    m_settings[name] = value;
    return HttpReply {.body = "ok\n"};
}

void WifiController::onWebSocketText(const QString &frame)
{
    // A silent controller still takes its settings; it only stops talking.
    const QString line = frame.trimmed();
    if (line == QLatin1String("?")) {
        if (!m_silent)
            m_ws.sendText(QString::fromLatin1(statusFrame()));
        return;
    }
    static const QString interval = QStringLiteral("$Report/Interval=");
    if (line.startsWith(interval)) {
        // Text that is not a number converts to 0 and so stops the reports, as a negative value
        // does. Starting a running timer again replaces its interval.
        m_reportIntervalMs = line.mid(interval.size()).toInt();
        if (m_reportIntervalMs > 0)
            m_reportTimer.start(m_reportIntervalMs);
        else
            m_reportTimer.stop();
    }
}

}  // namespace rv::plottersim
