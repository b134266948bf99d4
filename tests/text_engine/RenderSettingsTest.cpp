/*
 * Checks the settings structure by itself: that the five variation amounts are averaged into one
 * intensity between 0 and 1, and that a default-constructed object carries the expected values.
 */
#include "text_engine/RenderSettings.h"

#include <gtest/gtest.h>

using namespace text_engine;

TEST(RenderSettingsTest, IntensityFromTheAverageAmount)
{
    struct Case
    {
        std::int32_t baseline, indent, kern, size, leading;
        double intensity;
    };
    // The mean decides, not the largest amount: 0, 0, 0, 0, 49 averages 9.8 and gives 0.0, just as
    // five tens do. Five hundreds already reach 1.0, and 400 stays there.
    const Case cases[] = {{15, 15, 15, 15, 15, 0.2052}, {9, 9, 9, 9, 9, 0.0}, {0, 0, 0, 0, 49, 0.0},
        {10, 10, 10, 10, 10, 0.0}, {100, 100, 100, 100, 100, 1.0}, {400, 400, 400, 400, 400, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baseline);
        RenderSettings settings;
        settings.baseline_var = c.baseline;
        settings.indent_var = c.indent;
        settings.kern_var = c.kern;
        settings.size_var = c.size;
        settings.leading_var = c.leading;
        // The expected values are rounded to four decimals, so the tolerance is half a unit of the
        // last one.
        EXPECT_NEAR(variationIntensity(settings), c.intensity, 5e-5);
    }
    // The defaults are all 15.
    EXPECT_NEAR(variationIntensity(RenderSettings {}), 0.2052, 5e-5);
}

TEST(RenderSettingsTest, DefaultsOfTheFacade)
{
    const RenderSettings s;
    EXPECT_FALSE(s.enable_defects);
    EXPECT_EQ(s.scrunch, 15);
    EXPECT_EQ(s.max_scrunch, 0.25);
    EXPECT_TRUE(s.distort_signature);
    EXPECT_EQ(s.overflow, OverflowAllow);
    EXPECT_EQ(s.max_scale_to_fit, 10.0);
    EXPECT_EQ(s.letter_spacing, 100);
    EXPECT_EQ(s.word_spacing, 100);
    EXPECT_EQ(s.rand_seed, 1);
    EXPECT_TRUE(s.random_alt);
    EXPECT_EQ(s.font_face, "PlumoSpeculation");
    EXPECT_EQ(s.default_face, s.font_face);
    EXPECT_EQ(s.script_mode, 1);
    EXPECT_EQ(s.script_timeout, 5.0);
    EXPECT_TRUE(s.sig_enable);
    EXPECT_EQ(s.signature_scale, 1.5);
    EXPECT_FALSE(s.constrain_to_box);
}
