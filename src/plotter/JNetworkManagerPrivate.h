#pragma once

// The link manager's side of its parts' small interfaces, shared by its
// source files only.

#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/SettingsReadBack.h"
#include "plotter/UploadRequest.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiProvisioning.h"
#include "settings/JSettings.h"

// What the card listing reads of the link.
class JNetworkManager::CardFilesLink final : public rvsvg::SdCardFiles::Link
{
public:
    explicit CardFilesLink(const JNetworkManager &manager)
        : m(manager)
    { }

    bool plotterBusy() const override { return m.plotterBusy(); }
    rvsvg::MachineState machineState() const override { return m.machineState(); }
    QString machineStat() const override { return m.machineStat(); }
    qint64 nowMs() const override { return m.nowMs(); }
    bool usbOpen() const override { return m.m_connection->serialOpen(); }
    bool wifiChannelUp() const override { return m.isWebSocketConnected(); }
    QString listingAddress() const override { return m.plotterIp(); }
    QString plotterAddress() const override { return m.m_settings ? m.m_settings->plotterIP() : QString(); }
    QString urlPrefix() const override { return m.m_urlPrefix; }
    bool transferInProgress() const override { return m.m_fileTransferInProgress; }
    bool autoListingHeld() const override
    {
        return m.m_fileTransferInProgress || m.uploadState() == UploadState::Connecting
            || m.uploadState() == UploadState::WaitingForMachine || m.uploadState() == UploadState::Uploading
            || m.m_usb->reprobePending();
    }
    bool sdJobActive() const override { return m.m_receive->sdJobActive(); }

private:
    const JNetworkManager &m;
};

// What Wi-Fi provisioning asks of the link.
class JNetworkManager::ProvisioningLink final : public rvsvg::WifiProvisioning::Link
{
public:
    explicit ProvisioningLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool firmwareTooOld() const override { return m.isFirmwareTooOldForProvisioning(); }
    QString minFirmwareVersion() const override { return m.minFirmwareVersionForProvisioning(); }
    bool usbOpen() const override { return m.m_connection->serialOpen(); }
    QUrl commandUrl(const QString &address, const QString &commandText) const override
    {
        return m.espCommandUrl(address, commandText);
    }
    void uploadSetupFile(const rvsvg::UploadRequest &request) override
    {
        m.m_uploadFile = request.sourcePath;
        Q_EMIT m.uploadVerifySkippedForSizeChanged();
        m.m_uploadStatus->setAutoUploadRequested(true, false);
        m.requestUpload(request);
    }

private:
    JNetworkManager &m;
};

// What the settings read-back asks of the link.
class JNetworkManager::ReadBackLink final : public rvsvg::SettingsReadBack::Link
{
public:
    explicit ReadBackLink(const JNetworkManager &manager)
        : m(manager)
    { }

    QUrl commandUrl(const QString &address, const QString &commandText) const override
    {
        return m.espCommandUrl(address, commandText);
    }
    bool wifiChannelUp() const override { return m.isWebSocketConnected(); }
    bool transferInProgress() const override { return m.m_fileTransferInProgress; }

private:
    const JNetworkManager &m;
};
