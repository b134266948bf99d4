#pragma once

#include <array>

#include "settings/JSettings.h"

namespace rv::settings {

// Settings that only internal build flavours offer, each with the lowest
// feature level that may keep it. Below that level the gated readers of
// JSettings report a fixed value and resetInternalOnlySettings drops what an
// internal build left in the store.
struct InternalOnlySetting
{
    SettingId id;
    int minimumLevel;
};

inline constexpr std::array<InternalOnlySetting, 10> kInternalOnlySettings {{
    {SettingId::paperBackgroundColor, FeatureLevel::Private},
    {SettingId::vantorQueueAutoProcess, FeatureLevel::Private},
    {SettingId::sv85InstallBaseZOverride, FeatureLevel::Private},
    {SettingId::sv85EscapeMarginOverride, FeatureLevel::Private},
    {SettingId::showBuildFlavorIndicator, FeatureLevel::Private},
    {SettingId::showTooltips, FeatureLevel::Private},
    {SettingId::templateEditorGeometry, FeatureLevel::Private},
    {SettingId::templateAlignReference, FeatureLevel::Private},
    {SettingId::uiScalePercent, FeatureLevel::Private},
    {SettingId::penDebounce, FeatureLevel::Dev},
}};

// The lowest feature level that keeps the setting (Public for ordinary ones).
int internalOnlyMinimumLevel(SettingId id);

// Removes the internal-only settings above `currentLevel` when the build's
// level dropped since the last run (or the last level is unknown); at the
// public level the queue's auto-processing is removed on every call. Then
// remembers `currentLevel` under "v0/app/lastFeatureLevel".
void resetInternalOnlySettings(JSettings &settings, int currentLevel);

}  // namespace rv::settings
