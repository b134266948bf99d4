#pragma once

#include <QByteArray>
#include <QString>

namespace rv::plotter {

// How much of one peer text a log line holds.
inline constexpr qsizetype kPeerTextLogBytes = 500;

// What a peer (the plotter's controller, a device on the network) sent, made
// fit for a log line: control and format characters, line and paragraph
// separators and bytes that are not UTF-8 as \xNN escapes, so that no reply
// can start a log line of its own, and at most maxBytes of it, with the
// number of bytes left out.
QString peerTextForLog(const QByteArray &bytes, qsizetype maxBytes = kPeerTextLogBytes);
QString peerTextForLog(const QString &text, qsizetype maxBytes = kPeerTextLogBytes);

}  // namespace rv::plotter
