/*
 * Picks USB or Wi-Fi for an upload by asking two availability sources and the stored preference at
 * the moment of the call. The choice itself is the pure function resolve(); resolveForUploadV2()
 * feeds it and asks for a toast when the result is the other transport. Two flags, one for each
 * direction, limit the toasts until the user chooses a transport again.
 */
#include "plotter/RvUploadTransportManager.h"

#include "plotter/IUsbAvailabilitySource.h"
#include "plotter/IWifiConfigSource.h"
#include "settings/JSettings.h"

namespace rv::plotter {

namespace {

constexpr int kWifiProbing = 1;

}  // namespace

RvUploadTransportManager::RvUploadTransportManager(QObject *parent)
    : QObject(parent)
{ }

void RvUploadTransportManager::setSettings(rv::settings::JSettings *settings)
{
    // Without this the settings replaced here would go on reporting their preference as the
    // current one.
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (!settings)
        return;
    m_settingsConnection = connect(settings, &rv::settings::JSettings::preferredUploadTransportChanged, this,
        [this](int t) { Q_EMIT preferredTransportChanged(t == 0 ? USB : WiFi); });
}

RvUploadTransportManager::Transport RvUploadTransportManager::preferredTransport() const
{
    if (!m_settings)
        return USB;
    return m_settings->preferredUploadTransport() == 0 ? USB : WiFi;
}

bool RvUploadTransportManager::usbAvailable() const
{
    return m_usbSource && m_usbSource->isUsbAvailable();
}

bool RvUploadTransportManager::wifiAvailable() const
{
    return m_wifiSource && m_wifiSource->isWifiConfigured() && m_wifiSource->isWifiReadyForUpload();
}

// Gives the first reason that applies, or an empty string when Wi-Fi can be used. The order
// matters: a missing address comes before any talk of connecting, and an open USB connection
// before the states of the Wi-Fi link.
QString RvUploadTransportManager::wifiUnavailableReason() const
{
    const QString notConfigured
        = tr("WiFi not configured — enter the plotter's IP address in the Machine tab.");
    if (!m_wifiSource)
        return notConfigured;
    const bool configured = m_wifiSource->isWifiConfigured();
    if (configured && m_wifiSource->isWifiReadyForUpload())
        return {};
    if (!configured)
        return notConfigured;
    if (usbAvailable())
        return tr("Connected over USB — WiFi upload is available when the plotter is connected over WiFi.");
    if (m_wifiSource->isWifiConnecting())
        return tr("Connecting to the plotter over WiFi…");
    if (m_wifiSource->wifiAvailability() == kWifiProbing)
        return tr("Checking WiFi availability…");
    return tr("Plotter not connected over WiFi — use Connect in the Machine tab.");
}

void RvUploadTransportManager::setPreferredTransport(Transport t)
{
    if (!m_settings)
        return;
    m_settings->setPreferredUploadTransport(t == USB ? 0 : 1);
    // Choosing a transport again shows the next fall-back away from it anew.
    if (t == WiFi)
        m_usbFallbackShown = false;
    else
        m_wifiFallbackShown = false;
}

RvUploadTransportManager::Resolution RvUploadTransportManager::resolveForUploadV2()
{
    const int preferred = m_settings ? m_settings->preferredUploadTransport() : 0;
    const Resolution r = resolve(usbAvailable(), wifiAvailable(), preferred);
    // Wait is no fall-back, so it shows nothing and leaves both flags as they are.
    if (preferred == 0 && r == Resolution::WiFi)
        requestFallbackToast(Resolution::WiFi);
    else if (preferred != 0 && r == Resolution::USB)
        requestFallbackToast(Resolution::USB);
    return r;
}

RvUploadTransportManager::Resolution RvUploadTransportManager::resolve(
    bool usbAvailable, bool wifiAvailable, int preferred)
{
    // With preferred 1, USB up and Wi-Fi down this gives USB; with both down it gives Wait.
    if (preferred != 0) {
        if (wifiAvailable)
            return Resolution::WiFi;
        return usbAvailable ? Resolution::USB : Resolution::Wait;
    }
    if (usbAvailable)
        return Resolution::USB;
    return wifiAvailable ? Resolution::WiFi : Resolution::Wait;
}

QString RvUploadTransportManager::usbFallbackMessage()
{
    return tr("Upload falling back to USB — plotter unreachable on WiFi.");
}

QString RvUploadTransportManager::wifiFallbackMessage()
{
    return tr("Upload falling back to WiFi — no USB connection.");
}

void RvUploadTransportManager::requestFallbackToast(Resolution direction)
{
    // A reference, so that setting shown below marks the member of this direction.
    bool &shown = direction == Resolution::USB ? m_usbFallbackShown : m_wifiFallbackShown;
    if (shown)
        return;
    shown = true;
    QString text = direction == Resolution::USB ? usbFallbackMessage() : wifiFallbackMessage();
    // The hint is added once for as long as the settings keep the flag; without settings it is
    // left out.
    if (m_settings && !m_settings->fallbackHintShown()) {
        text += tr(" (You can change the default transport in Settings.)");
        m_settings->setFallbackHintShown(true);
    }
    Q_EMIT fallbackToastRequested(text);
}

}  // namespace rv::plotter
