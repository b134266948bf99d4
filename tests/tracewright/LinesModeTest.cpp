/*
 * Checks hatching that sweeps parallel straight strokes over a picture, and the lookup that picks
 * a palette entry for a colour. The hatching tests work out line counts and end points from the
 * geometry, then try length limits, angles and unusable input. The lookup tests begin with no
 * rules, against the plain search in plainNearest, switch the rules on one at a time, and end by
 * comparing the map of a whole picture with single lookups. Random colours come from fixed seeds,
 * so runs repeat exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TestImages.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "fill/LinesMode.h"
#include "image/BiasedPaletteLookup.h"

using namespace tracewright;

namespace {

const Color kBlack {0, 0, 0, 255};
const Color kWhite {255, 255, 255, 255};
const std::vector<Color> kBlackWhite {kBlack, kWhite};

LinesModeConfig horizontal(double width = 5.0)
{
    LinesModeConfig config;
    config.stroke_width_mm = width;
    config.angle_degrees = 0.0;
    return config;
}

double lengthOf(const Path &path)
{
    const BezierSegment &s = path.segments.front();
    return std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
}

// Plain nearest palette colour by CIE76.
int plainNearest(const Color &c, const std::vector<Color> &palette)
{
    double L, a, b;
    ColorSpaceUtils::rgb_to_lab(c.r, c.g, c.b, L, a, b);
    int best = 0;
    // Larger than any Lab distance here, so the first entry is taken; the strict comparison then
    // keeps the earlier of two equal ones. An empty palette gives 0.
    double bestD = 1e300;
    for (size_t i = 0; i < palette.size(); ++i) {
        double L2, a2, b2;
        ColorSpaceUtils::rgb_to_lab(palette[i].r, palette[i].g, palette[i].b, L2, a2, b2);
        const double d = ColorSpaceUtils::delta_e_76(L, a, b, L2, a2, b2);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

TEST(LinesMode, SweepsTheLinesThatCrossTheImage)
{
    const std::vector<Path> paths
        = generate_lines_mode(test_images::uniform(100, 100, kBlack), kBlackWhite, horizontal(), 100, 100);
    // Indices −15…14 are swept; only −10…9 have their origin row inside the image.
    ASSERT_EQ(paths.size(), 20u);
    for (size_t k = 0; k < paths.size(); ++k) {
        SCOPED_TRACE(k);
        const Path &path = paths[k];
        EXPECT_TRUE(path.points.empty());
        ASSERT_EQ(path.segments.size(), 1u);
        const BezierSegment &s = path.segments.front();
        EXPECT_EQ(s.control1, s.start);
        EXPECT_EQ(s.control2, s.end);
        const double row = 50.0 + (static_cast<double>(k) - 10.0) * 5.0;
        // Samples run from −D in half pixels: the first inside lies just right of the edge.
        const double D = std::sqrt(20000.0);
        // D is 141.42, so (D − 50) / 0.5 = 182.84 is rounded up to 183 and the first x is −91.42 +
        // 91.5 = 0.08. The last of the 200 samples is then at 99.58, as the next would pass 100.
        const double first = 50.0 - D + 0.5 * std::ceil((D - 50.0) / 0.5);
        EXPECT_NEAR(s.start.x, first, 1e-9);
        EXPECT_EQ(s.start.y, row);
        EXPECT_NEAR(s.end.x, first + 99.5, 1e-9);  // the last sample, not the edge
        EXPECT_EQ(s.end.y, row);
        EXPECT_EQ(path.color, kBlack);
        EXPECT_EQ(path.stroke_width, 5.0);
        EXPECT_TRUE(path.metadata.empty());
    }
}

TEST(LinesMode, SegmentLengthLimits)
{
    // 60 × 80 px (D = 100 exactly) on 60 × 80 mm: 16 lines, each one stroke of
    // exactly 59.5 mm. Exactly the minimum is drawn, exactly the maximum is one path.
    const Image image = test_images::uniform(60, 80, kBlack);
    struct Case
    {
        double min, max;
        size_t perLine;
    };
    // The samples fall on exact half pixels, 0 to 59.5, because D is exact; that is why the limits
    // can be tested at equality. At a maximum of 59.4 the stroke is just too long and is cut in
    // two.
    const Case cases[] = {{59.5, 200.0, 1}, {59.5000001, 200.0, 0}, {1.0, 59.5, 1}, {1.0, 59.4, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.min);
        SCOPED_TRACE(c.max);
        LinesModeConfig config = horizontal();
        config.min_segment_mm = c.min;
        config.max_segment_mm = c.max;
        EXPECT_EQ(generate_lines_mode(image, kBlackWhite, config, 60, 80).size(), 16u * c.perLine);
    }

    // 450 mm becomes three pieces of 150 mm (pitch follows x: 5 mm is 5 / sx px).
    const double widthMm = 60.0 * 450.0 / 59.5;
    // The width makes 59.5 px measure 450 mm, and the stroke width grows by the same factor, so
    // the pitch is still 5 px: 16 lines of 3 pieces are 48.
    const std::vector<Path> pieces
        = generate_lines_mode(image, kBlackWhite, horizontal(5.0 * widthMm / 60.0), widthMm, 80);
    ASSERT_EQ(pieces.size(), 48u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(lengthOf(pieces[k]), 150.0, 1e-9);
    EXPECT_NEAR(pieces[0].segments[0].end.x, pieces[1].segments[0].start.x, 1e-9);
}

TEST(LinesMode, EquivalentAngles)
{
    const Image image = test_images::disc(40, 30);
    const std::vector<Color> palette {kBlack, {90, 60, 40, 255}, kWhite};
    // Lists the rounded end points in drawing order, so two angles count as equivalent only when
    // order and direction of the strokes agree as well. Rounding to a millionth of a millimetre
    // hides the noise of sine and cosine.
    auto run = [&](double angle, bool vertical) {
        LinesModeConfig config = horizontal(1.0);
        config.angle_degrees = angle;
        config.vertical_lines = vertical;
        std::vector<std::pair<double, double>> ends;
        for (const Path &p : generate_lines_mode(image, palette, config, 40, 30)) {
            ends.emplace_back(
                std::round(p.segments[0].start.x * 1e6), std::round(p.segments[0].start.y * 1e6));
            ends.emplace_back(std::round(p.segments[0].end.x * 1e6), std::round(p.segments[0].end.y * 1e6));
        }
        return ends;
    };
    // Without this, the equalities below could hold between empty lists.
    EXPECT_FALSE(run(0, true).empty());
    EXPECT_EQ(run(180, true), run(0, true));
    EXPECT_EQ(run(-30, true), run(150, true));
    EXPECT_EQ(run(90, false), run(0, true));
    // Near 90° the flag changes nothing, so it is not a quarter turn added to whatever angle is
    // given.
    EXPECT_EQ(run(89.9, false), run(89.9, true));
    EXPECT_NE(run(90, true), run(0, true));
}

TEST(LinesMode, WhiteAndUnusableInputsDrawNothing)
{
    const Image white = test_images::uniform(20, 20, kWhite);
    EXPECT_TRUE(generate_lines_mode(white, kBlackWhite, horizontal(2), 20, 20).empty());
    LinesModeConfig keepWhite = horizontal(2);
    keepWhite.skip_white = false;
    EXPECT_EQ(generate_lines_mode(white, kBlackWhite, keepWhite, 20, 20).size(), 10u);

    const Image black = test_images::uniform(20, 20, kBlack);
    LinesModeConfig zeroWidth = horizontal(0);
    // This is infinity, and zero times infinity is not a number, so a check for a pitch of zero or
    // less would let it through.
    zeroWidth.spacing_factor = 3.0 / 0.0;  // as the hatching passes for a zero stroke width
    EXPECT_TRUE(generate_lines_mode(black, kBlackWhite, zeroWidth, 20, 20).empty());
    EXPECT_TRUE(generate_lines_mode(black, kBlackWhite, horizontal(), 0, 0).empty());
    EXPECT_TRUE(generate_lines_mode(Image(), kBlackWhite, horizontal(), 20, 20).empty());
    // A pixel's palette index is one byte: neither no colour nor more than 256 can be mapped.
    EXPECT_TRUE(generate_lines_mode(black, {}, horizontal(), 20, 20).empty());
    EXPECT_TRUE(generate_lines_mode(black, std::vector<Color>(257, kBlack), horizontal(), 20, 20).empty());
    EXPECT_FALSE(generate_lines_mode(black, std::vector<Color>(256, kBlack), horizontal(), 20, 20).empty());
}

TEST(BiasedPaletteLookup, WithoutRulesIsThePlainNearestColour)
{
    std::mt19937 random(7);
    std::vector<Color> palette;
    for (int i = 0; i < 9; ++i)
        palette.push_back({uint8_t(random()), uint8_t(random()), uint8_t(random()), 255});
    palette.push_back(palette[3]);  // a tie keeps the first
    for (int k = 0; k < 500; ++k) {
        const Color c {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
        EXPECT_EQ(nearest_palette_index_lab_biased(c.r, c.g, c.b, palette, 0.5, PaletteBiasConfig()),
            plainNearest(c, palette));
    }
    // 0 is also the answer for an empty palette, so a caller has to rule that out before using it
    // as an index.
    EXPECT_EQ(nearest_palette_index_lab_biased(1, 2, 3, {}, 0.0, PaletteBiasConfig()), 0);
    EXPECT_EQ(nearest_palette_index_lab_biased(1, 2, 3, {kBlack, kBlack}, 0.0, PaletteBiasConfig()), 0);
}

TEST(BiasedPaletteLookup, RulesActOnTheirSlotsInOrder)
{
    // Nine slots: 0 black, 2 brown, 5 red, 6 violet, 8 white, the rest far away.
    const Color far {0, 255, 0, 255};
    // The rules go by slot number, so the order must stay; the green in between only fills places
    // and is far from the colours asked for.
    const std::vector<Color> palette {
        kBlack, far, {150, 100, 60, 255}, far, far, {220, 20, 30, 255}, {140, 40, 160, 255}, far, kWhite};
    // change edits a fresh default config, so the lines below cannot affect each other. row is the
    // height in the picture as a fraction, 0 at the top.
    auto index = [&](Color c, double row, auto change) {
        PaletteBiasConfig bias;
        change(bias);
        return nearest_palette_index_lab_biased(c.r, c.g, c.b, palette, row, bias);
    };
    const Color grey {50, 50, 50, 255};
    const Color lightGrey {225, 225, 225, 255};
    const Color darkRed {150, 40, 40, 255};
    const auto none = [](PaletteBiasConfig &) {};
    // Factors scale a slot's distance: at 0.01 brown seems a hundred times nearer and beats black
    // for a dark grey.
    const auto neutral = [](PaletteBiasConfig &b) {
        b.enable_neutral_bias = true;
        b.neutral_bias_factor = 0.01f;
    };
    const auto white = [](PaletteBiasConfig &b) {
        b.enable_white_bias = true;
        b.white_bias_factor = 0.01f;
    };
    const auto hue = [](PaletteBiasConfig &b) { b.enable_hue_rules = true; };
    EXPECT_EQ(index(grey, 0.1, none), 0);
    EXPECT_EQ(index(grey, 0.1, neutral), 2);
    EXPECT_EQ(index(grey, 0.4, neutral), 0);  // only above the row limit
    EXPECT_EQ(index(lightGrey, 0.9, none), 8);
    EXPECT_EQ(index({200, 200, 200, 255}, 0.9, white), index({200, 200, 200, 255}, 0.9, none));  // not light
    EXPECT_EQ(index({235, 200, 200, 255}, 0.9, white), 8);
    // A dark red is nearer brown; the fixed 0.6 on slot 5 wins it for red.
    EXPECT_EQ(index(darkRed, 0.5, none), 2);
    EXPECT_EQ(index(darkRed, 0.5, hue), 5);
    // Rule P: a preferred slot within 30 gets its factor (violet here; not for red hues).
    const Color nearViolet {135, 45, 150, 255};
    // Violet wins for this colour with or without help, so the rule is made visible the other way
    // round: a factor of 100 pushes the slot away and black wins.
    const auto unprefer = [](PaletteBiasConfig &b) {
        b.enable_hue_rules = true;
        b.preferred_bias_factor = 100.0f;
    };
    EXPECT_EQ(index(nearViolet, 0.5, hue), 6);
    EXPECT_EQ(index(nearViolet, 0.5, unprefer), 0);
    EXPECT_EQ(index({170, 60, 50, 255}, 0.5, unprefer), 5);  // red: rule R, not P
}

TEST(BiasedPaletteLookup, TheWholeImageMapEqualsOneLookupPerPixel)
{
    std::mt19937 random(3);
    Image image = test_images::uniform(40, 30, kBlack);
    // At most 4 × 3 × 4 = 48 colours on 1200 pixels. The same colour can turn up above and below
    // the row limit of the neutral rule, so a memo must not carry an answer from one side to the
    // other.
    for (Color &c : image.pixels)  // few distinct colours, so the memo is used
        c = {uint8_t(random() % 4 * 80), uint8_t(random() % 3 * 120), uint8_t(random() % 4 * 80), 255};
    // Four slots only: the hue rules are on although slots 5 and 6 do not exist.
    const std::vector<Color> palette {kBlack, Color {0, 200, 0, 255}, {150, 100, 60, 255}, kWhite};
    PaletteBiasConfig bias;
    bias.enable_neutral_bias = bias.enable_hue_rules = true;
    bias.neutral_bias_factor = 0.2f;
    const std::vector<uint8_t> map = image::palette_index_map(image, palette, bias);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Color &c = image.pixels[y * image.width + x];
            EXPECT_EQ(map[y * image.width + x],
                nearest_palette_index_lab_biased(c.r, c.g, c.b, palette, double(y) / image.height, bias));
        }
    }
}
