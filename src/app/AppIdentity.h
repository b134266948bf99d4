#pragma once

#include <QString>

#include <array>

namespace rv::app {

// The application's identity as Qt, the settings store and the session log see it.
inline constexpr char kOrganizationName[] = "Rivvel";
inline constexpr char kApplicationName[] = "Rivvel Vantor";
inline constexpr char kBareVersion[] = "4.1.91";

// "Rivvel Vantor Software - 4.1.91"
QString applicationVersionText();

// Major, minor and patch of a dotted version text: a missing part or one
// that is not a decimal number reads as 0.
std::array<int, 3> splitAppVersion(const QString &version);

// Sets organisation name, domain and application name; must run before any
// other Qt object exists so standard paths and settings resolve.
void applyApplicationIdentity();

}  // namespace rv::app
