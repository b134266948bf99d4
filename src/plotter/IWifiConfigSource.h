#pragma once

#include <QObject>

namespace rv::plotter {

// What the upload transport chooser asks about the Wi-Fi side of the plotter
// link.
class IWifiConfigSource
{
public:
    virtual ~IWifiConfigSource() = default;

    // A Wi-Fi plotter address is set.
    virtual bool isWifiConfigured() const = 0;
    // 0 not probed, 1 probing, 2 available, 3 unavailable.
    virtual int wifiAvailability() const = 0;
    // The status channel to the plotter is connected.
    virtual bool isWifiReadyForUpload() const = 0;
    // The Wi-Fi link is connecting or reconnecting.
    virtual bool isWifiConnecting() const = 0;
};

}  // namespace rv::plotter

// Lets the link manager be asked for it through its meta-object.
Q_DECLARE_INTERFACE(rv::plotter::IWifiConfigSource, "rivvel.plotter.IWifiConfigSource")
