#pragma once

#include <QString>

namespace rv::app {

// Removes Wi-Fi credentials, host and network names, MAC addresses, user
// names in home-folder paths and G-code file names from a text bound for the
// session log, an anomaly report or a support bundle. Thread-safe.
QString redactLogText(const QString &text);

}  // namespace rv::app
