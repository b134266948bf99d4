/*
 * Connects the link to the user's settings and keeps the WiFi side in step with them. A changed
 * plotter address drops what was pending for the old plotter, closes its WebSocket and probes the
 * new address; hidden machine control stops the USB watching and disconnects. The status poll is
 * applied again after each such change, since it depends on the same settings. The remaining
 * methods answer questions about WiFi, upload readiness and homing, report failed HTTP commands,
 * and keep the card list's sorting and filter.
 */
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionErrorReport.h"
#include "plotter/LinkStatusPoll.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/SdCardFiles.h"
#include "plotter/SdFilesModel.h"
#include "plotter/SettingsReadBack.h"
#include "plotter/UploadVerifier.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiProbe.h"
#include "plotter/WifiProvisioning.h"
#include "settings/JSettings.h"

namespace rv::plotter {

// Accepts null, which leaves the link without settings: the address and show-control handlers stay
// disconnected and no upload checksum is wanted.
void JNetworkManager::setSettings(rv::settings::JSettings *settings)
{
    // Both handlers close connections and start probes, so they are cut from the previous settings
    // object before the new one is stored.
    disconnect(d->plotterAddressConnection);
    disconnect(d->showControlConnection);
    d->settings.set(settings);
    d->errors->setSettings(settings);
    if (settings) {
        d->verifier->setChecksumWanted(settings->verifyUploadChecksum());
        connect(settings, &rv::settings::JSettings::verifyUploadChecksumChanged, this,
            [this](bool verify) { d->verifier->setChecksumWanted(verify); });
        connect(settings, &rv::settings::JSettings::plotterIPChanged, this,
            &JNetworkManager::canStartPlotChanged);
        d->plotterAddressConnection = connect(settings, &rv::settings::JSettings::plotterIPChanged, this,
            &JNetworkManager::onPlotterAddressChanged);
        d->showControlConnection = connect(settings, &rv::settings::JSettings::showControlChanged, this,
            &JNetworkManager::onShowControlChanged);
    } else {
        d->verifier->setChecksumWanted(false);
    }
    d->linkStatusPoll->apply();
}

void JNetworkManager::setApplicationActive(bool active)
{
    d->linkStatusPoll->setApplicationActive(active);
}

// Showing the control starts the USB watching alone; hiding it also suppresses automatic
// connecting before the WebSocket goes down, so the disconnect isn't followed by a new attempt.
void JNetworkManager::onShowControlChanged(bool shown)
{
    d->linkStatusPoll->apply();
    if (shown) {
        startUsbWatching();
        return;
    }
    // Hidden machine control leaves the plotter alone.
    stopUsbWatching();
    d->suppressAutoConnect();
    disconnectWebsocket();
}

void JNetworkManager::onPlotterAddressChanged()
{
    // Replies and questions about the previous plotter must not land on the new one.
    d->wifiProbe->abandon();
    // The pending WiFi start is noted before the session state is reset below. Zero means that
    // none is pending, or that it runs over USB and has nothing to do with the address.
    const quint64 wifiAttempt
        = d->plotStarter->attempt().transport == WiFi ? d->plotStarter->attempt().attemptId : 0;
    d->connection->bumpGeneration();
    d->resetWifiSessionState(true);
    if (wifiAttempt != 0) {
        settlePendingPlotStart(
            wifiAttempt, tr("The plotter address changed before the plot start could be confirmed."));
    }
    d->abortWifiUploadForAddressChange();
    d->httpQueue->cancelAll(QStringLiteral("plotter IP changed"));
    d->wifiProbe->setStateDirect(WifiProbe::State::Idle);
    d->wifiProbe->allowDnsSdFallback();
    d->cardFiles->resetSdMenuFlags();
    Q_EMIT isWifiConfiguredChanged(isWifiConfigured());
    d->linkStatusPoll->apply();
    // Closing a WebSocket takes a handshake, so the channel is set to Disconnected at once instead
    // of waiting for the old plotter to answer.
    if (d->webSocket->state() != QAbstractSocket::UnconnectedState) {
        qCInfo(logNetworking) << "plotterIP changed — closing the WebSocket"
                              << "to the previous address";
        d->webSocket->close();
        d->wifiChannel->setState(WifiChannel::State::Disconnected);
    }
    if (isWifiConfigured())
        probeWifi(false);
}

// A negative networkError marks a failure that is no QNetworkReply error, whose values start at 0.
// So -1 is reported as 603, while 1 is translated by fromNetworkError. The URL is redacted before
// it enters the report.
void JNetworkManager::onHttpCommandFailed(int networkError, const QString &url, const QString &detail)
{
    const int code = networkError < 0
        ? 603
        : int(ConnectionError::fromNetworkError(QNetworkReply::NetworkError(networkError)));
    reportConnectionError(
        code, QStringLiteral("%1 — %2").arg(d->diagnostics.redact(url), detail), transportText(WiFi));
    // The controller answers "Error" to a command whose page id it no longer knows.
    if (networkError < 0 && QUrl(url).path() == QLatin1String("/command") && detail == QLatin1String("Error"))
        d->wifiChannel->noteLoss(d->connection->generation());
}

bool JNetworkManager::isWifiConfigured() const
{
    return d->settings.wifiConfigured();
}

int JNetworkManager::wifiAvailability() const
{
    switch (wifiProbeState()) {
    case WifiProbeIdle:
        return 0;
    case WifiProbing:
        return 1;
    case WifiProbeAvailable:
        return 2;
    default:
        return 3;
    }
}

bool JNetworkManager::isWifiConnecting() const
{
    const WifiConnState state = wifiConnState();
    return state == WifiConnState::Connecting || state == WifiConnState::Reconnecting;
}

// Any value other than WiFi is taken as USB, where an open port is enough.
bool JNetworkManager::isTransportReadyForUpload(int transport) const
{
    if (transport == WiFi)
        return d->webSocket->state() == QAbstractSocket::ConnectedState;
    return d->connection->serialOpen();
}

bool JNetworkManager::isPlotStartAwaitingHoming() const
{
    return d->plotStarter->attempt().attemptId != 0 && d->plotStarter->attempt().homingBeforeRun
        && !d->plotStarter->attempt().homingDone;
}

// The card list's sort and filter are user preferences kept across runs.
void JNetworkManager::wireCardModelPreferences()
{
    sdFilesModel *model = filemodel();
    {
        // The stored values are applied before the signals are connected, so loading them doesn't
        // write them straight back.
        const rv::settings::JSettings prefs;
        model->setSortMode(sdFilesModel::SortMode(prefs.fileListSortMode()));
        model->setShowPlottedFiles(prefs.showPlottedFiles());
    }
    connect(model, &sdFilesModel::sortModeChanged, this,
        [model] { rv::settings::JSettings().setFileListSortMode(int(model->sortMode())); });
    connect(model, &sdFilesModel::showPlottedFilesChanged, this,
        [model] { rv::settings::JSettings().setShowPlottedFiles(model->showPlottedFiles()); });
}

}  // namespace rv::plotter
