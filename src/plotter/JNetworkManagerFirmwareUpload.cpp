// The link's firmware and configuration upload members: ControllerFileUpload
// posts the files, the link relays its signals as its own. DefaultConfigChoice picks the built-in
// configuration to upload.
#include "plotter/ControllerFileUpload.h"
#include "plotter/DefaultConfigChoice.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/UploadStatus.h"
#include "settings/JSettings.h"

namespace rv::plotter {

void JNetworkManager::buildControllerFileUpload()
{
    d->controllerFiles = std::make_unique<ControllerFileUpload>(
        d->settings, d->diagnostics, *d->connection, d->networkAccessor);
    d->controllerFiles->setTuning(d->tuning);
    const ControllerFileUpload *files = d->controllerFiles.get();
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
    connect(files, &ControllerFileUpload::progress, this,
        [this](qint64 sent, qint64 total) { d->onTransferProgress(sent, total); });
    connect(files, &ControllerFileUpload::progressCleared, this, [this] { setUploadPercent(-1); });
    connect(files, &ControllerFileUpload::malformedReply, this, [this](const QString &message) {
        d->uploadStatus.setLastError(message);
        d->setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
        Q_EMIT uploadCompleted(false);
    });
    connect(files, &ControllerFileUpload::configUploaded, this, &JNetworkManager::setConfigFilename);
}

QString JNetworkManager::firmwareBinary() const
{
    return d->controllerFiles->firmwareBinary();
}

void JNetworkManager::setFirmwareBinary(const QString &path)
{
    d->controllerFiles->setFirmwareBinary(path);
}

QString JNetworkManager::configFile() const
{
    return d->controllerFiles->configFile();
}

void JNetworkManager::setConfigFile(const QString &path)
{
    d->controllerFiles->setConfigFile(path);
}

QString JNetworkManager::lastUploadFileName() const
{
    return d->controllerFiles->lastUploadFileName();
}

void JNetworkManager::flashFw()
{
    d->controllerFiles->post(true, d->controllerFiles->firmwareBinary());
}

void JNetworkManager::uploadConfig()
{
    d->controllerFiles->post(false, d->controllerFiles->configFile());
}

std::unique_ptr<DefaultConfigChoice> JNetworkManager::Private::makeDefaultConfigChoice()
{
    auto choice = std::make_unique<DefaultConfigChoice>();
    QObject::connect(
        choice.get(), &DefaultConfigChoice::choiceChanged, &q, &JNetworkManager::defaultConfigChoiceChanged);
    QObject::connect(
        choice.get(), &DefaultConfigChoice::nameChanged, &q, &JNetworkManager::defaultConfigNameChanged);
    QObject::connect(choice.get(), &DefaultConfigChoice::candidatesChanged, &q,
        &JNetworkManager::defaultConfigCandidatesChanged);
    return choice;
}

void JNetworkManager::uploadDefaultConfig()
{
    if (const std::optional<QString> path = d->defaultConfig->pathToUpload())
        d->controllerFiles->post(false, *path);
}

QStringList JNetworkManager::defaultConfigCandidates() const
{
    return d->defaultConfig->candidates();
}

QString JNetworkManager::defaultConfigName() const
{
    return d->defaultConfig->name();
}

int JNetworkManager::defaultConfigChoice() const
{
    return d->defaultConfig->choice();
}

void JNetworkManager::setDefaultConfigChoice(int choice)
{
    d->defaultConfig->setChoice(choice);
}

QString JNetworkManager::bundledConfigsCommit() const
{
    return d->defaultConfig->bundledCommit();
}

}  // namespace rv::plotter
