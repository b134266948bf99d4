/*
 * Turns the stored interface scale into QT_SCALE_FACTOR, which Qt reads when the GUI application
 * object is built. The environment is read first, resolveUiScale() then decides without touching
 * it, and the variables are cleared and written last. The marker variable tells a relaunched
 * process where its inherited factor came from.
 */
#include "settings/UiScaleStartup.h"

#include "settings/FeatureLevel.h"

#include <QDebug>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace rv::settings {

namespace {

constexpr char kScaleFactorEnv[] = "QT_SCALE_FACTOR";

// A factor of the user's own, as a percentage; 100 when it is not a number.
int percentOfOutsideFactor(const QString &factor)
{
    bool ok = false;
    const double value = factor.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 100;
    constexpr double kLimit = 1e9;  // keeps absurd factors inside int
    // Clamping comes before rounding: a factor of 1e12 is 1e14 percent, too large for int, and
    // ends as 1000000000.
    return static_cast<int>(std::lround(std::clamp(value * 100.0, -kLimit, kLimit)));
}

}  // namespace

bool isAllowedUiScalePercent(int percent)
{
    return std::find(allowedUiScalePercents.begin(), allowedUiScalePercents.end(), percent)
        != allowedUiScalePercents.end();
}

std::optional<QString> resolveUiScale(int percent, const QString &currentScaleFactor, bool markerPresent)
{
    if (percent == 100)
        return std::nullopt;
    if (!isAllowedUiScalePercent(percent)) {
        qWarning().noquote() << "Ignoring interface scale" << percent << "%: not an allowed value";
        return std::nullopt;
    }
    if (!markerPresent && !currentScaleFactor.isEmpty())
        return std::nullopt;
    // Three significant digits without trailing zeros: 85 gives "0.85" and 90 gives "0.9".
    return QString::number(percent / 100.0, 'g', 3);
}

UiScaleStartup applyUiScaleStartupEnv(int storedPercent, int featureLevel)
{
    const bool markerPresent = qEnvironmentVariableIsSet(kUiScaleMarkerEnv);
    const QString scaleFactor = qEnvironmentVariable(kScaleFactorEnv);
    const int percent = featureLevel >= FeatureLevel::Private ? storedPercent : 100;

    const std::optional<QString> factor = resolveUiScale(percent, scaleFactor, markerPresent);
    // The inherited pair is dropped even when no new factor follows; otherwise a return to 100
    // percent would keep the old scale after a relaunch.
    if (markerPresent) {
        qunsetenv(kScaleFactorEnv);
        qunsetenv(kUiScaleMarkerEnv);
    }
    if (factor) {
        qputenv(kScaleFactorEnv, factor->toUtf8());
        qputenv(kUiScaleMarkerEnv, "1");
        return {percent, false};
    }
    if (markerPresent || scaleFactor.isEmpty())
        return {100, false};
    return {percentOfOutsideFactor(scaleFactor), true};
}

}  // namespace rv::settings
