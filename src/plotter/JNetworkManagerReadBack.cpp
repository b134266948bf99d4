#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/PlotterVersion.h"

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

}  // namespace

// The value of the first "[ESP400]" entry whose "P" is key in any case; a
// "V" that is not a string reads as empty.
QString JNetworkManager::esp400Value(const QByteArray &body, const QString &key)
{
    const std::optional<QJsonArray> entries = eepromEntries(body);
    if (!entries)
        return {};
    for (const QJsonValue &entry : *entries) {
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("P")).toString().compare(key, Qt::CaseInsensitive) == 0)
            return object.value(QLatin1String("V")).toString();
    }
    return {};
}

QVariantMap JNetworkManager::parseWifiStatus(const QString &body)
{
    QVariantMap status;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        status.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    for (const auto &[label, key] : kWifiStatusLabels) {
        const QString name = QString::fromLatin1(label);
        if (status.contains(name))
            status.insert(QString::fromLatin1(key), status.value(name));
    }
    const QString ipKey = QStringLiteral("ip");
    if (!status.contains(ipKey)) {
        static const QRegularExpression address(QStringLiteral("\\b(?:\\d{1,3}\\.){3}\\d{1,3}\\b"));
        if (const QRegularExpressionMatch match = address.match(body); match.hasMatch())
            status.insert(ipKey, match.captured());
    }
    if (!status.contains(QStringLiteral("ssid")) && !status.contains(ipKey)
        && !status.contains(QStringLiteral("hostname"))) {
        const qsizetype lineCount
            = body.count(QLatin1Char('\n')) + (!body.isEmpty() && !body.endsWith(QLatin1Char('\n')) ? 1 : 0);
        qCWarning(logNetworking).nospace()
            << "ESP420 response: no expected labels matched; body_lines=" << lineCount
            << ", status_keys=" << status.size() << ", body_size=" << body.size();
    }
    return status;
}

QueuedCommand JNetworkManager::readBackCommand(const QString &commandText, const QString &label) const
{
    QueuedCommand command;
    command.payload = HttpGetPayload {espCommandUrl(m_settings->plotterIP(), commandText)};
    command.timeoutMs = kReadBackTimeoutMs;
    command.label = label;
    return command;
}

void JNetworkManager::requestEspSetting(const QString &key)
{
    if (!m_settings || m_settings->plotterIP().isEmpty()) {
        Q_EMIT espSettingReply(key, QString());
        return;
    }
    QueuedCommand command = readBackCommand(QStringLiteral("[ESP400]"), QStringLiteral("EspSetting"));
    command.validator = [](int, const QByteArray &body, QString &error) {
        if (eepromEntries(body))
            return true;
        error = QStringLiteral("malformed [ESP400] body");
        return false;
    };
    command.onSuccess
        = [this, key](const QByteArray &body) { Q_EMIT espSettingReply(key, esp400Value(body, key)); };
    command.onError = [this, key](const QString &error) {
        qCWarning(logNetworking).noquote() << "requestEspSetting HTTP failed:" << redact(error);
        Q_EMIT espSettingReply(key, QString());
    };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::requestEspWifiStatus()
{
    if (!m_settings || m_settings->plotterIP().isEmpty()) {
        Q_EMIT espWifiStatusReply(QVariantMap());
        return;
    }
    QueuedCommand command = readBackCommand(QStringLiteral("[ESP420]"), QStringLiteral("EspWifiStatus"));
    command.onSuccess = [this](const QByteArray &body) {
        Q_EMIT espWifiStatusReply(parseWifiStatus(QString::fromUtf8(body)));
    };
    command.onError = [this](const QString &error) {
        qCWarning(logNetworking).noquote() << "requestEspWifiStatus HTTP failed:" << redact(error);
        Q_EMIT espWifiStatusReply(QVariantMap());
    };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::setConfigFilename(const QString &cfgfile)
{
    if (!m_settings || m_settings->plotterIP().isEmpty() || !isWebSocketConnected()
        || m_fileTransferInProgress)
        return;
    // Encoded as a whole, like the setting writes: a "&" or "#" in the name
    // must not end the command text.
    QueuedCommand command = readBackCommand(
        QStringLiteral("[ESP401]P=Config/Filename T=S V=") + cfgfile, QStringLiteral("CFGSetting"));
    command.retryEnabled = true;
    command.maxRetries = 2;
    command.retryOnBusy = true;
    command.onSuccess = [this](const QByteArray &body) {
        if (QString::fromUtf8(body) == QLatin1String("ok\n"))
            Q_EMIT settingUpdated();
        else
            Q_EMIT settingError();
    };
    command.onError = [this](const QString &error) {
        qCWarning(logNetworking).noquote() << "setConfigFilename HTTP failed:" << redact(error);
        Q_EMIT settingError();
    };
    m_httpQueue->enqueue(std::move(command));
}

int JNetworkManager::plotterVersionInt() const
{
    if (m_plotterConfigManager)
        return m_plotterConfigManager->getSelectedMachineType();
    return std::max(savedPlotterVersion(), 1) - 1;
}

int JNetworkManager::toolheadVersionInt() const
{
    return std::max(savedToolhead(), 1) - 1;
}

void JNetworkManager::setToolheadVersionInt(int index)
{
    saveToolhead(index + 1);
    Q_EMIT defaultConfigNameChanged();
    Q_EMIT defaultConfigCandidatesChanged();
}
