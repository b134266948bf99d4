// The link's Wi-Fi provisioning members: WifiProvisioning keeps the
// settings writes, the apply run and the setup file, the link hands them on
// and relays their signals as its own.
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/PlotterHostname.h"
#include "plotter/UploadSessions.h"

namespace rv::plotter {

void JNetworkManager::relayProvisioning()
{
    const WifiProvisioning *provisioning = d->provisioning.get();
    connect(provisioning, &WifiProvisioning::settingResult, this, &JNetworkManager::espSettingResult);
    connect(provisioning, &WifiProvisioning::settingUpdated, this, &JNetworkManager::settingUpdated);
    connect(provisioning, &WifiProvisioning::settingError, this, &JNetworkManager::settingError);
    connect(
        provisioning, &WifiProvisioning::credentialsApplied, this, &JNetworkManager::wifiCredentialsApplied);
    connect(provisioning, &WifiProvisioning::credentialsProgress, this,
        &JNetworkManager::wifiCredentialsProgress);
    // The file becomes the upload's once its session is admitted: a refused
    // request must not change what a running upload sends.
    connect(provisioning, &WifiProvisioning::setupFileReady, this, [this](const UploadRequest &request) {
        d->uploadStatus.setAutoUploadRequested(true, false);
        requestUpload(request);
    });
}

void JNetworkManager::setESPSSID(const QString &ssid)
{
    d->provisioning->setSsid(ssid);
}

void JNetworkManager::setESPPass(const QString &password)
{
    d->provisioning->setPassword(password);
}

void JNetworkManager::setHostname(const QString &hostname)
{
    d->provisioning->setHostname(hostname);
}

void JNetworkManager::setWifiMode(const QString &mode)
{
    d->provisioning->setWifiMode(mode);
}

void JNetworkManager::applyWifiCredentials(
    const QString &ssid, const QString &password, const QString &hostname)
{
    applyWifiCredentials(ssid, password, hostname, QStringLiteral("STA>AP"));
}

void JNetworkManager::applyWifiCredentials(
    const QString &ssid, const QString &password, const QString &hostname, const QString &wifiMode)
{
    d->provisioning->applyCredentials(ssid, password, hostname, wifiMode);
}

QString JNetworkManager::deriveHostname(const QString &name) const
{
    return rv::plotter::deriveHostname(name);
}

QString JNetworkManager::defaultMdnsHostname() const
{
    return rv::plotter::defaultMdnsHostname();
}

QString JNetworkManager::plotterNameProblem(const QString &name) const
{
    return WifiProvisioning::plotterNameProblem(name);
}

QString JNetworkManager::buildWifiSetupFile(
    const QString &ssid, const QString &password, const QString &hostname)
{
    return d->provisioning->buildSetupFile(ssid, password, hostname);
}

bool JNetworkManager::saveTextFile(const QUrl &fileUrl, const QString &content)
{
    return d->provisioning->saveTextFile(fileUrl, content);
}

quint64 JNetworkManager::uploadWifiSetupFile(const QString &content)
{
    const quint64 before = d->sessions->lastRequestId();
    d->provisioning->uploadSetupFile(content);
    const quint64 id = d->sessions->lastRequestId();
    return id != before ? id : 0;
}

bool JNetworkManager::wizardSessionHasUncommittedEspChanges() const
{
    return d->provisioning->wizardSessionHasUncommittedChanges();
}

void JNetworkManager::resetWizardSessionEspTracking()
{
    d->provisioning->resetWizardSessionTracking();
}

}  // namespace rv::plotter
