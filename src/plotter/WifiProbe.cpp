/*
 * Checks whether the saved plotter address answers over HTTP, with one request at a time. probe()
 * asks for admission, onAdmitted() sends the request, and onFinished() turns the result into a
 * state. If the address refuses, closes or cannot be found, an mDNS lookup of the hostname may
 * suggest another address. The admission grant is held from sending until the reply ends, and a
 * generation number voids admissions that abandon() has overtaken.
 */
#include "plotter/WifiProbe.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "plotter/ControllerUrl.h"
#include "plotter/INetworkAccessor.h"
#include "plotter/IPlotterDiscovery.h"
#include "plotter/LinkSettings.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotterHostname.h"
#include "settings/JSettings.h"

namespace rv::plotter {

WifiProbe::WifiProbe(const LinkSettings &settings, INetworkAccessor *accessor,
    std::shared_ptr<PlotterHttpAdmission> admission, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_accessor(accessor)
    , m_admission(std::move(admission))
{
    m_timeoutTimer.setSingleShot(true);
    m_timeoutTimer.setInterval(m_tuning.wifiProbeTimeoutMs);
    // abort() makes the reply emit finished(), so a timeout passes through onFinished() like other
    // results and ends as Unavailable.
    connect(&m_timeoutTimer, &QTimer::timeout, this, [this] {
        if (QNetworkReply *reply = m_reply.data())
            reply->abort();
    });
}

WifiProbe::~WifiProbe()
{
    m_timeoutTimer.stop();
}

void WifiProbe::setTuning(const LinkTuning &tuning)
{
    m_tuning = tuning;
    m_timeoutTimer.setInterval(m_tuning.wifiProbeTimeoutMs);
}

void WifiProbe::setStateDirect(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void WifiProbe::setState(State state)
{
    // The check is repeated here because setStateDirect() returns nothing: without it,
    // becameAvailable() would be emitted again on each quiet probe that finds the plotter still
    // Available. A probe that is not quiet passes through Probing first, so it does announce
    // Available anew.
    if (state == m_state)
        return;
    setStateDirect(state);
    if (state == State::Available)
        Q_EMIT becameAvailable();
}

void WifiProbe::probe(bool quiet)
{
    if (!m_settings.given())
        return;
    if (!m_settings.wifiConfigured()) {
        setStateDirect(State::Unavailable);
        return;
    }
    // One probe at a time, whether it still waits for admission or already has a reply under way;
    // a second call is dropped, not queued.
    if (m_reply || m_waiting)
        return;
    if (!quiet)
        setStateDirect(State::Probing);
    const QUrl url(controllerUrlPrefix() + m_settings.plotterAddress() + QStringLiteral("/files"));
    // The generation and the waiting flag are set before the ticket is requested, so a callback
    // that runs within that call already finds them valid.
    const quint64 generation = ++m_generation;
    m_waiting = true;
    m_ticket = m_admission->requestTicket(
        false, this, [this, url, generation](AdmissionOutcome outcome, AdmissionGrant grant) {
            onAdmitted(outcome, std::move(grant), url, generation);
        });
}

void WifiProbe::onAdmitted(
    AdmissionOutcome outcome, AdmissionGrant grant, const QUrl &url, quint64 generation)
{
    // The probe was abandoned while it waited. The grant is given back at once, and m_waiting is
    // left alone because it may belong to a newer probe.
    if (generation != m_generation) {
        grant.release();
        return;
    }
    m_waiting = false;
    if (outcome != AdmissionOutcome::Granted)
        return;
    m_grant = std::move(grant);
    QNetworkRequest request(url);
    // The transfer timeout ends a request on which no data moves, while m_timeoutTimer limits the
    // request as a whole, even if data trickles in.
    request.setTransferTimeout(m_tuning.wifiProbeTimeoutMs);
    QNetworkReply *reply = m_accessor->get(request);
    if (!reply) {
        qCWarning(logNetworking) << "probeWifi: network accessor returned a null reply;"
                                 << "releasing admission";
        m_grant.release();
        setStateDirect(State::Unavailable);
        return;
    }
    m_reply = reply;
    m_timeoutTimer.start(m_tuning.wifiProbeTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, &WifiProbe::onFinished);
}

void WifiProbe::onFinished()
{
    QNetworkReply *reply = m_reply.data();
    // Ignores a reply that abandon() has let go, or one that is no longer the current probe.
    if (!reply || reply != sender())
        return;
    // Cleared before the state is set, so a listener of stateChanged() can start the next probe at
    // once. The reply is deleted later because it is still emitting this signal.
    m_reply = nullptr;
    m_timeoutTimer.stop();
    m_grant.release();
    reply->deleteLater();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        setState(State::Available);
        return;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
        setStateDirect(State::Unreachable);
        startDnsSdFallback();
        return;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::ServiceUnavailableError:
        // The controller is up; its web service is not ready yet.
        setState(State::NotYetUp);
        return;
    // Other errors, the abort after a timeout among them, start no hostname lookup.
    default:
        setState(State::Unavailable);
        return;
    }
}

void WifiProbe::abandon()
{
    if (QNetworkReply *reply = m_reply.data()) {
        // Cleared before abort(), which emits finished() at once: onFinished() then finds no reply
        // and leaves the state as it was.
        m_reply = nullptr;
        m_grant.release();
        reply->abort();
        reply->deleteLater();
    }
    m_grant.release();
    // An admission that still arrives now carries an old generation and is released in
    // onAdmitted(), even if a new probe is already waiting.
    ++m_generation;
    m_waiting = false;
    m_ticket.cancel();
    m_timeoutTimer.stop();
}

void WifiProbe::startDnsSdFallback()
{
    // An address ending in ".local" is itself an mDNS name, so looking it up this way would add
    // nothing. The flag keeps repeated failures from starting a lookup each time.
    if (!m_discovery || m_dnsSdFallbackTried || !m_settings.given()
        || m_settings.plotterAddress().endsWith(QLatin1String(".local")))
        return;
    m_dnsSdFallbackTried = true;
    const QString stock = defaultMdnsHostname();
    const QString saved = m_settings.get()->plotterHostname();
    const QString hostname = saved.isEmpty() ? stock : saved;
    qCInfo(logNetworking) << "probeWifi: static IP unreachable,"
                          << "trying mDNS resolution for" << hostname;
    // The second argument allows a retry with the stock name only if another name is tried first.
    resolvePlotterHostname(hostname, hostname != stock);
}

void WifiProbe::resolvePlotterHostname(const QString &hostname, bool stockRetry)
{
    IPlotterDiscovery *discovery = m_discovery.data();
    // The first answer wins; both connections go with it.
    auto done = std::make_shared<bool>(false);
    // The connections are shared because each handler must end both, and the handlers are made
    // before the connections exist.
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
              // The resolved address is only suggested, not saved here. If it equals the saved one
              // there is nothing to suggest, and the state stays as onFinished() set it.
              if (!m_settings.given() || ip == m_settings.plotterAddress())
                  return;
              qCInfo(logNetworking) << "probeWifi mDNS:"
                                    << "saved IP" << m_settings.plotterAddress() << "→ resolved" << ip;
              Q_EMIT addressSuggested(ip);
          });
    *failed = connect(discovery, &IPlotterDiscovery::plotterVerificationFailed, this,
        [this, done, finish, stockRetry](QString reason) {
            if (*done)
                return;
            finish();
            qCInfo(logNetworking) << "probeWifi mDNS: failed —" << reason;
            // The old handlers are already disconnected, so only the retry's own pair hears its
            // answer. Passing false ends the chain: a custom name and then the stock name are
            // tried, and a second failure gives OffNetwork.
            if (stockRetry && m_discovery) {
                const QString stock = defaultMdnsHostname();
                qCInfo(logNetworking) << "probeWifi mDNS: retrying with stock slug" << stock;
                resolvePlotterHostname(stock, false);
                return;
            }
            setStateDirect(State::OffNetwork);
        });
    // Called after both handlers are connected, so an answer given during the call is not missed.
    discovery->verifyPlotterByHostnameResolution(hostname);
}

}  // namespace rv::plotter
