#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::plotter {

class IUsbAvailabilitySource;
class IWifiConfigSource;

// Chooses the transport of the next upload: the preferred one when it is
// available, else the other one (telling the user once per run with a
// toast), else neither. Every property is computed from the sources on each
// read; nothing is cached.
class RvUploadTransportManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Transport preferredTransport READ preferredTransport WRITE setPreferredTransport NOTIFY
            preferredTransportChanged)
    Q_PROPERTY(bool usbAvailable READ usbAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(bool wifiAvailable READ wifiAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(QString wifiUnavailableReason READ wifiUnavailableReason NOTIFY availabilityChanged)
    Q_PROPERTY(bool waitingForTransport READ waitingForTransport NOTIFY availabilityChanged)

public:
    enum Transport { USB = 0, WiFi = 1 };
    Q_ENUM(Transport)
    enum class Resolution { USB = 0, WiFi = 1, Wait = -1 };
    Q_ENUM(Resolution)

    explicit RvUploadTransportManager(QObject *parent = nullptr);

    void setSettings(rv::settings::JSettings *settings);
    void setWifiConfigSource(IWifiConfigSource *source) { m_wifiSource = source; }
    void setUsbAvailabilitySource(IUsbAvailabilitySource *source) { m_usbSource = source; }

    Transport preferredTransport() const;
    bool usbAvailable() const;
    bool wifiAvailable() const;
    QString wifiUnavailableReason() const;
    bool waitingForTransport() const { return !usbAvailable() && !wifiAvailable(); }

    Q_INVOKABLE void setPreferredTransport(Transport t);
    Q_INVOKABLE void notifyAvailabilityChanged() { Q_EMIT availabilityChanged(); }
    // Emits the fall-back toast when the preferred transport is not the one chosen.
    Q_INVOKABLE Resolution resolveForUploadV2();

    // preferred: 0 USB, any other value Wi-Fi.
    static Resolution resolve(bool usbAvailable, bool wifiAvailable, int preferred);
    static QString usbFallbackMessage();
    static QString wifiFallbackMessage();

Q_SIGNALS:
    void preferredTransportChanged(Transport t);
    void fallbackToastRequested(QString text);
    void availabilityChanged();

private:
    void requestFallbackToast(Resolution direction);

    rv::settings::JSettings *m_settings = nullptr;
    QMetaObject::Connection m_settingsConnection;
    IWifiConfigSource *m_wifiSource = nullptr;
    IUsbAvailabilitySource *m_usbSource = nullptr;
    bool m_usbFallbackShown = false;
    bool m_wifiFallbackShown = false;
};

}  // namespace rv::plotter
