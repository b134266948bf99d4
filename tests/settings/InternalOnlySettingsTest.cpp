// Settings that only internal build flavours keep.
#include "settings/InternalOnlySettings.h"

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"

namespace {

// Checks how feature levels gate what JSettings reports and what resetInternalOnlySettings removes
// from the store. Most tests first write through a Dev-level JSettings, then open another instance
// at the level under test, so the values pass through the shared store and not through an object.
// The reset compares the current level with the one stored under v0/app/lastFeatureLevel, logs the
// keys it removed and records the current level. Levels are ordered numbers: Public 0, Private 1,
// Dev 2.
class InternalOnlySettings : public ::testing::Test
{
protected:
    void SetUp() override { rv::test::resetSettingsStores(); }

    // What an internal (Dev) build may have left in the store.
    static void storeInternalValues()
    {
        rv::settings::JSettings dev(nullptr, rv::settings::FeatureLevel::Dev);
        // Each value here differs from what the gated reader reports at a level too low for it,
        // such as 85 against a fixed 100, so a test can tell a gated read from a stored one.
        dev.setUiScalePercent(85);
        dev.setShowTooltips(false);
        dev.setPenDebounce(true);
        dev.setVantorQueueAutoProcess(true);
        dev.setTemplateAlignReference(2);
        // Not an internal-only setting: it is the control value that has to survive a reset.
        dev.setNumPens(4);
    }
};

TEST_F(InternalOnlySettings, GatedReadersReportFixedValuesBelowTheirLevel)
{
    storeInternalValues();
    rv::settings::JSettings dev(nullptr, rv::settings::FeatureLevel::Dev);
    // Stored as false so that the true expected at the Public level can come from the gate alone.
    dev.setShowBuildFlavorIndicator(false);

    struct Case
    {
        int level;
        int uiScale;
        bool tooltips;
        bool flavorIndicator;
        bool penDebounce;
    };
    // The gates sit at different levels: the stored 85 reads as 100 at Public and as 85 from
    // Private up, while the stored pen debounce needs Dev. Private still finds 85 after the Public
    // row, so a gated read leaves the store as it was.
    for (const Case c : {Case {rv::settings::FeatureLevel::Public, 100, true, true, false},
             Case {rv::settings::FeatureLevel::Private, 85, false, false, false},
             Case {rv::settings::FeatureLevel::Dev, 85, false, false, true}}) {
        SCOPED_TRACE(c.level);
        rv::settings::JSettings settings(nullptr, c.level);
        EXPECT_EQ(settings.uiScalePercent(), c.uiScale);
        EXPECT_EQ(settings.showTooltips(), c.tooltips);
        EXPECT_EQ(settings.showBuildFlavorIndicator(), c.flavorIndicator);
        EXPECT_EQ(settings.penDebounce(), c.penDebounce);
        // Settings outside the gate read the store at every level.
        EXPECT_TRUE(settings.vantorQueueAutoProcess());
        EXPECT_EQ(settings.templateAlignReference(), 2);
    }
}

// No last level is stored here, which the reset treats as higher than the current one.
TEST_F(InternalOnlySettings, UnknownLastLevelRemovesEverythingAboveTheCurrentLevel)
{
    storeInternalValues();
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Public);
    rv::test::MessageCapture messages;

    rv::settings::resetInternalOnlySettings(settings, rv::settings::FeatureLevel::Public);

    // The raw keys are tested because a gated reader would report its fixed value even if the key
    // were still there.
    for (const char *key : {"v0/view/uiScalePercent", "v0/view/showTooltips", "v0/penDebounce",
             "v0/vantor/autoProcess", "v0/view/templateAlignReference"}) {
        EXPECT_FALSE(settings.contains(QString::fromLatin1(key))) << key;
    }
    EXPECT_EQ(settings.numPens(), 4);
    EXPECT_EQ(settings.value(QStringLiteral("v0/app/lastFeatureLevel")).toInt(), 0);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first(),
        QStringLiteral("Reset internal-only settings for feature level 0 (last unknown ): "
                       "v0/vantor/autoProcess, v0/view/showTooltips, v0/view/templateAlignReference, "
                       "v0/view/uiScalePercent, v0/penDebounce"));
}

// The last level equals the current one, so nothing is removed, not even pen debounce, which the
// Private level cannot read.
TEST_F(InternalOnlySettings, LowerLastLevelKeepsTheStore)
{
    storeInternalValues();
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Private);
    settings.setValue(QStringLiteral("v0/app/lastFeatureLevel"), 1);
    rv::test::MessageCapture messages;

    rv::settings::resetInternalOnlySettings(settings, rv::settings::FeatureLevel::Private);

    EXPECT_TRUE(settings.contains(QStringLiteral("v0/penDebounce")));
    EXPECT_TRUE(settings.contains(QStringLiteral("v0/vantor/autoProcess")));
    EXPECT_TRUE(messages.messages().isEmpty());
}

// Going from 2 to 1 removes what needs level 2. The interface scale needs level 1 and stays.
TEST_F(InternalOnlySettings, HigherLastLevelRemovesOnlyWhatTheNewLevelLacks)
{
    storeInternalValues();
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Private);
    settings.setValue(QStringLiteral("v0/app/lastFeatureLevel"), 2);
    rv::test::MessageCapture messages;

    rv::settings::resetInternalOnlySettings(settings, rv::settings::FeatureLevel::Private);

    EXPECT_FALSE(settings.contains(QStringLiteral("v0/penDebounce")));
    EXPECT_TRUE(settings.contains(QStringLiteral("v0/view/uiScalePercent")));
    EXPECT_EQ(messages.messages(),
        QStringList {"Reset internal-only settings for feature level 1 (last 2 ): v0/penDebounce"});
    EXPECT_EQ(settings.value(QStringLiteral("v0/app/lastFeatureLevel")).toInt(), 1);
}

TEST_F(InternalOnlySettings, PublicLevelDropsQueueAutoProcessingOnEveryCall)
{
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Public);
    // Records level 0, so the second call finds a last level that is not above the current one.
    // Queue auto-processing is removed all the same.
    rv::settings::resetInternalOnlySettings(settings, rv::settings::FeatureLevel::Public);
    settings.setVantorQueueAutoProcess(true);
    settings.setShowTooltips(false);
    rv::test::MessageCapture messages;

    rv::settings::resetInternalOnlySettings(settings, rv::settings::FeatureLevel::Public);

    EXPECT_FALSE(settings.contains(QStringLiteral("v0/vantor/autoProcess")));
    EXPECT_TRUE(settings.contains(QStringLiteral("v0/view/showTooltips")));  // last level 0: not above it
    EXPECT_EQ(messages.messages(),
        QStringList {"Reset internal-only settings for feature level 0 (last 0 ): v0/vantor/autoProcess"});
}

// The level is recorded even when there is nothing to remove.
TEST_F(InternalOnlySettings, NothingToRemoveLogsNothing)
{
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Dev);
    rv::test::MessageCapture messages;
    rv::settings::resetInternalOnlySettings(settings, rv::settings::FeatureLevel::Dev);
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_EQ(settings.value(QStringLiteral("v0/app/lastFeatureLevel")).toInt(), 2);
}

}  // namespace
