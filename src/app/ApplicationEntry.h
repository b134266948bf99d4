#pragma once

#include <QUrl>

namespace rv::app {

// The main window, in the resources of the QML module RivvelVantorUi.
inline constexpr char kMainQmlUrl[] = "qrc:/qt-project.org/imports/RivvelVantorUi/main.qml";

// The whole run of the program, from identity to teardown, with `rootUrl` as
// the QML root (kMainQmlUrl in the application). Returns the exit status:
// 0 when a running instance took over, -1 when the root could not be
// created, otherwise the event loop's result.
int runApplication(int &argc, char **argv, const QUrl &rootUrl);

// The bundled fonts, the application font and the controls' style; before
// the first QML is loaded.
void applyApplicationLook();

}  // namespace rv::app
