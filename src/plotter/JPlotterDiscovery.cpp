/*
 * Runs a scan as a chain of DNS-SD callbacks: a browse reply starts a resolve, the resolve reply
 * starts an IPv4 lookup, and each new address is then listed directly, probed over HTTP or
 * skipped. The open operations, the probe queue and the counters belong to the current scan. A
 * generation number rises at each scan start and each abort, so that late results can be told from
 * current ones. Stopping a scan drops its operations and probes but keeps the list until the next
 * start. A separate path resolves one host name and tests it with a plain HTTP request, without
 * touching the scan's state.
 */
#include "plotter/JPlotterDiscovery.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QVariantMap>

#include "plotter/DnsSd.h"
#include "plotter/NetworkingLog.h"
#include "settings/JSettings.h"

namespace rv::plotter {

namespace {

const QString kServiceType = QStringLiteral("_http._tcp");
constexpr quint16 kDefaultServicePort = 80;

// Cuts 7 characters for ".local." and 6 for ".local", so "press.local." and "press.local" both
// become "press". The comparison is case-sensitive, and other names come back unchanged.
QString withoutLocalDomain(const QString &hostname)
{
    if (hostname.endsWith(QLatin1String(".local.")))
        return hostname.chopped(7);
    if (hostname.endsWith(QLatin1String(".local")))
        return hostname.chopped(6);
    return hostname;
}

// "my-plotter" becomes "My plotter". The empty check protects the access to the first character.
QString friendlyNameOf(const QString &hostname)
{
    QString name = hostname;
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

}  // namespace

JPlotterDiscovery::JPlotterDiscovery(QObject *parent)
    : JPlotterDiscovery(makeSystemDnsSd(), parent)
{ }

// Members are initialised in declaration order, so m_dnsSd is already set when m_available tests
// it. The test must use the member, because the parameter has been moved from by then.
JPlotterDiscovery::JPlotterDiscovery(std::unique_ptr<IDnsSd> dnsSd, QObject *parent)
    : IPlotterDiscovery(parent)
    , m_dnsSd(std::move(dnsSd))
    , m_available(m_dnsSd != nullptr)
    , m_probeManager(new QNetworkAccessManager(this))
{
    m_scanTimer.setSingleShot(true);
    connect(&m_scanTimer, &QTimer::timeout, this, &JPlotterDiscovery::onScanTimeout);
    // Probes go straight to the address on the local network instead of through a configured
    // proxy.
    m_probeManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // An empty function selects the default resolver, so m_hostLookup can be called without a
    // check.
    setHostLookup({});
}

// Probes are aborted here so that their finished handlers run while the members still exist; the
// probe manager, a child object, is deleted only later by the QObject base.
JPlotterDiscovery::~JPlotterDiscovery()
{
    m_scanTimer.stop();
    releaseServiceOperations();
    abortProbes();
}

void JPlotterDiscovery::setConnectedAddressProvider(std::function<QString()> provider)
{
    m_connectedAddressProvider = std::move(provider);
}

void JPlotterDiscovery::setHostLookup(HostLookup lookup)
{
    if (lookup) {
        m_hostLookup = std::move(lookup);
        return;
    }
    // Passing this as the context makes Qt run the callback on this object's thread and drop it if
    // the object is destroyed first.
    m_hostLookup = [this](const QString &name, std::function<void(const QHostInfo &)> done) {
        QHostInfo::lookupHost(name, this, [done = std::move(done)](const QHostInfo &info) { done(info); });
    };
}

void JPlotterDiscovery::startScan()
{
    if (m_scanning)
        return;
    if (!m_available) {
        qCWarning(logNetworking) << "DNS-SD not available on this platform";
        setProblem(tr("Network discovery isn't available in this build."));
        Q_EMIT scanFinished();
        return;
    }
    // All per-scan state is reset before the browse starts, so its first reply already meets the
    // new scan. The old list is therefore gone even if the browse then fails to start.
    m_discoveredPlotters.clear();
    m_seenAddresses.clear();
    m_probeQueue.clear();
    m_probesStartedThisScan = 0;
    ++m_scanGeneration;
    m_stockPrefix = m_settings ? m_settings->discoveryHostnamePrefix() : QStringLiteral("tovera");
    Q_EMIT plottersChanged();

    IDnsSd::Started started = m_dnsSd->browse(
        kServiceType, [this](const DnsSdBrowseReply &reply) { onBrowseReply(reply); },
        [this](int error) { onBrowseFailed(error); });
    // The scan never became active here, so scanFinished is emitted without a scanningChanged.
    if (!started.operation) {
        qCWarning(logNetworking) << "DNSServiceBrowse failed with error:" << started.error;
        setProblem(started.serviceMissing
                ? tr("Network discovery can't run: this computer's mDNS service (avahi-daemon) isn't "
                     "running.")
                : tr("Network discovery couldn't start (DNS-SD error %1).").arg(started.error));
        Q_EMIT scanFinished();
        return;
    }
    // An earlier problem is cleared only now that the browse is known to have started.
    setProblem(QString());
    m_browse = std::move(started.operation);
    m_scanning = true;
    Q_EMIT scanningChanged();
    qCInfo(logNetworking) << "Plotter discovery scan started";
}

// Emits scanningChanged but not scanFinished; the timeout and the browse failure emit that
// themselves after calling this. Stopping the timer keeps an old timeout from ending a later scan.
void JPlotterDiscovery::stopScan()
{
    if (!m_scanning)
        return;
    m_scanTimer.stop();
    releaseServiceOperations();
    abortProbes();
    m_scanning = false;
    Q_EMIT scanningChanged();
    qCInfo(logNetworking) << "Plotter discovery scan stopped";
}

void JPlotterDiscovery::startTimedScan(int timeoutMs)
{
    startScan();
    // If startScan failed, it has already reported scanFinished and no timer is needed. If a scan
    // was already running, startScan did nothing and the timer below gives that scan a new
    // deadline.
    if (!m_scanning)
        return;
    m_scanTimer.start(timeoutMs);
    qCInfo(logNetworking) << "Plotter discovery timed scan started, timeout:" << timeoutMs << "ms";
}

void JPlotterDiscovery::onScanTimeout()
{
    qCInfo(logNetworking) << "Plotter discovery scan timed out";
    stopScan();
    Q_EMIT scanFinished();
}

void JPlotterDiscovery::onBrowseReply(const DnsSdBrowseReply &reply)
{
    // An error in a single reply is only logged; the browse goes on and later replies are still
    // handled.
    if (reply.error != 0) {
        qCWarning(logNetworking) << "mDNS browse error:" << reply.error;
        return;
    }
    // A service that went away keeps its entries until the next scan.
    if (!(reply.flags & IDnsSd::kFlagAdd))
        return;
    IDnsSd::Started started = m_dnsSd->resolve(
        reply, [this](const DnsSdResolveReply &resolved) { onResolveReply(resolved); },
        [this](int error) { onServiceOperationFailed(error); });
    if (!started.operation) {
        qCWarning(logNetworking) << "mDNS resolve failed to start for" << reply.serviceName
                                 << "error:" << started.error;
        return;
    }
    // The operation is kept so that it outlives this call; it is released with the others when the
    // scan ends.
    m_serviceOperations.push_back(std::move(started.operation));
}

void JPlotterDiscovery::onResolveReply(const DnsSdResolveReply &reply)
{
    if (reply.error != 0) {
        qCWarning(logNetworking) << "mDNS resolve error for" << reply.fullName << ":" << reply.error;
        return;
    }
    // The address handler takes the port from this table, so it must be filled before the lookup
    // starts. A later resolve of the same host replaces the port.
    m_portsByHost.insert(reply.hostTarget, reply.port);
    IDnsSd::Started started = m_dnsSd->lookupIPv4(
        reply.interfaceIndex, reply.hostTarget,
        [this](const DnsSdAddressReply &address) { onAddressReply(address); },
        [this](int error) { onServiceOperationFailed(error); });
    if (!started.operation) {
        qCWarning(logNetworking) << "mDNS address lookup failed to start for" << reply.hostTarget
                                 << "error:" << started.error;
        return;
    }
    m_serviceOperations.push_back(std::move(started.operation));
}

void JPlotterDiscovery::onAddressReply(const DnsSdAddressReply &reply)
{
    if (reply.error != 0) {
        qCWarning(logNetworking) << "mDNS address lookup error for" << reply.hostName << ":" << reply.error;
        return;
    }
    if (!reply.ipv4)
        return;
    const QString address = QHostAddress(*reply.ipv4).toString();
    // The lookup uses the full host name, the same form as the key stored by onResolveReply, so
    // the ".local" ending is cut only afterwards. A host without an entry gets port 80.
    const quint16 port = m_portsByHost.value(reply.hostName, kDefaultServicePort);
    const QString hostname = withoutLocalDomain(reply.hostName);
    // Outside the DNS-SD reply function: the filter may start network traffic.
    QMetaObject::invokeMethod(
        this, [this, hostname, address, port] { handleResolvedAddress(hostname, address, port); },
        Qt::QueuedConnection);
}

// One failed resolve or address lookup does not end the scan; other services carry on.
void JPlotterDiscovery::onServiceOperationFailed(int error)
{
    qCWarning(logNetworking) << "mDNS operation ended with error:" << error;
}

void JPlotterDiscovery::onBrowseFailed(int error)
{
    qCWarning(logNetworking) << "mDNS browse ended with error:" << error;
    // The browse's own reply function is still on the stack: end the scan later.
    const int generation = m_scanGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            // The number reveals a scan that was stopped and restarted before this queued call
            // ran. If 5 was captured, stopScan makes it 6 and the next start 7, so the new scan is
            // left alone.
            if (!m_scanning || generation != m_scanGeneration)
                return;
            // Set before the scan is stopped, so that handlers of scanningChanged and scanFinished
            // can already read the reason.
            setProblem(tr("Network discovery stopped: this computer's mDNS service stopped answering."));
            stopScan();
            Q_EMIT scanFinished();
        },
        Qt::QueuedConnection);
}

void JPlotterDiscovery::setProblem(const QString &problem)
{
    // Setting the same text again emits nothing.
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

void JPlotterDiscovery::handleResolvedAddress(const QString &hostname, const QString &ipAddress, quint16 port)
{
    // Addresses arrive through a queued call, so the scan may have been stopped in the meantime.
    if (!m_scanning)
        return;
    if (m_seenAddresses.contains(ipAddress))
        return;
    // Marked as seen before any decision, so an address that is skipped or turned away is not
    // looked at again in this scan, even under another host name.
    m_seenAddresses.insert(ipAddress);

    // Checked ahead of the local-network test, so the connected plotter is listed whatever its
    // address range and gets no extra request.
    const QString connected = m_connectedAddressProvider ? m_connectedAddressProvider() : QString();
    if (!connected.isEmpty() && connected == ipAddress) {
        qCInfo(logNetworking) << "Discovery: listing connected plotter at" << ipAddress << "without probing";
        addDiscoveredPlotter(hostname, ipAddress);
        return;
    }
    if (!isLocalNetworkAddress(ipAddress)) {
        qCInfo(logNetworking) << "Discovery: skipping" << hostname << "at" << ipAddress
                              << "(not a local-network address)";
        return;
    }
    // A matching name is listed on the name alone, without a probe. The empty check matters
    // because every string starts with an empty prefix.
    if (!m_stockPrefix.isEmpty() && hostname.startsWith(m_stockPrefix, Qt::CaseInsensitive)) {
        addDiscoveredPlotter(hostname, ipAddress);
        return;
    }
    // Started probes stay counted after they finish, and waiting ones are added: 60 started and 4
    // queued reach the limit of 64, so the next address is refused.
    if (m_probesStartedThisScan + m_probeQueue.size() >= kMaxProbesPerScan) {
        qCWarning(logNetworking) << "Discovery: probe limit of" << kMaxProbesPerScan
                                 << "reached this scan; not probing" << hostname << "at" << ipAddress;
        return;
    }
    m_probeQueue.append(DiscoveryCandidate {hostname, ipAddress, port});
    startQueuedProbes();
}

bool JPlotterDiscovery::isLocalNetworkAddress(const QString &address)
{
    QHostAddress host;
    // Text that is not an address, and IPv6 addresses, count as not local.
    if (!host.setAddress(address) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    static const QList<QPair<QHostAddress, int>> localNetworks {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("169.254.0.0/16")),
    };
    for (const auto &network : localNetworks) {
        if (host.isInSubnet(network))
            return true;
    }
    return false;
}

QNetworkRequest JPlotterDiscovery::buildProbeRequest(const QString &host, quint16 port) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    // The default HTTP port is left out of the URL.
    if (port != 80)
        url.setPort(port);
    url.setPath(QStringLiteral("/command"));
    url.setQuery(QStringLiteral("commandText=[ESP800]"));

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "RivvelVantor/" + m_versionText.toUtf8());
    // Setting this header by hand also turns off Qt's automatic decompression, so the size limit
    // on the reply counts the bytes as they were sent.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("Accept-Language", "*");
    request.setRawHeader("Connection", "close");
    request.setTransferTimeout(kProbeTimeoutMs);
    // A redirect is not followed, so the probe does not leave the address that passed the
    // local-network test.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Probes neither send stored cookies nor keep the ones they receive.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

// Called when a candidate is queued and again when a probe ends. With 8 in flight a ninth waits
// until onProbeFinished lowers the count to 7; the oldest candidate goes first.
void JPlotterDiscovery::startQueuedProbes()
{
    while (m_probesInFlight < kMaxConcurrentProbes && !m_probeQueue.isEmpty())
        probe(m_probeQueue.takeFirst());
}

void JPlotterDiscovery::probe(const DiscoveryCandidate &candidate)
{
    ++m_probesInFlight;
    ++m_probesStartedThisScan;
    const int generation = m_scanGeneration;
    QNetworkReply *reply = m_probeManager->get(buildProbeRequest(candidate.ipAddress, candidate.port));
    // Nothing reads the body before the end, so bytesAvailable is the whole amount received so
    // far. Going past the limit aborts the reply, which then finishes with an error and is not
    // listed.
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
        if (reply->bytesAvailable() > kMaxProbeReplyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, candidate, generation, reply] { onProbeFinished(candidate, generation, reply); });
}

void JPlotterDiscovery::onProbeFinished(
    const DiscoveryCandidate &candidate, int generation, QNetworkReply *reply)
{
    // Scheduled before the generation check, so that replies of old scans are freed too.
    reply->deleteLater();
    // A probe of a stopped or restarted scan: its place was already given back.
    if (generation != m_scanGeneration)
        return;
    // Only probes of the current generation are subtracted: abortProbes has already set the count
    // to zero, and a late reply would push it below that.
    --m_probesInFlight;
    if (reply->error() == QNetworkReply::NoError) {
        const ProbeReplyInfo info = parseProbeReply(reply->read(kMaxProbeReplyBytes));
        if (info.confirmed) {
            qCInfo(logNetworking) << "Discovery: confirmed Tovera firmware" << info.firmwareVersion << "at"
                                  << candidate.ipAddress;
            // The name reported by the firmware wins over the DNS-SD name, which serves only when
            // the reply carries none.
            addDiscoveredPlotter(
                info.hostname.isEmpty() ? candidate.hostname : info.hostname, candidate.ipAddress);
        }
    }
    // Runs after failed and unconfirmed probes as well, because their place is free again.
    startQueuedProbes();
}

void JPlotterDiscovery::addDiscoveredPlotter(const QString &hostname, const QString &ipAddress)
{
    // Entries are unique by address, not by name; the first one listed for an address stays.
    for (const QVariant &entry : std::as_const(m_discoveredPlotters)) {
        if (entry.toMap().value(QStringLiteral("ipAddress")).toString() == ipAddress)
            return;
    }
    const QString friendlyName = friendlyNameOf(hostname);
    m_discoveredPlotters.append(QVariantMap {{QStringLiteral("hostname"), hostname},
        {QStringLiteral("ipAddress"), ipAddress}, {QStringLiteral("friendlyName"), friendlyName}});
    Q_EMIT plottersChanged();
    Q_EMIT plotterFound(hostname, ipAddress, friendlyName);
    qCInfo(logNetworking) << "Plotter discovered:" << friendlyName << "at" << ipAddress;
}

void JPlotterDiscovery::releaseServiceOperations()
{
    m_serviceOperations.clear();
    m_browse.reset();
    // Ports are forgotten too, so the next scan does not pair a host with an old port.
    m_portsByHost.clear();
}

void JPlotterDiscovery::abortProbes()
{
    // This must come before the abort calls: abort() emits finished at once, and onProbeFinished
    // would otherwise lower the reset count and start further probes.
    ++m_scanGeneration;
    m_probeQueue.clear();
    m_probesInFlight = 0;
    const QList<QNetworkReply *> replies = m_probeManager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

void JPlotterDiscovery::verifyPlotterByHostnameResolution(const QString &hostname)
{
    if (hostname.isEmpty()) {
        qCWarning(logNetworking) << "verifyPlotterByHostnameResolution: hostname is empty";
        Q_EMIT plotterVerificationFailed(tr("Plotter hostname is empty"));
        return;
    }
    // "press" is looked up as "press.local"; a name that already ends that way is used as it is.
    const QString name
        = hostname.endsWith(QLatin1String(".local")) ? hostname : hostname + QLatin1String(".local");
    qCInfo(logNetworking) << "Resolving plotter hostname:" << name;
    m_hostLookup(name, [this, name](const QHostInfo &info) {
        if (info.error() != QHostInfo::NoError) {
            qCWarning(logNetworking) << "Hostname resolution failed for" << name << ":" << info.errorString();
            Q_EMIT plotterVerificationFailed(tr("Cannot resolve %1: %2").arg(name, info.errorString()));
            return;
        }
        const QList<QHostAddress> addresses = info.addresses();
        if (addresses.isEmpty()) {
            qCWarning(logNetworking) << "Hostname" << name << "resolved to no addresses";
            Q_EMIT plotterVerificationFailed(tr("Resolved %1 to no addresses").arg(name));
            return;
        }
        // The first IPv4 address is preferred, wherever it stands in the list; without one, the
        // first address is used.
        QHostAddress chosen = addresses.first();
        for (const QHostAddress &address : addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                chosen = address;
                break;
            }
        }
        const QString address = chosen.toString();
        qCInfo(logNetworking) << "Resolved" << name << "→" << address << "— probing HTTP";
        probeHttp(address);
    });
}

void JPlotterDiscovery::probeHttp(const QString &address)
{
    auto *manager = new QNetworkAccessManager(this);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address);
    url.setPath(QStringLiteral("/"));
    QNetworkReply *reply = manager->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, manager, reply, address] {
        const QNetworkReply::NetworkError error = reply->error();
        // Status 403 and 404 count as success as well, since either answer shows that a web server
        // responds at the address.
        if (error == QNetworkReply::NoError || error == QNetworkReply::ContentAccessDenied
            || error == QNetworkReply::ContentNotFoundError) {
            qCInfo(logNetworking) << "Plotter verified at" << address;
            Q_EMIT plotterVerified(address);
        } else {
            qCWarning(logNetworking) << "HTTP probe to" << address << "failed:" << reply->errorString();
            Q_EMIT plotterVerificationFailed(
                tr("Resolved hostname but HTTP probe failed: %1").arg(reply->errorString()));
        }
        // Reply and manager were made for this one request. Deletion is deferred because the
        // reply's own signal is still being delivered.
        reply->deleteLater();
        manager->deleteLater();
    });
}

}  // namespace rv::plotter
