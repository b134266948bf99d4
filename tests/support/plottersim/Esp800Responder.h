#pragma once

#include <QByteArray>

namespace rv::plottersim {

class HttpSim;

// Who answers GET "/command?commandText=[ESP800]" at a network address.
enum class Esp800Controller {
    Tovera,  // the plotter's own firmware: the given first line, then "ok"
    OtherFirmware,  // a controller running another firmware
    WebPage,  // an ordinary web server: an HTML page
    Oversized,  // the Tovera line padded to 5000 bytes
    Silent,  // takes the request and never answers
};

// The first line of the plotter's answer, reached in access-point mode.
inline constexpr char kToveraEsp800Line[]
    = "FW version: Rivvel Tovera Firmware v2.1.0#FW target:x#hostname:shop-plotter (AP mode)";

// Makes the simulator answer "[ESP800]" like that controller (the newest rule wins).
void serveEsp800(HttpSim &sim, Esp800Controller controller, const QByteArray &toveraLine = kToveraEsp800Line);

}  // namespace rv::plottersim
