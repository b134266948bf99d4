/*
 * Answers the link's questions from the settings object at the moment of the call and caches
 * nothing, so a changed value shows at the next call. The object is not owned; once it is
 * destroyed the QPointer turns null and the answers fall back to those without settings.
 */
#include "plotter/LinkSettings.h"

#include "settings/JSettings.h"

namespace rv::plotter {

namespace {

const QString kNoPlotterAddress = QStringLiteral("0.0.0.0");

}  // namespace

rv::settings::JSettings *LinkSettings::get() const
{
    return m_settings;
}

void LinkSettings::set(rv::settings::JSettings *settings)
{
    m_settings = settings;
}

bool LinkSettings::given() const
{
    return !m_settings.isNull();
}

QString LinkSettings::plotterAddress() const
{
    return m_settings ? m_settings->plotterIP() : QString();
}

bool LinkSettings::wifiConfigured() const
{
    if (!m_settings)
        return false;
    const QString address = m_settings->plotterIP();
    return !address.isEmpty() && address != kNoPlotterAddress;
}

QString LinkSettings::wifiAddress() const
{
    return wifiConfigured() ? plotterAddress() : QString();
}

bool LinkSettings::controlShown() const
{
    return !m_settings || m_settings->showControl();
}

bool LinkSettings::usbAutoConnect() const
{
    return !m_settings || (m_settings->autoConnectUsb() && m_settings->showControl());
}

}  // namespace rv::plotter
