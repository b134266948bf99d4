#pragma once

#include <QString>

#include "settings/MachineID.h"

namespace rv::settings {

// The machine the user last had and the toolhead it carries, kept as the
// top-level keys "plotterVersion" and "toolhead" of the settings store (outside
// the "v0/" group). Every call opens its own store object; ids are plain ints.

// A catalogue id; 1 when nothing usable is stored. Never 0.
int savedPlotterVersion();
// Stores the text of id 0 or a catalogue id: "machine_" and the model's stored
// number (the Canvero 1824 and 2436 store each other's); both read back as themselves.
void savePlotterVersion(int id);
// id when it is a catalogue id, else 0.
int validPlotterVersion(int id);
// Display name of id 0 or a catalogue id (the model's machine name).
QString plotterVersionDisplayName(int id);
// True for the catalogue's machines the firmware supports (all but the Aquellon).
bool isSupportedPlotterVersion(int id);
// The machine a Wi-Fi host name names, compared without case ("canvero-1824");
// 0 when it names none.
int plotterVersionOfHostname(const QString &hostname);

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
