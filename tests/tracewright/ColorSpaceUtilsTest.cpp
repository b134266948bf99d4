/*
 * Checks the conversions from 8-bit RGB to Lab and HSL and back, and two colour difference
 * formulas, against fixed numbers. The conversions write their results into reference arguments,
 * so the tests declare the variables first and read them after the call. Round trips feed the
 * output of one direction into the other, and tables of known values sit beside them because two
 * directions sharing one mistake would still agree with each other. The tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "tracewright/color/ColorSpaceUtils.h"

#include <cmath>
#include <limits>

using tracewright::ColorSpaceUtils;

TEST(ColorSpaceUtils, LabOfBlackAndWhite)
{
    double L, a, b;
    ColorSpaceUtils::rgb_to_lab(0, 0, 0, L, a, b);
    EXPECT_DOUBLE_EQ(L, 0.0);
    EXPECT_DOUBLE_EQ(a, 0.0);
    EXPECT_DOUBLE_EQ(b, 0.0);

    // The four-decimal matrix leaves white slightly off the neutral axis.
    ColorSpaceUtils::rgb_to_lab(255, 255, 255, L, a, b);
    EXPECT_NEAR(L, 100.0, 1e-3);
    // The tolerance is about a hundred times smaller than the offset, so a conversion that put
    // white exactly at a = b = 0 would fail as well.
    EXPECT_NEAR(a, 0.0053, 5e-5);
    EXPECT_NEAR(b, -0.0104, 5e-5);
}

TEST(ColorSpaceUtils, LabRoundTripGivesEveryColourBack)
{
    // The loops visit all 16,777,216 byte triples. Mismatches are counted instead of asserted one
    // by one, so a broken conversion still ends with a total.
    int mismatches = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                double L, A, B;
                ColorSpaceUtils::rgb_to_lab(r, g, b, L, A, B);
                uint8_t r2, g2, b2;
                ColorSpaceUtils::lab_to_rgb(L, A, B, r2, g2, b2);
                if (r2 != r || g2 != g || b2 != b) {
                    // The increment has to stay inside this condition: it counts every mismatch,
                    // while the comparison lets just the first five print their colours.
                    if (++mismatches <= 5)
                        ADD_FAILURE() << r << "," << g << "," << b << " came back as " << int(r2) << ","
                                      << int(g2) << "," << int(b2);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ColorSpaceUtils, LabOutsideTheGamutClampsToBytes)
{
    struct Case
    {
        double L, a, b;
        // Blue is called bl here because b already names the Lab axis in the same struct.
        uint8_t r, g, bl;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // L = 150 lies above white and L = -50 below black, so the channels must saturate instead of
    // wrapping around. NaN needs a rule of its own, since converting it to an integer type is
    // undefined in C++; the expected result is black.
    const Case cases[] = {
        {150.0, 0.0, 0.0, 255, 255, 255},
        {-50.0, 0.0, 0.0, 0, 0, 0},
        {nan, nan, nan, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.L);
        // Starting at 1, a value no row expects, makes an output that was never written fail.
        uint8_t r = 1, g = 1, b = 1;
        ColorSpaceUtils::lab_to_rgb(c.L, c.a, c.b, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.bl);
    }
}

TEST(ColorSpaceUtils, HslOfKnownColours)
{
    struct Case
    {
        uint8_t r, g, b;
        double h, s, l;
    };
    // Hue is a fraction of a full turn, and saturation and lightness run from 0 to 1. For
    // 64,128,192 the largest and smallest channels differ by 128, so the hue is (4 + (64 - 128) /
    // 128) / 6 = 7/12, the lightness 256/510 and the saturation 128/254. Grey has no hue, and the
    // table fixes it at 0.
    const Case cases[] = {
        {255, 0, 0, 0.0, 1.0, 0.5},
        {0, 255, 0, 1.0 / 3.0, 1.0, 0.5},
        {0, 0, 255, 2.0 / 3.0, 1.0, 0.5},
        {128, 128, 128, 0.0, 0.0, 128.0 / 255.0},
        // Red is the largest and green below blue: the hue wraps past 5/6.
        {255, 0, 128, (6.0 - 128.0 / 255.0) / 6.0, 1.0, 0.5},
        {64, 128, 192, 7.0 / 12.0, 0.5039370078740157, 0.5019607843137255},
    };
    for (const Case &c : cases) {
        // Without the int casts the stream would print the bytes as characters.
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        double h, s, l;
        ColorSpaceUtils::rgb_to_hsl(c.r, c.g, c.b, h, s, l);
        EXPECT_NEAR(h, c.h, 1e-12);
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(l, c.l, 1e-12);
    }
}

TEST(ColorSpaceUtils, HslRoundsHalfAwayFromZeroAndRoundTrips)
{
    uint8_t r, g, b;
    // With no saturation all three channels equal the lightness times 255. Truncation would give
    // 127.
    ColorSpaceUtils::hsl_to_rgb(0.0, 0.0, 0.5, r, g, b);  // 127.5
    EXPECT_EQ(r, 128);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(b, 128);

    // The steps sample 52 × 86 × 37 = 165,464 colours. Red and green reach 255, while blue ends at
    // 252. ASSERT stops at the first mismatch, which keeps a broken conversion from flooding the
    // log.
    for (int red = 0; red < 256; red += 5) {
        for (int green = 0; green < 256; green += 3) {
            for (int blue = 0; blue < 256; blue += 7) {
                double h, s, l;
                ColorSpaceUtils::rgb_to_hsl(red, green, blue, h, s, l);
                ColorSpaceUtils::hsl_to_rgb(h, s, l, r, g, b);
                ASSERT_EQ(r, red);
                ASSERT_EQ(g, green);
                ASSERT_EQ(b, blue);
            }
        }
    }
}

TEST(ColorSpaceUtils, DeltaE76IsEuclidean)
{
    // Only a and b differ, by 3 and 4, so the distance is the square root of 9 + 16.
    EXPECT_DOUBLE_EQ(ColorSpaceUtils::delta_e_76(50, 3, 4, 50, 0, 0), 5.0);
    EXPECT_DOUBLE_EQ(ColorSpaceUtils::delta_e_76(10, 20, 30, 10, 20, 30), 0.0);
}

// The published CIEDE2000 test data (Sharma, Wu and Dalal, 2005).
TEST(ColorSpaceUtils, DeltaE2000MatchesThePublishedPairs)
{
    struct Pair
    {
        double L1, a1, b1, L2, a2, b2, expected;
    };
    // Several neighbouring rows differ by just 0.0001 in one coordinate, yet the result jumps, as
    // from 7.1792 to 7.2195. There the two hues pass the point where they are exactly opposite and
    // the mean hue flips to the other side, so these inputs must not be rounded. Pairs 7 and 8
    // include a neutral colour, whose hue is undefined.
    const Pair pairs[] = {
        {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
        {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
        {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
        {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
        {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
        {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
        {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
        {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
        {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
        {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
        {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
        {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
        {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
        {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
        {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
        {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
        {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
        {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
        {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
        {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
    };
    // Counting starts at 1 in table order, so inserting or moving a row renumbers the pairs named
    // in failure messages.
    int number = 0;
    for (const Pair &p : pairs) {
        SCOPED_TRACE(testing::Message() << "pair " << ++number);
        // The expected values carry four decimals, so a tighter tolerance would start testing
        // their rounding.
        EXPECT_NEAR(ColorSpaceUtils::delta_e_2000(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), p.expected, 1e-4);
        // The difference is symmetric.
        EXPECT_NEAR(ColorSpaceUtils::delta_e_2000(p.L2, p.a2, p.b2, p.L1, p.a1, p.b1), p.expected, 1e-4);
    }
    EXPECT_DOUBLE_EQ(ColorSpaceUtils::delta_e_2000(40, 10, -20, 40, 10, -20), 0.0);
}
