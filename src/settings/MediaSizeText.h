#pragma once

#include <QString>

namespace rv::settings {

class JSettings;
class VersionManager;

// The paper as a program's settings block and the setup sheet name it: the
// standard size's name when the paper is one, else its size and orientation
// in the user's units (degrees across on the egg machine).
QString mediaSizeText(const JSettings *settings, const VersionManager *versionManager, int machine);

}  // namespace rv::settings
