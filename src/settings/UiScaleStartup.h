#pragma once

#include <QString>

#include <array>
#include <optional>

namespace rv::settings {

// Set beside QT_SCALE_FACTOR when the application placed that factor itself
// from the stored interface scale, so a relaunch (which inherits the
// environment) can tell it from a factor the user set.
inline constexpr char kUiScaleMarkerEnv[] = "RV_UI_SCALE_FROM_SETTINGS";

inline constexpr std::array<int, 4> allowedUiScalePercents {75, 85, 90, 100};

bool isAllowedUiScalePercent(int percent);

// The scale-factor text to place for a stored percentage, or nothing: 100,
// a value outside the table (logged) and a factor the user set outside the
// application (text not empty, no marker) place nothing.
std::optional<QString> resolveUiScale(int percent, const QString &currentScaleFactor, bool markerPresent);

// What the process runs at, published to QML as "uiScaleStartup".
struct UiScaleStartup
{
    int effectivePercent = 100;
    bool developerOverride = false;  // a QT_SCALE_FACTOR of the user's own decided it
};

// Applies the stored interface scale to the process environment; call once,
// before the GUI application object exists. Below the Private feature level
// the stored percentage never takes effect.
UiScaleStartup applyUiScaleStartupEnv(int storedPercent, int featureLevel);

}  // namespace rv::settings
