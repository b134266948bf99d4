/*
 * Plays the different devices that may answer an "[ESP800]" query, by adding one rule to the HTTP
 * simulator's script. Except for the silent one, they all answer with status 200, so a client has
 * to judge by the body.
 */
#include "plottersim/Esp800Responder.h"

#include "plottersim/HttpSim.h"

namespace rv::plottersim {

namespace {

constexpr int kOversizedBytes = 5000;

HttpReply replyOf(Esp800Controller controller, const QByteArray &toveraLine)
{
    switch (controller) {
    case Esp800Controller::Tovera:
        return HttpReply {200, toveraLine + "\nok\n"};
    case Esp800Controller::OtherFirmware:
        return HttpReply {200,
            "FW version: FluidNC v3.7.8 (wifi) # FW target:grbl-embedded # FW HW:Direct SD # primary sd:/sd "
            "# secondary sd:none # authentication:no # webcommunication: Sync: 81 # hostname:fluidnc # "
            "axis:3\nok\n"};
    case Esp800Controller::WebPage:
        // The page holds "FW version:" and the plotter's name inside its HTML, so a plain search
        // of the body would find them.
        return HttpReply {200,
            "<!DOCTYPE html>\n<html><head><title>Router</title></head>\n<body><h1>Welcome</h1>"
            "<p>FW version: Rivvel Tovera Firmware v9.9</p></body></html>\n"};
    case Esp800Controller::Oversized: {
        QByteArray body = toveraLine + '\n';
        // The newline counts towards the total: a 99-byte line makes 100 bytes and gets 4900 more.
        body.append(kOversizedBytes - body.size(), 'x');
        return HttpReply {200, body};
    }
    case Esp800Controller::Silent:
        return HttpReply {200, {}, 0, HttpReply::Mode::Stall};
    }
    return {};
}

}  // namespace

void serveEsp800(HttpSim &sim, Esp800Controller controller, const QByteArray &toveraLine)
{
    // The rule sees the decoded target, so the brackets are matched as themselves and not as %5B
    // and %5D.
    sim.script().when(
        QStringLiteral("^GET /command\\?commandText=\\[ESP800\\]$"), replyOf(controller, toveraLine));
}

}  // namespace rv::plottersim
