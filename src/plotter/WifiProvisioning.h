#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

#include "plotter/LinkTuning.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

class QUrl;

namespace rv::plotter {

class HttpCommandQueue;
class ILinkDiagnostics;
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
    // What provisioning asks of the link it writes over.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool firmwareTooOld() const = 0;
        virtual QString minFirmwareVersion() const = 0;
        virtual bool usbOpen() const = 0;
        // Sends the setup file to the card as an upload of the link's own.
        virtual void uploadSetupFile(const UploadRequest &request) = 0;
    };

    WifiProvisioning(
        Link &link, UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue, QObject *parent = nullptr);
    ~WifiProvisioning() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    void setSettings(rv::settings::JSettings *settings);
    void setDiagnostics(ILinkDiagnostics *diagnostics) { m_diagnostics = diagnostics; }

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

private:
    using SettingDone = std::function<void(bool success, const QString &error)>;
    void writeSetting(int row, const QString &value, SettingDone done = {});
    QString inputProblem(const QString &ssid, const QString &hostname) const;
    QString refusalText() const;
    QString redact(const QString &text) const;

    Link &m_link;
    UsbCommandQueue *m_usbQueue;
    HttpCommandQueue *m_httpQueue;
    LinkTuning m_tuning;
    QPointer<rv::settings::JSettings> m_settings;
    ILinkDiagnostics *m_diagnostics = nullptr;

    QSet<QString> m_wizardSessionKeys;
    QString m_tempSetupPath;
    int m_tempSetupRemoveAttempts = 0;
};

}  // namespace rv::plotter
