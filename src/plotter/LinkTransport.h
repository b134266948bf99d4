#pragma once

namespace rv::plotter {

// The link a command goes over, numbered as the link manager numbers its
// transports: the concerns of the link pass it back and forth as it is.
enum LinkTransport { Usb = 0, Wifi = 1 };

}  // namespace rv::plotter
