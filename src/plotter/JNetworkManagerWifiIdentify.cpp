#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "plotter/ControllerUrl.h"
#include "plotter/DefaultConfigChoice.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/SdFilesModel.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

namespace {

QString encodedPath(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name, "/"));
}

}  // namespace

void JNetworkManager::requestHostname()
{
    if (d->settings.plotterAddress().isEmpty() || !d->isWebSocketConnected()
        || d->connection->transferInProgress())
        return;
    QueuedCommand command;
    command.payload
        = HttpGetPayload {controllerCommandUrl(d->settings.plotterAddress(), QStringLiteral("[ESP112]"))};
    command.label = QStringLiteral("RequestHostname");
    command.onSuccess = [this](const QByteArray &body) { detectHardwareFromHostname(body); };
    command.onError = [](const QString &reason) {
        qCWarning(logNetworking).noquote() << "requestHostname HTTP failed:" << peerTextForLog(reason);
    };
    d->httpQueue->enqueue(std::move(command));
}

void JNetworkManager::detectHardwareFromHostname(const QByteArray &reply)
{
    const int version = rv::settings::plotterVersionOfHostname(QString::fromUtf8(reply));
    if (version == 0) {
        d->detectedPlotterVersion = 0;
        return;
    }
    if (rv::settings::savedPlotterVersion() != version)
        Q_EMIT newHardwareDetected(rv::settings::plotterVersionDisplayName(version));
    // Another machine answers at this address: its card is another card.
    if (d->detectedPlotterVersion != 0 && d->detectedPlotterVersion != version) {
        filemodel()->clear();
        sdList();
    }
    d->detectedPlotterVersion = version;
}

void JNetworkManager::switchToDetectedPlotter()
{
    if (d->detectedPlotterVersion == 0) {
        qCWarning(logNetworking) << "Tried to set plotter version to last detected, but it was Unknown";
        return;
    }
    // Through the current machine when there is one, so that it follows the
    // saved type; it saves the type itself.
    if (d->plotterConfigManager)
        d->plotterConfigManager->setMachineType(d->detectedPlotterVersion);
    else
        rv::settings::savePlotterVersion(d->detectedPlotterVersion);
    qCInfo(logNetworking).noquote() << "Saved detected plotter version to Settings:"
                                    << rv::settings::plotterVersionDisplayName(d->detectedPlotterVersion);
    Q_EMIT toolheadmodelChanged();
    d->defaultConfig->savedHardwareChanged();
    Q_EMIT plotterVersionIntChanged();
}

void JNetworkManager::requestMachineStatusOnce()
{
    // A state change alone would miss an unchanged state: the next report answers.
    // The timer belongs to the manager and goes with whichever answer comes
    // first; the lambdas hold it only by plain pointer, so nothing keeps it alive.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    const auto answer = [this, connection, timer](const QString &status) {
        disconnect(*connection);
        timer->stop();
        timer->deleteLater();
        Q_EMIT machineStatusOnceReply(status);
    };
    *connection = connect(this, &JNetworkManager::freshStatusReportReceived, this,
        [this, answer](const QString &, Transport) { answer(machineStat()); });
    connect(timer, &QTimer::timeout, this, [answer] { answer(QStringLiteral("Unknown")); });
    timer->start(d->tuning.machineStatusOnceMs);
    requestMachineStatQuery();
}

void JNetworkManager::requestWifiFileList()
{
    if (d->settings.plotterAddress().isEmpty()) {
        Q_EMIT wifiFileListReply({});
        return;
    }
    QueuedCommand command;
    command.payload = HttpGetPayload {
        QUrl(controllerUrlPrefix() + d->settings.plotterAddress() + QStringLiteral("/upload?path=%2F"))};
    command.label = QStringLiteral("WifiFileList");
    command.validator = [](int, const QByteArray &body, QString &detail) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (document.isObject() && document.object().value(QLatin1String("files")).isArray())
            return true;
        detail = QStringLiteral("malformed file-list body");
        return false;
    };
    command.onSuccess = [this](const QByteArray &body) {
        QStringList names;
        const QJsonArray files
            = QJsonDocument::fromJson(body).object().value(QLatin1String("files")).toArray();
        for (const QJsonValue &file : files)
            names.append(file.toObject().value(QLatin1String("name")).toString());
        Q_EMIT wifiFileListReply(names);
    };
    command.onError = [this](const QString &reason) {
        qCWarning(logNetworking).noquote() << "requestWifiFileList HTTP failed:" << peerTextForLog(reason);
        Q_EMIT wifiFileListReply({});
    };
    d->httpQueue->enqueue(std::move(command));
}

void JNetworkManager::requestWifiFileContent(const QString &name)
{
    if (d->settings.plotterAddress().isEmpty()) {
        Q_EMIT wifiFileContentReply(name, {});
        return;
    }
    const QString ip = d->settings.plotterAddress();
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl(QStringLiteral("http://%1/sd/%2").arg(ip, encodedPath(name)))};
    command.label = QStringLiteral("WifiFileContent");
    command.onSuccess = [this, name](const QByteArray &body) { Q_EMIT wifiFileContentReply(name, body); };
    command.onError = [this, ip, name](const QString &reason) {
        qCWarning(logNetworking).noquote() << "requestWifiFileContent: /sd/" + name << " returned"
                                           << peerTextForLog(reason) << "— retrying ESP3D form";
        d->requestWifiFileContentEsp3d(ip, name);
    };
    d->httpQueue->enqueue(std::move(command));
}

void JNetworkManager::Private::requestWifiFileContentEsp3d(const QString &ip, const QString &name)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {
        QUrl(QStringLiteral("http://%1/upload?action=download&filename=%2").arg(ip, encodedPath(name)))};
    command.label = QStringLiteral("WifiFileContentEsp3d");
    command.onSuccess = [this, name](const QByteArray &body) { Q_EMIT q.wifiFileContentReply(name, body); };
    command.onError = [this, name](const QString &reason) {
        qCWarning(logNetworking).noquote() << "requestWifiFileContent: both URLs failed for" << name
                                           << "— last error:" << peerTextForLog(reason);
        Q_EMIT q.wifiFileContentReply(name, {});
    };
    httpQueue->enqueue(std::move(command));
}

}  // namespace rv::plotter
