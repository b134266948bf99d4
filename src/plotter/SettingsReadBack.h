#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class QUrl;

namespace rv::plotter {

class ConnectionState;
class HttpCommandQueue;
class IWebSocketChannel;
class LinkSettings;
class LinkTrace;

// The controller's settings read back over HTTP: one setting ("[ESP400]"),
// the Wi-Fi status ("[ESP420]"), and the write of the configuration's file
// name the controller boots with.
class SettingsReadBack : public QObject
{
    Q_OBJECT

public:
    SettingsReadBack(const LinkSettings &settings, const LinkTrace &diagnostics,
        const ConnectionState &connection, const IWebSocketChannel &socket, HttpCommandQueue *httpQueue,
        QObject *parent = nullptr);

    // Each request is answered once, empty when there is no address or no answer.
    void requestSetting(const QString &key);
    void requestWifiStatus();
    // Skipped without the status channel or while a file transfer runs.
    void writeConfigFilename(const QString &fileName);

    // The value of the first "[ESP400]" entry whose "P" is key in any case.
    static QString settingValue(const QByteArray &body, const QString &key);
    // The "[ESP420]" lines by label, with the labels' values also under short keys.
    static QVariantMap parseWifiStatus(const QString &body);

Q_SIGNALS:
    void settingReply(QString key, QString value);
    void wifiStatusReply(QVariantMap status);
    void settingUpdated();
    void settingError();

private:
    bool hasAddress() const;
    QUrl commandUrl(const QString &commandText) const;
    QString redact(const QString &text) const;

    const LinkSettings &m_settings;
    const LinkTrace &m_diagnostics;
    const ConnectionState &m_connection;
    const IWebSocketChannel &m_socket;
    HttpCommandQueue *m_httpQueue;
};

}  // namespace rv::plotter
