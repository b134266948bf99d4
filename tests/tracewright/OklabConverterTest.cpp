/*
 * Pins the conversion between 8-bit RGBA and Oklab: reference values in one direction, a dense
 * round trip through both, and clamping on the way back. The palette code relies on the round
 * trip, since its colours come back from Oklab.
 */
#include <gtest/gtest.h>

#include "color/OklabConverter.h"

using tracewright::Color;
using tracewright::color::OklabColor;
using tracewright::color::OklabConverter;

TEST(OklabConverter, KnownColours)
{
    struct Case
    {
        Color color;
        float L, a, b, alpha;
    };
    // Alpha is only scaled: 51 / 255 = 0.2.
    const Case cases[] = {
        {{255, 255, 255, 255}, 1.0f, 0.0f, 0.0f, 1.0f},
        {{0, 0, 0, 0}, 0.0f, 0.0f, 0.0f, 0.0f},
        {{255, 0, 0, 51}, 0.627955f, 0.224863f, 0.125846f, 0.2f},
        {{0, 0, 255, 255}, 0.452014f, -0.032457f, -0.311528f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color.to_hex());
        const OklabColor lab = OklabConverter::rgb_to_oklab(c.color);
        // The table is rounded to six decimals, so the colour components get a tolerance.
        EXPECT_NEAR(lab.L, c.L, 1e-4);
        EXPECT_NEAR(lab.a, c.a, 1e-4);
        EXPECT_NEAR(lab.b, c.b, 1e-4);
        EXPECT_FLOAT_EQ(lab.alpha, c.alpha);
    }
}

TEST(OklabConverter, RoundTripGivesColoursBack)
{
    // Step 3 reaches both 0 and 255 (85 × 3) and tries 86³ colours. ASSERT stops at the first
    // mismatch instead of printing thousands.
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 3) {
                const Color color {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t((r + g) / 2)};
                ASSERT_EQ(OklabConverter::oklab_to_rgb(OklabConverter::rgb_to_oklab(color)), color)
                    << color.to_hex();
            }
        }
    }
}

TEST(OklabConverter, OutOfRangeValuesClamp)
{
    // Alpha is clamped like the colour channels: 3.0 gives 255, and -0.5 gives 0 below.
    EXPECT_EQ(OklabConverter::oklab_to_rgb({2.0f, 0.0f, 0.0f, 3.0f}), (Color {255, 255, 255, 255}));
    EXPECT_EQ(OklabConverter::oklab_to_rgb({-1.0f, 0.0f, 0.0f, -0.5f}), (Color {0, 0, 0, 0}));
    // Far outside the gamut: each channel clamps on its own.
    const Color saturated = OklabConverter::oklab_to_rgb({0.6f, 0.5f, 0.0f, 1.0f});
    // Red overshoots while green falls below zero, so one colour tests both ends.
    EXPECT_EQ(saturated.r, 255);
    EXPECT_EQ(saturated.g, 0);
}
