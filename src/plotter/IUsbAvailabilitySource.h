#pragma once

#include <QObject>

namespace rv::plotter {

// What the upload transport chooser asks about the USB side of the plotter link.
class IUsbAvailabilitySource
{
public:
    virtual ~IUsbAvailabilitySource() = default;

    // The serial port to the plotter is open.
    virtual bool isUsbAvailable() const = 0;
};

}  // namespace rv::plotter

// Lets the link manager be asked for it through its meta-object.
Q_DECLARE_INTERFACE(rv::plotter::IUsbAvailabilitySource, "rivvel.plotter.IUsbAvailabilitySource")
