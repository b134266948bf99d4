/*
 * Pins down per-pixel colour adjustments and two variants of an edge-preserving blur on very small
 * images whose results can be worked out by hand. Recurring themes are how out-of-range settings
 * are limited, which settings leave an image untouched, and that the adjustments other than white
 * substitution keep alpha. The plain and the fast bilateral filter have to meet the same
 * expectations.
 */
#include <gtest/gtest.h>

#include <random>

#include "TestImages.h"
#include "image/BilateralFilterRadius.h"
#include "tracewright/image/ImageAdjustments.h"

using namespace tracewright;

namespace {

Image onePixel(Color c)
{
    return test_images::uniform(1, 1, c);
}

Color adjusted(Color c, HSLAdjustments a)
{
    return apply_hsl_adjustments(onePixel(c), a).pixels[0];
}

Image noise(int w, int h)
{
    // Fixed seed, and braces evaluate left to right, so the image is the same on each run. Alpha
    // is random too, which lets the identity check notice a lost alpha.
    std::mt19937 random(5);
    Image image = test_images::uniform(w, h, {0, 0, 0, 255});
    for (Color &c : image.pixels)
        c = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
    return image;
}

}  // namespace

TEST(ImageAdjustments, WhiteTestAndSubstitute)
{
    // Red, green and blue must each reach the threshold, equality included; alpha is ignored. A
    // single channel at 239 is enough to fail.
    EXPECT_TRUE(is_white_color({240, 240, 240, 0}, 240));
    EXPECT_FALSE(is_white_color({255, 255, 239, 255}, 240));
    EXPECT_TRUE(is_white_color({0, 0, 0, 0}, 0));

    Image image = test_images::uniform(2, 1, {250, 250, 250, 10});
    image.pixels[1] = {250, 239, 250, 10};
    const Color substitute {200, 180, 160, 255};
    const Image out = apply_white_substitute(image, {substitute, 240, true});
    // The whole substitute is written, so alpha changes from 10 to 255 as well.
    EXPECT_EQ(out.pixels[0], substitute);
    EXPECT_EQ(out.pixels[1], image.pixels[1]);
    // Threshold 0 would make each pixel white by the test above, yet here it switches the
    // substitution off, just like the flag on the next line.
    EXPECT_EQ(apply_white_substitute(image, {substitute, 0, true}).pixels, image.pixels);
    EXPECT_EQ(apply_white_substitute(image, {substitute, 240, false}).pixels, image.pixels);
}

TEST(ImageAdjustments, HueSaturationLightness)
{
    const Color red {200, 40, 40, 77};
    // The hue shift is limited to 180 degrees. Wrapping 400 round to 40 would give another colour.
    EXPECT_EQ(adjusted(red, {1, 0, 400}), adjusted(red, {1, 0, 180}));
    EXPECT_EQ(adjusted(red, {1, 0, 180}), (Color {40, 200, 200, 77}));
    const Color grey = adjusted(red, {0, 0, 0});
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // Lightness of about 0.502 plus 0.5 exceeds 1 and is limited to white; below, 0.392 minus 0.5
    // is limited to black.
    EXPECT_EQ(adjusted({128, 128, 128, 9}, {1, 0.5, 0}), (Color {255, 255, 255, 9}));
    EXPECT_EQ(adjusted({100, 100, 100, 9}, {1, -0.5, 0}), (Color {0, 0, 0, 9}));
    EXPECT_EQ(adjusted(red, {1, 0, 0}), red);
}

TEST(ImageAdjustments, BrightnessAndContrast)
{
    const Image image = noise(4, 4);
    EXPECT_EQ(apply_brightness_contrast(image, {0, 0}).pixels, image.pixels);
    // The lowest contrast pulls all three colour channels onto the middle value 128, whatever they
    // were.
    const Color flat = apply_brightness_contrast(onePixel({10, 200, 90, 3}), {0, -100}).pixels[0];
    EXPECT_EQ(flat, (Color {128, 128, 128, 3}));
    EXPECT_EQ(apply_brightness_contrast(onePixel({10, 200, 90, 3}), {100, 0}).pixels[0],
        (Color {255, 255, 255, 3}));
    // A NaN contrast must not reach the conversion to bytes; it acts like the lower limit, -100.
    EXPECT_EQ(apply_brightness_contrast(onePixel({10, 200, 90, 3}), {0, std::nan("")}).pixels[0], flat);
}

TEST(BilateralFilter, Radius)
{
    struct Case
    {
        double sigma;
        int radius;
        int expected;
    };
    // A positive radius is used as given. Zero or less derives it as twice sigma rounded up, at
    // least 1: 3.0 gives 6, 1.2 gives 2.4 and so 3, 0.2 gives 0.4 and so 1.
    const Case cases[] = {{0.2, -1, 1}, {3.0, 0, 6}, {3.0, 4, 4}, {1.2, -5, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(image::bilateral_filter_radius({c.sigma, 40.0, c.radius}), c.expected);
}

TEST(BilateralFilter, KeepsUniformImagesAndSmoothsWithinRegions)
{
    const Image uniform = test_images::uniform(9, 7, {30, 90, 150, 200});
    const BilateralFilterParams params {2.0, 30.0, -1};
    EXPECT_EQ(bilateral_filter(uniform, params).pixels, uniform.pixels);
    EXPECT_EQ(bilateral_filter_fast(uniform, params).pixels, uniform.pixels);
    // All neighbours lie outside a one-pixel image, so the pixel is its own average, alpha
    // included.
    EXPECT_EQ(bilateral_filter(onePixel({1, 2, 3, 4}), params).pixels[0], (Color {1, 2, 3, 4}));
    EXPECT_TRUE(bilateral_filter(Image(), params).pixels.empty());

    // A step edge stays sharp while a small ripple on either side is smoothed.
    Image step = test_images::uniform(12, 1, {20, 20, 20, 255});
    for (int x = 6; x < 12; ++x)
        step.pixels[x] = {230, 230, 230, 255};
    // The ripple of 6 is well under the range sigma of 15 and gets averaged away. The step of 210
    // is 14 sigmas, so pixels across it carry practically no weight, and the two edge pixels may
    // move by 3 at most.
    step.pixels[2] = {26, 26, 26, 255};
    for (const Image &out :
        {bilateral_filter(step, {2.0, 15.0, 3}), bilateral_filter_fast(step, {2.0, 15.0, 3})}) {
        EXPECT_LT(out.pixels[2].r, 26);
        EXPECT_LE(out.pixels[5].r, 23);
        EXPECT_GE(out.pixels[6].r, 227);
    }
}
