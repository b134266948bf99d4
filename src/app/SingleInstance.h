#pragma once

#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QWindow;

namespace rv::app {

// The per-user name of the single-instance socket: a path in
// $XDG_RUNTIME_DIR, else in the private temporary folder, ending in
// "RivvelVantor-SingleInstance". Another user can neither claim nor reach it.
QString singleInstanceServerName();

// Makes `server` the primary instance's listener: removes a stale socket
// left by a crashed instance and listens for the same user only.
bool listenForSecondInstances(QLocalServer &server);

// Writes each URL as one UTF-8 line, then disconnects. True when every byte
// was written before the deadline.
bool sendToRunningInstance(QLocalSocket &socket, const QStringList &urls, int timeoutMs);

// Restores a minimised window and brings it, or the open modal dialog, to the front.
void raiseMainWindow(QWindow *window);

}  // namespace rv::app
