#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

#include "plotter/INetworkAccessor.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotterHostname.h"
#include "plotter/SdCardFiles.h"
#include "settings/JSettings.h"

void JNetworkManager::setWifiProbeStateDirect(WifiProbeState state)
{
    if (state == m_wifiProbeState)
        return;
    m_wifiProbeState = state;
    Q_EMIT wifiProbeStateChanged(state);
}

void JNetworkManager::setWifiProbeState(WifiProbeState state)
{
    if (state == m_wifiProbeState)
        return;
    setWifiProbeStateDirect(state);
    // The plotter came back while the link had given up: reconnect by itself.
    if (state != WifiProbeAvailable || m_wifiConnState != WifiConnState::Offline || m_serialOpen)
        return;
    qCInfo(logNetworking) << "FIX-7: plotter reachable again while Offline — auto-resuming WiFi";
    m_webSocketReconnectAttempts = 0;
    m_dnsSdFallbackTried = false;
    m_cardFiles->resetSdMenuFlags();
    setWifiConnState(WifiConnState::Connecting);
    initWebsocketConnection();
}

void JNetworkManager::probeWifi(bool quiet)
{
    if (!m_settings)
        return;
    if (!isWifiConfigured()) {
        setWifiProbeStateDirect(WifiProbeUnavailable);
        return;
    }
    if (m_probeReply || m_probeWaiting)
        return;
    if (!quiet)
        setWifiProbeStateDirect(WifiProbing);
    const QUrl url(m_urlPrefix + m_settings->plotterIP() + QStringLiteral("/files"));
    const quint64 generation = ++m_probeGeneration;
    m_probeWaiting = true;
    m_probeTicket = m_httpAdmission->requestTicket(
        false, this, [this, url, generation](rvsvg::AdmissionOutcome outcome, rvsvg::AdmissionGrant grant) {
            onWifiProbeAdmitted(outcome, std::move(grant), url, generation);
        });
}

void JNetworkManager::onWifiProbeAdmitted(
    rvsvg::AdmissionOutcome outcome, rvsvg::AdmissionGrant grant, const QUrl &url, quint64 generation)
{
    if (generation != m_probeGeneration) {
        grant.release();
        return;
    }
    m_probeWaiting = false;
    if (outcome != rvsvg::AdmissionOutcome::Granted)
        return;
    m_probeGrant = std::move(grant);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_tuning.wifiProbeTimeoutMs);
    QNetworkReply *reply = m_networkAccessor->get(request);
    if (!reply) {
        qCWarning(logNetworking) << "probeWifi: network accessor returned a null reply;"
                                 << "releasing admission";
        m_probeGrant.release();
        setWifiProbeStateDirect(WifiProbeUnavailable);
        return;
    }
    m_probeReply = reply;
    m_wifiProbeTimeoutTimer.start(m_tuning.wifiProbeTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, &JNetworkManager::onWifiProbeFinished);
}

void JNetworkManager::onWifiProbeFinished()
{
    QNetworkReply *reply = m_probeReply.data();
    if (!reply || reply != sender())
        return;
    m_probeReply = nullptr;
    m_wifiProbeTimeoutTimer.stop();
    m_probeGrant.release();
    reply->deleteLater();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        setWifiProbeState(WifiProbeAvailable);
        return;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
        setWifiProbeStateDirect(WifiProbeUnreachable);
        startDnsSdFallback();
        return;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::ServiceUnavailableError:
        // The controller is up; its web service is not ready yet.
        setWifiProbeState(WifiProbeNotYetUp);
        return;
    default:
        setWifiProbeState(WifiProbeUnavailable);
        return;
    }
}

void JNetworkManager::abandonWifiProbe()
{
    if (QNetworkReply *reply = m_probeReply.data()) {
        m_probeReply = nullptr;
        m_probeGrant.release();
        reply->abort();
        reply->deleteLater();
    }
    m_probeGrant.release();
    ++m_probeGeneration;
    m_probeWaiting = false;
    m_probeTicket.cancel();
    m_wifiProbeTimeoutTimer.stop();
}

void JNetworkManager::startDnsSdFallback()
{
    if (!m_plotterDiscovery || m_dnsSdFallbackTried || !m_settings
        || m_settings->plotterIP().endsWith(QLatin1String(".local")))
        return;
    m_dnsSdFallbackTried = true;
    const QString stock = defaultMdnsHostname();
    const QString saved = m_settings->plotterHostname();
    const QString hostname = saved.isEmpty() ? stock : saved;
    qCInfo(logNetworking) << "probeWifi: static IP unreachable,"
                          << "trying mDNS resolution for" << hostname;
    resolvePlotterHostname(hostname, hostname != stock);
}

void JNetworkManager::resolvePlotterHostname(const QString &hostname, bool stockRetry)
{
    IPlotterDiscovery *discovery = m_plotterDiscovery.data();
    // The first answer wins; both connections go with it.
    auto done = std::make_shared<bool>(false);
    auto verified = std::make_shared<QMetaObject::Connection>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    const auto finish = [done, verified, failed] {
        *done = true;
        QObject::disconnect(*verified);
        QObject::disconnect(*failed);
    };
    *verified
        = connect(discovery, &IPlotterDiscovery::plotterVerified, this, [this, done, finish](QString ip) {
              if (*done)
                  return;
              finish();
              if (!m_settings || ip == m_settings->plotterIP())
                  return;
              qCInfo(logNetworking) << "probeWifi mDNS:"
                                    << "saved IP" << m_settings->plotterIP() << "→ resolved" << ip;
              Q_EMIT wifiAddressChangedSuggestion(ip);
          });
    *failed = connect(discovery, &IPlotterDiscovery::plotterVerificationFailed, this,
        [this, done, finish, stockRetry](QString reason) {
            if (*done)
                return;
            finish();
            qCInfo(logNetworking) << "probeWifi mDNS: failed —" << reason;
            if (stockRetry && m_plotterDiscovery) {
                const QString stock = defaultMdnsHostname();
                qCInfo(logNetworking) << "probeWifi mDNS: retrying with stock slug" << stock;
                resolvePlotterHostname(stock, false);
                return;
            }
            setWifiProbeStateDirect(WifiProbeOffNetwork);
        });
    discovery->verifyPlotterByHostnameResolution(hostname);
}
