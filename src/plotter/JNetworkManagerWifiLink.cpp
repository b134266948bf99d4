// The link's side of the Wi-Fi link's parts: WifiProbe asks whether the
// plotter answers; the link hands it the address and announces its states.
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/SdCardFiles.h"
#include "plotter/WifiProbe.h"
#include "settings/JSettings.h"

using rvsvg::WifiProbe;

static_assert(int(WifiProbe::State::OffNetwork) == JNetworkManager::WifiProbeOffNetwork);

// What the reachability probe reads of the link and tells it.
class JNetworkManager::WifiProbeLink final : public WifiProbe::Link
{
public:
    explicit WifiProbeLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool hasSettings() const override { return m.m_settings; }
    bool wifiConfigured() const override { return m.isWifiConfigured(); }
    QString plotterAddress() const override { return m.m_settings->plotterIP(); }
    QString savedHostname() const override { return m.m_settings->plotterHostname(); }
    QString urlPrefix() const override { return m.m_urlPrefix; }
    IPlotterDiscovery *discovery() const override { return m.m_plotterDiscovery.data(); }
    void stateChanged(WifiProbe::State state) override
    {
        Q_EMIT m.wifiProbeStateChanged(WifiProbeState(state));
    }
    void becameAvailable() override
    {
        // The plotter came back while the link had given up: reconnect by itself.
        if (m.m_wifiConnState != WifiConnState::Offline || m.m_serialOpen)
            return;
        qCInfo(logNetworking) << "FIX-7: plotter reachable again while Offline — auto-resuming WiFi";
        m.reconnectFromOffline();
    }
    void addressSuggested(const QString &address) override { Q_EMIT m.wifiAddressChangedSuggestion(address); }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildWifiProbe()
{
    m_wifiProbe = std::make_unique<WifiProbe>(
        std::make_unique<WifiProbeLink>(*this), m_networkAccessor, m_httpAdmission);
    m_wifiProbe->setTuning(m_tuning);
}

JNetworkManager::WifiProbeState JNetworkManager::wifiProbeState() const
{
    return WifiProbeState(m_wifiProbe->state());
}

int JNetworkManager::wifiProbeStateInt() const
{
    return int(m_wifiProbe->state());
}

void JNetworkManager::probeWifi(bool quiet)
{
    m_wifiProbe->probe(quiet);
}
