#pragma once

#include <QString>

#include "settings/MachineID.h"

namespace rv::settings {

// The machine the user last had and the toolhead it carries, kept as the
// top-level keys "plotterVersion" and "toolhead" of the settings store (outside
// the "v0/" group). Every call opens its own store object; ids are plain ints.

// 1-12; 1 when nothing usable is stored. Never 0.
int savedPlotterVersion();
// Stores the text of id 0-12. Canvero 1824 and 2436 are stored as each
// other's number (older releases wrote them that way); both read back as themselves.
void savePlotterVersion(int id);
// id when it lies in 1-12, else 0.
int validPlotterVersion(int id);
// Display name of id 0-12.
QString plotterVersionDisplayName(int id);
// True for the machines the firmware supports: 1-10 and 12.
bool isSupportedPlotterVersion(int id);

// 1 or 2; 1 when nothing usable is stored.
int savedToolhead();
// Stores the value of id 0-2 (Any stores an empty value).
void saveToolhead(int id);
// Display name of id 0-2; empty for Any.
QString toolheadDisplayName(int id);

// The latest firmware the application knows, and the lowest one it provisions Wi-Fi on.
const QString &minimumProvisioningFirmwareVersion();
// The release channel of that version.
const QString &prereleaseChannelName();
// Compares "major.minor.patch…" versions after dropping one lower-case "v";
// text after the numeric part is ignored and a missing segment counts as lower.
bool isFirmwareVersionOlder(const QString &detected, const QString &required);

}  // namespace rv::settings
