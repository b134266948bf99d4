#pragma once

// What the upload transport chooser asks about the USB side of the plotter link.
class IUsbAvailabilitySource
{
public:
    virtual ~IUsbAvailabilitySource() = default;

    // The serial port to the plotter is open.
    virtual bool isUsbAvailable() const = 0;
};
