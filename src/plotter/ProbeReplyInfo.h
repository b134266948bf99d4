#pragma once

#include <QByteArray>
#include <QString>

namespace rv::plotter {

// What a controller's answer to "[ESP800]" says about it.
struct ProbeReplyInfo
{
    bool confirmed = false;  // the answer names the plotter's own firmware
    QString firmwareVersion;  // with its leading "v"; empty when none follows the prefix
    QString hostname;  // empty when the answer carries none
};

// Reads the first line of an answer: "FW version: Rivvel Tovera Firmware v2.1.0#FW target:x#hostname:name".
ProbeReplyInfo parseProbeReply(const QByteArray &bytes);

}  // namespace rv::plotter
