/*
 * Compares, searches and mixes colours for palette work. The search asks matching_distance for
 * each candidate, which for RGB and OKLAB leads back to the distance functions here. The cv::Vec3b
 * functions read channels in BGR order and treat hue as a fraction of a turn.
 * hue_biased_color_distance combines the hue and saturation helpers with CIEDE2000, while
 * km_blend_color works on reflectances, channel by channel.
 */
#include "tracewright/color/ColorUtils.h"

#include "color/ChannelConversions.h"
#include "color/ColorDistance.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "color/OklabConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tracewright::color_utils {

namespace {

struct UnitChannels
{
    float red;
    float green;
    float blue;
    float max;
    float min;
};

UnitChannels unitChannels(const cv::Vec3b &bgr)
{
    UnitChannels channels;
    channels.red = bgr[2] / 255.0f;
    channels.green = bgr[1] / 255.0f;
    channels.blue = bgr[0] / 255.0f;
    channels.max = std::max({channels.red, channels.green, channels.blue});
    channels.min = std::min({channels.red, channels.green, channels.blue});
    return channels;
}

// HSL saturation, 0 for black and white.
float saturation(const cv::Vec3b &bgr)
{
    const UnitChannels c = unitChannels(bgr);
    if (c.max < 1e-6f)
        return 0.0f;
    const float lightness = (c.max + c.min) / 2.0f;
    // White would make the divisor below zero, as black would without the check above.
    if (lightness >= 1.0f)
        return 0.0f;
    return std::clamp((c.max - c.min) / (1.0f - std::abs(2.0f * lightness - 1.0f)), 0.0f, 1.0f);
}

// Kubelka-Munk absorption over scattering of a reflectance.
float absorptionOverScattering(float reflectance)
{
    // Keeps the division finite for a zero channel, whose ratio is then about 499.
    reflectance = std::max(reflectance, 0.001f);
    return (1.0f - reflectance) * (1.0f - reflectance) / (2.0f * reflectance);
}

}  // namespace

double distance_squared_rgb_sse2(const Color &c1, const Color &c2)
{
    const double dr = double(c1.r) - double(c2.r);
    const double dg = double(c1.g) - double(c2.g);
    const double db = double(c1.b) - double(c2.b);
    return dr * dr + dg * dg + db * db;
}

double distance_oklab(const Color &c1, const Color &c2)
{
    const color::OklabColor o1 = color::OklabConverter::rgb_to_oklab(c1);
    const color::OklabColor o2 = color::OklabConverter::rgb_to_oklab(c2);
    const float dL = o1.L - o2.L;
    const float da = o1.a - o2.a;
    const float db = o1.b - o2.b;
    const float distance = std::sqrt(dL * dL + da * da + db * db);
    // The factor puts black to white at about 100, a scale on which the search's stopping distance
    // of 1 is small.
    return static_cast<double>(distance) * 100.0;
}

int32_t find_nearest_color_index(
    const Color &color, const std::vector<Color> &colors, const NearestColorOptions &options)
{
    if (colors.empty())
        return -1;
    // Good enough to stop at. RGB distances are squared, so 3 means no channel differs by more
    // than 1. The first such entry wins even if a later one is closer, so the order of colors
    // matters.
    const double earlyStop = options.space == ColorSpace::RGB ? 3.0 : 1.0;
    double best = std::numeric_limits<double>::max();
    int32_t bestIndex = 0;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const std::optional<double> distance = color::matching_distance(color, colors[i], options.space);
        // The strict comparison keeps the earlier of two equal entries. If no distance is
        // available for the space, index 0 is returned.
        if (!distance || !(*distance < best))
            continue;
        best = *distance;
        bestIndex = static_cast<int32_t>(i);
        if (best <= earlyStop)
            return bestIndex;
    }
    return bestIndex;
}

float get_hue_from_bgr(const cv::Vec3b &bgr)
{
    const UnitChannels c = unitChannels(bgr);
    const float d = c.max - c.min;
    // Greys report hue 0, the same as red, so callers must look at saturation before trusting it.
    if (d < 1e-6f)
        return 0.0f;
    float sector;
    if (c.max == c.red)
        sector = (c.green - c.blue) / d + (c.green < c.blue ? 6.0f : 0.0f);
    else if (c.max == c.green)
        sector = (c.blue - c.red) / d + 2.0f;
    else
        sector = (c.red - c.green) / d + 4.0f;
    return sector / 6.0f;
}

// Both hues must be in 0..1. For 0.95 and 0.05 the direct gap is 0.9, so the way across 0 wins
// with 0.1.
float hue_distance(float h1, float h2)
{
    const float d = std::abs(h1 - h2);
    return 1.0f - d < d ? 1.0f - d : d;
}

double hue_biased_color_distance(const cv::Vec3b &c1, const cv::Vec3b &c2, float weight)
{
    double L1, a1, b1, L2, a2, b2;
    ColorSpaceUtils::rgb_to_lab(c1[2], c1[1], c1[0], L1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(c2[2], c2[1], c2[0], L2, a2, b2);
    const double deltaE = ColorSpaceUtils::delta_e_2000(L1, a1, b1, L2, a2, b2);
    const float hueDifference = hue_distance(get_hue_from_bgr(c1), get_hue_from_bgr(c2));
    // Taking the smaller saturation silences the term when either colour is grey and its hue means
    // nothing. With weight 0.5, saturations 0.8 and 0.6 and a hue gap of 0.1, the bias is 0.03 and
    // adds 3.
    const float bias = weight * std::min(saturation(c1), saturation(c2)) * hueDifference;
    return deltaE + static_cast<double>(bias) * 100.0;
}

cv::Vec3b km_blend_color(const cv::Vec3b &c1, const cv::Vec3b &c2, float ratio)
{
    const float share = std::clamp(ratio, 0.0f, 1.0f);
    cv::Vec3b mixed;
    for (int channel = 0; channel < 3; ++channel) {
        // The ratio is the share of c1. Averaging happens on absorption over scattering, so dark
        // colours dominate: equal parts of white and black come out almost black.
        const float ks = share * absorptionOverScattering(c1[channel] / 255.0f)
            + (1.0f - share) * absorptionOverScattering(c2[channel] / 255.0f);
        // Inverts absorptionOverScattering: ks = 0.25 gives 1.25 - 0.75 = 0.5.
        const float reflectance = 1.0f + ks - std::sqrt(ks * (ks + 2.0f));
        mixed[channel] = color::unit_to_byte(std::clamp(reflectance, 0.0f, 1.0f));
    }
    return mixed;
}

}  // namespace tracewright::color_utils
