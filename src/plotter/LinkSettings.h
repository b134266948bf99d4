#pragma once

#include <QPointer>
#include <QString>

namespace rv::settings {
class JSettings;
}

namespace rv::plotter {

// The settings the link was given, as every part of the link reads them:
// the plotter's saved address, whether a Wi-Fi plotter is set and whether
// machine control is shown. Settings objects of one store share their
// values, so an address another one saved is read here too.
class LinkSettings
{
public:
    rv::settings::JSettings *get() const;
    void set(rv::settings::JSettings *settings);
    bool given() const;

    // Empty without settings.
    QString plotterAddress() const;
    // An address is saved, and it is not the one that stands for none.
    bool wifiConfigured() const;
    // The address while a Wi-Fi plotter is set, else empty.
    QString wifiAddress() const;
    // Without settings machine control counts as shown.
    bool controlShown() const;
    // A USB plotter is connected on its own while machine control is shown;
    // without settings it always is.
    bool usbAutoConnect() const;

private:
    QPointer<rv::settings::JSettings> m_settings;
};

}  // namespace rv::plotter
