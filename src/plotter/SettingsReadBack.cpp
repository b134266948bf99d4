/*
 * Sends three kinds of controller command through the shared HTTP queue and turns each answer into
 * a signal. The two reads share a pattern: build the command, parse the body on success, and emit
 * an empty reply on failure. The write judges the body text instead and reports updated or error.
 * Without a controller address nothing is queued; the reads then answer at once, while the write
 * stays silent.
 */
#include "plotter/SettingsReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

#include "plotter/ConnectionState.h"
#include "plotter/ControllerUrl.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/IWebSocketChannel.h"
#include "plotter/LinkSettings.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"

namespace rv::plotter {

namespace {

constexpr int kReadBackTimeoutMs = 5000;

// The controller's "[ESP420]" labels and the keys callers read them by.
constexpr std::pair<const char *, const char *> kWifiStatusLabels[] = {
    {"Connected to", "ssid"},
    {"Current WiFi Mode", "mode"},
    {"IP", "ip"},
    {"Hostname", "hostname"},
    {"Signal", "signal"},
};

// No value means the body is not a JSON object with an "EEPROM" array. An empty array is a valid
// answer, which lets the validator tell a malformed body from one that merely lacks the key.
std::optional<QJsonArray> eepromEntries(const QByteArray &body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue entries = document.object().value(QLatin1String("EEPROM"));
    if (!entries.isArray())
        return std::nullopt;
    return entries.toArray();
}

QueuedCommand readBackCommand(const QUrl &url, const QString &label)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {url};
    command.timeoutMs = kReadBackTimeoutMs;
    command.label = label;
    return command;
}

}  // namespace

// The four references are kept, not copied, so the objects behind them must outlive this one.
SettingsReadBack::SettingsReadBack(const LinkSettings &settings, const LinkTrace &diagnostics,
    const ConnectionState &connection, const IWebSocketChannel &socket, HttpCommandQueue *httpQueue,
    QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_diagnostics(diagnostics)
    , m_connection(connection)
    , m_socket(socket)
    , m_httpQueue(httpQueue)
{ }

// A "V" that is not a string reads as empty.
QString SettingsReadBack::settingValue(const QByteArray &body, const QString &key)
{
    // A malformed body and a missing key both read as an empty text here; requestSetting() tells
    // them apart earlier, in its validator.
    const std::optional<QJsonArray> entries = eepromEntries(body);
    if (!entries)
        return {};
    for (const QJsonValue &entry : *entries) {
        // An entry that is not an object becomes an empty one, whose "P" is an empty text and so
        // matches no key except an empty one.
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("P")).toString().compare(key, Qt::CaseInsensitive) == 0)
            return object.value(QLatin1String("V")).toString();
    }
    return {};
}

QVariantMap SettingsReadBack::parseWifiStatus(const QString &body)
{
    QVariantMap status;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Splitting at the first colon keeps later colons in the value: "Hostname: a:b" gives
        // "Hostname" with "a:b". Lines without a colon, or starting with one, are skipped.
        // Trimming also removes a carriage return at the line's end.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        status.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // The value is added under the short key and the label's own entry stays, so "Signal: 70%" can
    // be read as "Signal" and as "signal". Labels must match in case.
    for (const auto &[label, key] : kWifiStatusLabels) {
        const QString name = QString::fromLatin1(label);
        if (status.contains(name))
            status.insert(QString::fromLatin1(key), status.value(name));
    }
    const QString ipKey = QStringLiteral("ip");
    // Without an "IP" line, the first dotted group of four numbers anywhere in the body is taken
    // as the address.
    if (!status.contains(ipKey)) {
        static const QRegularExpression address(QStringLiteral("\\b(?:\\d{1,3}\\.){3}\\d{1,3}\\b"));
        if (const QRegularExpressionMatch match = address.match(body); match.hasMatch())
            status.insert(ipKey, match.captured());
    }
    // The map is still returned when nothing expected was found; the warning gives counts and
    // sizes, not the body's text.
    if (!status.contains(QStringLiteral("ssid")) && !status.contains(ipKey)
        && !status.contains(QStringLiteral("hostname"))) {
        // A last line without a line break counts too: "a\nb" has one break and gives 2, and
        // "a\nb\n" has two and also gives 2.
        const qsizetype lineCount
            = body.count(QLatin1Char('\n')) + (!body.isEmpty() && !body.endsWith(QLatin1Char('\n')) ? 1 : 0);
        qCWarning(logNetworking).nospace()
            << "ESP420 response: no expected labels matched; body_lines=" << lineCount
            << ", status_keys=" << status.size() << ", body_size=" << body.size();
    }
    return status;
}

bool SettingsReadBack::hasAddress() const
{
    return !m_settings.plotterAddress().isEmpty();
}

QUrl SettingsReadBack::commandUrl(const QString &commandText) const
{
    return controllerCommandUrl(m_settings.plotterAddress(), commandText);
}

QString SettingsReadBack::redact(const QString &text) const
{
    return m_diagnostics.redact(text);
}

void SettingsReadBack::requestSetting(const QString &key)
{
    // This reply is emitted before the method returns, so a caller must be connected before it
    // asks.
    if (!hasAddress()) {
        Q_EMIT settingReply(key, QString());
        return;
    }
    QueuedCommand command
        = readBackCommand(commandUrl(QStringLiteral("[ESP400]")), QStringLiteral("EspSetting"));
    // The entry list is checked here, so a reply that is not a settings list counts as a failed
    // command and not as an empty setting.
    command.validator = [](int, const QByteArray &body, QString &error) {
        if (eepromEntries(body))
            return true;
        error = QStringLiteral("malformed [ESP400] body");
        return false;
    };
    command.onSuccess
        = [this, key](const QByteArray &body) { Q_EMIT settingReply(key, settingValue(body, key)); };
    // The error text is redacted and passed through peerTextForLog() before it is logged; the
    // caller just gets an empty value.
    command.onError = [this, key](const QString &error) {
        qCWarning(logNetworking).noquote()
            << "requestEspSetting HTTP failed:" << peerTextForLog(redact(error));
        Q_EMIT settingReply(key, QString());
    };
    m_httpQueue->enqueue(std::move(command));
}

void SettingsReadBack::requestWifiStatus()
{
    if (!hasAddress()) {
        Q_EMIT wifiStatusReply(QVariantMap());
        return;
    }
    QueuedCommand command
        = readBackCommand(commandUrl(QStringLiteral("[ESP420]")), QStringLiteral("EspWifiStatus"));
    // There is no validator here: a body with unknown lines is still parsed and reported, with a
    // warning from parseWifiStatus().
    command.onSuccess = [this](const QByteArray &body) {
        Q_EMIT wifiStatusReply(parseWifiStatus(QString::fromUtf8(body)));
    };
    command.onError = [this](const QString &error) {
        qCWarning(logNetworking).noquote()
            << "requestEspWifiStatus HTTP failed:" << peerTextForLog(redact(error));
        Q_EMIT wifiStatusReply(QVariantMap());
    };
    m_httpQueue->enqueue(std::move(command));
}

void SettingsReadBack::writeConfigFilename(const QString &fileName)
{
    // A skipped write emits neither settingUpdated nor settingError, so a caller can't count on a
    // signal after each call.
    if (!hasAddress() || m_socket.state() != QAbstractSocket::ConnectedState
        || m_connection.transferInProgress())
        return;
    // Encoded as a whole, like the setting writes: a "&" or "#" in the name
    // must not end the command text.
    QueuedCommand command
        = readBackCommand(commandUrl(QStringLiteral("[ESP401]P=Config/Filename T=S V=") + fileName),
            QStringLiteral("CFGSetting"));
    // Unlike the two reads, the write asks the queue for up to two retries, also when the
    // controller is busy.
    command.retryEnabled = true;
    command.maxRetries = 2;
    command.retryOnBusy = true;
    command.onSuccess = [this](const QByteArray &body) {
        // The body must be exactly "ok" and a line break. Any other text is an error, even though
        // the HTTP request itself succeeded.
        if (QString::fromUtf8(body) == QLatin1String("ok\n"))
            Q_EMIT settingUpdated();
        else
            Q_EMIT settingError();
    };
    command.onError = [this](const QString &error) {
        qCWarning(logNetworking).noquote()
            << "setConfigFilename HTTP failed:" << peerTextForLog(redact(error));
        Q_EMIT settingError();
    };
    m_httpQueue->enqueue(std::move(command));
}

}  // namespace rv::plotter
