#pragma once

#include <QHash>
#include <QHostInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "plotter/DiscoveryCandidate.h"
#include "plotter/IPlotterDiscovery.h"
#include "plotter/ProbeReplyInfo.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace rv::plotter {

class DnsSdOperation;
class IDnsSd;
struct DnsSdAddressReply;
struct DnsSdBrowseReply;
struct DnsSdResolveReply;

// Finds the plotters on the local network: a DNS-SD browse for "_http._tcp",
// each service resolved and its host looked up for IPv4 addresses, every
// local address probed once per scan with "[ESP800]"; controllers that answer
// with the plotter firmware are listed. Also confirms a plotter by its
// ".local" host name. One per process.
class JPlotterDiscovery : public IPlotterDiscovery
{
    Q_OBJECT
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(QVariantList discoveredPlotters READ discoveredPlotters NOTIFY plottersChanged)
    Q_PROPERTY(bool available READ available CONSTANT)
    // Why the last scan could not run or stopped early, for the user; empty
    // while scanning works.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    static constexpr int kDefaultRebootWaitMs = 15000;
    static constexpr int kDefaultScanTimeoutMs = 30000;
    static constexpr int kMaxConcurrentProbes = 8;
    static constexpr int kMaxProbesPerScan = 64;
    static constexpr int kProbeTimeoutMs = 3000;
    static constexpr qint64 kMaxProbeReplyBytes = 4096;

    // Looks a host name up and calls back once on this object's thread.
    using HostLookup = std::function<void(const QString &name, std::function<void(const QHostInfo &)> done)>;

    // With the platform's DNS-SD client, when the build has one.
    explicit JPlotterDiscovery(QObject *parent = nullptr);
    // With the given client; null makes discovery unavailable.
    explicit JPlotterDiscovery(std::unique_ptr<IDnsSd> dnsSd, QObject *parent = nullptr);
    ~JPlotterDiscovery() override;

    // The address of the plotter already connected over Wi-Fi, or empty.
    void setConnectedAddressProvider(std::function<QString()> provider);
    // "Rivvel Vantor Software - 4.1.91": the probes' User-Agent names it.
    void setApplicationVersionText(const QString &text) { m_versionText = text; }
    // The stock host-name prefix is read from here at every scan start.
    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }
    // The system resolver unless replaced (tests).
    void setHostLookup(HostLookup lookup);

    bool scanning() const { return m_scanning; }
    QVariantList discoveredPlotters() const { return m_discoveredPlotters; }
    bool available() const { return m_available; }
    QString problem() const { return m_problem; }

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void stopScan();
    Q_INVOKABLE void startTimedScan(int timeoutMs);
    Q_INVOKABLE void startTimedScan() { startTimedScan(kDefaultScanTimeoutMs); }
    Q_INVOKABLE int defaultRebootWaitMs() const { return kDefaultRebootWaitMs; }
    Q_INVOKABLE int defaultScanTimeoutMs() const { return kDefaultScanTimeoutMs; }
    Q_INVOKABLE void verifyPlotterByHostnameResolution(const QString &hostname) override;

    // Private use (10/8, 172.16/12, 192.168/16) or link-local (169.254/16) IPv4.
    static bool isLocalNetworkAddress(const QString &address);
    QNetworkRequest buildProbeRequest(const QString &host, quint16 port) const;

Q_SIGNALS:
    void plotterFound(QString hostname, QString ipAddress, QString friendlyName);
    void scanFinished();
    void scanningChanged();
    void plottersChanged();
    void problemChanged();

private:
    void onBrowseReply(const DnsSdBrowseReply &reply);
    void onResolveReply(const DnsSdResolveReply &reply);
    void onAddressReply(const DnsSdAddressReply &reply);
    void onServiceOperationFailed(int error);
    void onBrowseFailed(int error);
    void handleResolvedAddress(const QString &hostname, const QString &ipAddress, quint16 port);
    void startQueuedProbes();
    void probe(const DiscoveryCandidate &candidate);
    void onProbeFinished(const DiscoveryCandidate &candidate, int generation, QNetworkReply *reply);
    void addDiscoveredPlotter(const QString &hostname, const QString &ipAddress);
    void releaseServiceOperations();
    void abortProbes();
    void onScanTimeout();
    void probeHttp(const QString &address);
    void setProblem(const QString &problem);

    std::unique_ptr<IDnsSd> m_dnsSd;
    std::unique_ptr<DnsSdOperation> m_browse;
    std::vector<std::unique_ptr<DnsSdOperation>> m_serviceOperations;
    QHash<QString, quint16> m_portsByHost;
    bool m_scanning = false;
    const bool m_available;
    QVariantList m_discoveredPlotters;
    QTimer m_scanTimer;
    QNetworkAccessManager *m_probeManager = nullptr;
    QString m_problem;
    QList<DiscoveryCandidate> m_probeQueue;
    int m_probesInFlight = 0;
    int m_probesStartedThisScan = 0;
    QSet<QString> m_seenAddresses;
    int m_scanGeneration = 0;
    std::function<QString()> m_connectedAddressProvider;
    QString m_versionText;
    const rv::settings::JSettings *m_settings = nullptr;
    QString m_stockPrefix;
    HostLookup m_hostLookup;
};

}  // namespace rv::plotter
