#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

class QUrl;

namespace rv::plotter {

class HttpCommandQueue;
class ILinkDiagnostics;

// The controller's settings read back over HTTP: one setting ("[ESP400]"),
// the Wi-Fi status ("[ESP420]"), and the write of the configuration's file
// name the controller boots with.
class SettingsReadBack : public QObject
{
    Q_OBJECT

public:
    // What the read-back asks of the link it reads over.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool wifiChannelUp() const = 0;
        virtual bool transferInProgress() const = 0;
    };

    SettingsReadBack(Link &link, HttpCommandQueue *httpQueue, QObject *parent = nullptr);

    void setSettings(rv::settings::JSettings *settings);
    void setDiagnostics(ILinkDiagnostics *diagnostics) { m_diagnostics = diagnostics; }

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

    Link &m_link;
    HttpCommandQueue *m_httpQueue;
    QPointer<rv::settings::JSettings> m_settings;
    ILinkDiagnostics *m_diagnostics = nullptr;
};

}  // namespace rv::plotter
