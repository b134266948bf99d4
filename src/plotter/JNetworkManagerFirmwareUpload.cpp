// The link's firmware and configuration upload members: ControllerFileUpload
// posts the files, the link hands it the line's state and relays its signals
// as its own. The built-in configurations to choose from stay here.
#include <QFileInfo>

#include <algorithm>

#include "plotter/ControllerFileUpload.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/UploadStatus.h"
#include "settings/FirmwareConfigIndex.h"
#include "settings/PlotterVersion.h"

// What the controller-file POSTs ask of the link.
class JNetworkManager::ControllerFileLink final : public rvsvg::ControllerFileUpload::Link
{
public:
    explicit ControllerFileLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool transferInProgress() const override { return m.m_fileTransferInProgress; }
    void progress(qint64 sent, qint64 total) override { m.onTransferProgress(sent, total); }
    void clearProgress() override { m.setUploadPercent(-1); }
    QString replyMalformed() override
    {
        m.m_uploadStatus->setLastError(JNetworkManager::tr("Malformed response from plotter"));
        m.setUploadState(UploadState::Error);
        Q_EMIT m.uploadErrorChanged();
        Q_EMIT m.uploadCompleted(false);
        return m.m_uploadStatus->lastError();
    }
    void configUploaded(const QString &fileName) override { m.setConfigFilename(fileName); }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildControllerFileUpload()
{
    using rvsvg::ControllerFileUpload;
    m_controllerFiles = std::make_unique<ControllerFileUpload>(
        std::make_unique<ControllerFileLink>(*this), m_networkAccessor, m_urlPrefix);
    m_controllerFiles->setTuning(m_tuning);
    const ControllerFileUpload *files = m_controllerFiles.get();
    connect(files, &ControllerFileUpload::fwBinaryChanged, this, &JNetworkManager::fwBinaryChanged);
    connect(files, &ControllerFileUpload::lastUploadFileNameChanged, this,
        &JNetworkManager::lastUploadFileNameChanged);
    connect(files, &ControllerFileUpload::uploadError, this, &JNetworkManager::uploadError);
    connect(
        files, &ControllerFileUpload::fwOrConfigUploadFailed, this, &JNetworkManager::fwOrConfigUploadFailed);
    connect(files, &ControllerFileUpload::uploadCompleted, this, &JNetworkManager::uploadCompleted);
    connect(files, &ControllerFileUpload::networkError, this, &JNetworkManager::networkError);
    connect(files, &ControllerFileUpload::receivedResponse, this, &JNetworkManager::receivedResponse);
    connect(files, &ControllerFileUpload::uploadFWCompleted, this, &JNetworkManager::uploadFWCompleted);
    connect(files, &ControllerFileUpload::uploadCfgCompleted, this, &JNetworkManager::uploadCfgCompleted);
}

QString JNetworkManager::firmwareBinary() const
{
    return m_controllerFiles->firmwareBinary();
}

void JNetworkManager::setFirmwareBinary(const QString &path)
{
    m_controllerFiles->setFirmwareBinary(path);
}

QString JNetworkManager::configFile() const
{
    return m_controllerFiles->configFile();
}

void JNetworkManager::setConfigFile(const QString &path)
{
    m_controllerFiles->setConfigFile(path);
}

QString JNetworkManager::lastUploadFileName() const
{
    return m_controllerFiles->lastUploadFileName();
}

void JNetworkManager::flashFw()
{
    m_controllerFiles->post(true, m_controllerFiles->firmwareBinary());
}

void JNetworkManager::uploadConfig()
{
    m_controllerFiles->post(false, m_controllerFiles->configFile());
}

rvsvg::ControllerFileUpload &JNetworkManager::controllerFileUpload() const
{
    return *m_controllerFiles;
}

void JNetworkManager::uploadDefaultConfig()
{
    const int machine = savedPlotterVersion();
    const int toolhead = savedToolhead();
    const QList<FirmwareConfigEntry> entries
        = machine == 0 ? QList<FirmwareConfigEntry> {} : firmwareConfigsFor(machine, toolhead);
    if (entries.isEmpty()) {
        qCWarning(logNetworking).noquote()
            << "Upload Default Config Error - no bundled config for" << plotterVersionDisplayName(machine)
            << "with toolhead" << toolheadDisplayName(toolhead);
        return;
    }
    const FirmwareConfigEntry &entry
        = entries.at(std::clamp(m_defaultConfigChoice, 0, int(entries.size()) - 1));
    qCInfo(logNetworking).noquote() << "Upload Default Config - uploading" << entry.path << "(" << entry.key
                                    << ", shared-data" << bundledFirmwareConfigsCommit() << ")";
    m_controllerFiles->post(false, entry.path);
}

QStringList JNetworkManager::defaultConfigCandidates() const
{
    QStringList names;
    for (const FirmwareConfigEntry &entry : firmwareConfigsFor(savedPlotterVersion(), savedToolhead()))
        names.append(entry.product + QStringLiteral(" (") + entry.board + QLatin1Char(')'));
    return names;
}

QString JNetworkManager::defaultConfigName() const
{
    const QList<FirmwareConfigEntry> entries = firmwareConfigsFor(savedPlotterVersion(), savedToolhead());
    if (entries.isEmpty())
        return QStringLiteral("Error: Plotter hardware not supported");
    const int index = std::clamp(m_defaultConfigChoice, 0, int(entries.size()) - 1);
    return QFileInfo(entries.at(index).path).fileName();
}

void JNetworkManager::setDefaultConfigChoice(int choice)
{
    if (choice == m_defaultConfigChoice)
        return;
    m_defaultConfigChoice = choice;
    Q_EMIT defaultConfigChoiceChanged();
    Q_EMIT defaultConfigNameChanged();
    Q_EMIT defaultConfigCandidatesChanged();
}

QString JNetworkManager::bundledConfigsCommit() const
{
    return bundledFirmwareConfigsCommit();
}
