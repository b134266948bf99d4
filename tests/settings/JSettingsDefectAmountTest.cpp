// The master defect amount as JSettings offers it.
#include "settings/JSettings.h"

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"

namespace {

using rv::test::SignalLog;

// Checks the master amount that JSettings derives from six separate text defect amounts. Reading
// gives their rounded mean; writing moves the six until their mean reaches the new amount. Between
// begin and end of an adjust scope, writes start from the values held when the scope opened, so a
// spread survives a trip to the limit and back. The expected signal lists fix the order: changed
// amounts first, then one signal for the master.
class JSettingsDefectAmount : public ::testing::Test
{
protected:
    void SetUp() override { rv::test::resetSettingsStores(); }

    // Uses the single setters, each of which can signal and can end an open scope, so the tests
    // call it before they log or begin a scope.
    static void setSix(rv::settings::JSettings &settings, const rv::settings::TextDefectValues &v)
    {
        settings.setTextDefectLeading(v.leading);
        settings.setTextDefectBaseline(v.baseline);
        settings.setTextDefectIndent(v.indent);
        settings.setTextDefectKerning(v.kerning);
        settings.setTextDefectLetterSize(v.letterSize);
        settings.setTextDefectScrunch(v.scrunch);
    }
};

// An empty store gives six defaults of 20. One 100 among five zeros is 100 / 6 = 16.67, read as 17
// and not cut to 16.
TEST_F(JSettingsDefectAmount, ReadsTheRoundedMean)
{
    rv::settings::JSettings settings;
    EXPECT_EQ(settings.textDefectAmount(), 20);
    setSix(settings, {0, 0, 0, 0, 0, 100});
    EXPECT_EQ(settings.textDefectAmount(), 17);
}

TEST_F(JSettingsDefectAmount, WritingMovesAllSixAndSignalsTheAmountOnce)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);

    settings.setTextDefectAmount(50);

    EXPECT_EQ(settings.textDefectValues(), (rv::settings::TextDefectValues {50, 50, 50, 50, 50, 50}));
    EXPECT_EQ(log.entries(),
        (QStringList {"textDefectLeadingChanged(50)", "textDefectBaselineChanged(50)",
            "textDefectIndentChanged(50)", "textDefectKerningChanged(50)", "textDefectLetterSizeChanged(50)",
            "textDefectScrunchChanged(50)", "textDefectAmountChanged()"}));

    log.clear();
    settings.setTextDefectAmount(50);
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(JSettingsDefectAmount, AdjustScopeShiftsFromWhereItBegan)
{
    rv::settings::JSettings settings;
    setSix(settings, {10, 20, 30, 40, 50, 60});

    settings.beginTextDefectAmountAdjust();
    // A mean of 100 leaves no room for a spread. The values at the start of the scope have a mean
    // of 35, so writing 35 brings them back exactly.
    settings.setTextDefectAmount(100);
    EXPECT_EQ(settings.textDefectValues(), (rv::settings::TextDefectValues {100, 100, 100, 100, 100, 100}));
    settings.setTextDefectAmount(35);
    EXPECT_EQ(settings.textDefectValues(), (rv::settings::TextDefectValues {10, 20, 30, 40, 50, 60}));
    settings.endTextDefectAmountAdjust();

    // Without a scope the amount works from the current values.
    settings.setTextDefectAmount(100);
    // All six stand at 100 now, so they drop evenly and the old spread is lost.
    settings.setTextDefectAmount(35);
    EXPECT_EQ(settings.textDefectValues(), (rv::settings::TextDefectValues {35, 35, 35, 35, 35, 35}));
}

TEST_F(JSettingsDefectAmount, ChangingOneAmountEndsTheScopeAndSignalsTheAmount)
{
    rv::settings::JSettings settings;
    setSix(settings, {10, 20, 30, 40, 50, 60});
    settings.beginTextDefectAmountAdjust();
    settings.setTextDefectAmount(100);

    SignalLog log(&settings);
    settings.setTextDefectKerning(0);
    EXPECT_EQ(log.entries(), (QStringList {"textDefectKerningChanged(0)", "textDefectAmountChanged()"}));

    // The scope is closed: the amount now spreads from the current values.
    settings.setTextDefectAmount(35);
    // Five values of 100 and one 0 have a mean of about 83. Kerning cannot go below 0, so the
    // other five carry the whole sum: 6 * 35 = 210, and 210 / 5 = 42.
    EXPECT_EQ(settings.textDefectValues(), (rv::settings::TextDefectValues {42, 42, 42, 0, 42, 42}));
}

TEST_F(JSettingsDefectAmount, ResetTextDefectValuesSignalsOnlyWhatChanged)
{
    rv::settings::JSettings settings;
    // On an empty store every setter writes: an absent key never equals.
    setSix(settings, {20, 20, 70, 20, 20, 20});
    SignalLog log(&settings);
    settings.resetTextDefectValues();
    EXPECT_EQ(log.entries(), (QStringList {"textDefectIndentChanged(20)", "textDefectAmountChanged()"}));
    EXPECT_EQ(settings.textDefectValues(), (rv::settings::TextDefectValues {20, 20, 20, 20, 20, 20}));
}

}  // namespace
