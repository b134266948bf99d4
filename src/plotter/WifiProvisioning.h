#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

#include "plotter/LinkTuning.h"

class QUrl;

namespace rv::plotter {

class ConnectionState;
class DetectedFirmware;
class HttpCommandQueue;
class LinkSettings;
class LinkTrace;
class UsbCommandQueue;
struct UploadRequest;

// Wi-Fi provisioning of the controller: its Wi-Fi settings written over
// either link, the apply run that waits for all four acknowledgements,
// host names, and the Wi-Fi setup file with the temporary copy that carries
// it to the card.
class WifiProvisioning : public QObject
{
    Q_OBJECT

public:
    WifiProvisioning(const LinkSettings &settings, const LinkTrace &diagnostics,
        const DetectedFirmware &firmware, const ConnectionState &connection, UsbCommandQueue *usbQueue,
        HttpCommandQueue *httpQueue, QObject *parent = nullptr);
    ~WifiProvisioning() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

    void setSsid(const QString &ssid);
    void setPassword(const QString &password);
    void setHostname(const QString &hostname);
    void setWifiMode(const QString &mode);
    void applyCredentials(
        const QString &ssid, const QString &password, const QString &hostname, const QString &wifiMode);
    // The setup file's text, or empty when the input is refused.
    QString buildSetupFile(const QString &ssid, const QString &password, const QString &hostname);
    static QString plotterNameProblem(const QString &name);
    // True only when the whole text reached the file.
    bool saveTextFile(const QUrl &fileUrl, const QString &content);
    void uploadSetupFile(const QString &content);
    // The setup file holds the password: gone once its upload ends.
    void removeTempSetupFile();
    QString tempSetupPath() const { return m_tempSetupPath; }

    bool wizardSessionHasUncommittedChanges() const { return !m_wizardSessionKeys.isEmpty(); }
    void resetWizardSessionTracking() { m_wizardSessionKeys.clear(); }

Q_SIGNALS:
    void settingResult(QString key, bool success, QString error);
    void settingUpdated();
    void settingError();
    void credentialsApplied(bool success, QString failureReason);
    void credentialsProgress(int completedSteps, int totalSteps);
    // The setup file waits to go to the card as an upload of the link's own.
    void setupFileReady(const rv::plotter::UploadRequest &request);

private:
    using SettingDone = std::function<void(bool success, const QString &error)>;
    void writeSetting(int row, const QString &value, SettingDone done = {});
    QString inputProblem(const QString &ssid, const QString &hostname) const;
    QString refusalText() const;
    QString redact(const QString &text) const;

    const LinkSettings &m_settings;
    const LinkTrace &m_diagnostics;
    const DetectedFirmware &m_firmware;
    const ConnectionState &m_connection;
    UsbCommandQueue *m_usbQueue;
    HttpCommandQueue *m_httpQueue;
    LinkTuning m_tuning;

    QSet<QString> m_wizardSessionKeys;
    QString m_tempSetupPath;
    int m_tempSetupRemoveAttempts = 0;
};

}  // namespace rv::plotter
