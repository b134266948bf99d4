#pragma once

#include <QString>

namespace rv::app {

class SessionLogger;

// The block that opens every session log: product, version, system, hardware
// model and start time between two rules.
void writeSessionLogHeader(SessionLogger *logger, const QString &versionText);

// The block written once the window system is known, before the main window loads.
void writeSessionLogEnvironment(SessionLogger *logger, const QString &gpu, const QString &display,
    const QString &qtVersion, const QString &machineName);

// The DMI product name, or "Unknown Mac" when it can't be read.
QString hardwareModelName();

}  // namespace rv::app
