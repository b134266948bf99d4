/*
 * Predicts how two watercolour pigments mix, and searches a palette for the mix nearest to a
 * target. Colours become Kubelka-Munk absorption and scattering values (rgbToKM), are blended
 * there together with water (mixKM) and are turned back (kmToRGB); predictWatercolorMix runs this
 * chain and stores each result in mix_cache. The palette searches all go through forEachMix, which
 * leaves out muddy pairs. The cache is written from a const method without a lock, so threads must
 * not share an engine unless the caller locks around it.
 */
#include "tracewright/watercolor/ColorMixingEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "watercolor/DeltaE.h"

namespace tracewright::watercolor {

namespace {

using MixingPair = ColorMixingEngine::MixingPair;

constexpr float kRatios[] {0.25f, 0.33f, 0.5f, 0.67f, 0.75f};
// With the five ratios these make 5 * 4 * 4 = 80 mixes for two different pigments and 4 for a
// pigment with itself.
constexpr float kConcentrations[] {0.3f, 0.4f, 0.5f, 0.6f};
// Recipes farther than this from the target aren't worth a pair of pigments.
constexpr float kBestStrategyMaxDeltaE = 20.0f;
constexpr int kBestStrategyCandidates = 3;
// A pigment this close to the target is painted as it is.
constexpr double kDirectMatchDeltaE = 5.0;

float reflectance(uint8_t channel)
{
    // rgbToKM divides by the reflectance, so it must stay above 0. Channel 0 becomes 0.001, which
    // gives an absorption of about 499.
    return std::clamp(static_cast<float>(channel) / 255.0f, 0.001f, 0.999f);
}

// Less paint than this is no paint at all.
float confidenceOf(float paint)
{
    // The halving makes a step at the limit: paint 0.1 gives 0.05, while 0.2 gives 0.2.
    const float confidence = std::min(paint, 1.0f);
    return paint < 0.2f ? confidence * 0.5f : confidence;
}

// Whole percents of a raw parameter. Negative values wrap as two's complement
// (the key only has to be the same for the same input); NaN counts as 0.
uint64_t percentBits(float value)
{
    const float percent = std::trunc(value * 100.0f);
    // The bound lies just below the largest int64_t, so the cast stays in range; infinities also
    // end up as 0. A value of 0.333 gives 33.
    if (!(std::fabs(percent) < 9.0e18f))
        return 0;
    return static_cast<uint64_t>(static_cast<int64_t>(percent));
}

struct Hsl
{
    float chroma = 0.0f;
    float saturation = 0.0f;
    float hue = 0.0f;  // in turns
};

Hsl toHsl(const Color &color)
{
    const float r = color.r / 255.0f;
    const float g = color.g / 255.0f;
    const float b = color.b / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    Hsl hsl;
    hsl.chroma = max - min;
    // Greys keep saturation and hue at 0, since the hue formula would divide by a chroma of almost
    // nothing.
    if (hsl.chroma <= 0.0001f)
        return hsl;
    const float lightness = (max + min) / 2.0f;
    hsl.saturation = lightness > 0.5f ? hsl.chroma / (2.0f - max - min) : hsl.chroma / (max + min);
    // Each sixth of the colour circle is one sector: red lies at 0, green at 2 and blue at 4. Reds
    // that lean to blue would come out negative, so they get 6 added: (255, 0, 128) gives about
    // 5.5 and thus a hue of 0.92. The comparisons with == are exact because max is a copy of one
    // of the three.
    float sector;
    if (max == r)
        sector = (g - b) / hsl.chroma + (g < b ? 6.0f : 0.0f);
    else if (max == g)
        sector = (b - r) / hsl.chroma + 2.0f;
    else
        sector = (r - g) / hsl.chroma + 4.0f;
    hsl.hue = sector / 6.0f;
    return hsl;
}

// Hands every mix of every palette pair that doesn't make mud to `visit`, as a
// recipe without a target; a pigment with itself only varies its strength
// (ratio 0.5, equal concentrations).
template <typename Ratios, typename Concentrations, typename Visit>
void forEachMix(ColorMixingEngine &engine, const std::vector<Color> &palette, const Ratios &ratios,
    const Concentrations &concentrations, Visit visit)
{
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Starting at i gives each unordered pair once, along with the pigment paired with itself.
        for (std::size_t j = i; j < palette.size(); ++j) {
            const bool samePigment = i == j;
            if (!samePigment && engine.willCreateMud(palette[i], palette[j]))
                continue;
            for (const float ratio : ratios) {
                for (const float concentration1 : concentrations) {
                    for (const float concentration2 : concentrations) {
                        // The ratio is compared exactly, so a caller's list without 0.5 yields no
                        // single-pigment mixes.
                        if (samePigment && (ratio != 0.5f || concentration1 != concentration2))
                            continue;
                        const ColorMixingEngine::MixResult mix = engine.predictWatercolorMix(
                            palette[i], palette[j], ratio, concentration1, concentration2);
                        visit(MixingPair {palette[i], palette[j], ratio, concentration1, concentration2,
                            mix.color, mix.confidence, 0.0f});
                    }
                }
            }
        }
    }
}

MixingPair directRecipe(const Color &pigment, float deltaEToTarget)
{
    // Ratio 1 with no second concentration means the pigment alone. The result is the pigment's
    // own colour, not a predicted mix.
    return {pigment, pigment, 1.0f, 0.5f, 0.0f, pigment, 1.0f, deltaEToTarget};
}

}  // namespace

ColorMixingEngine::KMCoefficients ColorMixingEngine::rgbToKM(const Color &color) const
{
    const float reflectances[3] {reflectance(color.r), reflectance(color.g), reflectance(color.b)};
    // One scattering value serves all three channels and follows the mean reflectance, from about
    // 0.5 for black to about 1 for white.
    const float scattering = 0.5f + 0.5f * (reflectances[0] + reflectances[1] + reflectances[2]) / 3.0f;
    KMCoefficients coefficients;
    for (int channel = 0; channel < 3; ++channel) {
        const float r = reflectances[channel];
        coefficients.absorption[channel] = (1.0f - r) * (1.0f - r) / (2.0f * r);
        coefficients.scattering[channel] = scattering;
    }
    return coefficients;
}

Color ColorMixingEngine::kmToRGB(const KMCoefficients &coefficients) const
{
    uint8_t channels[3];
    for (int channel = 0; channel < 3; ++channel) {
        // Solves q = (1 - R)^2 / 2R for the reflectance R. With q = 0.5 that is 1.5 - sqrt(1.25) =
        // 0.38, which is channel value 97.
        const float q = coefficients.absorption[channel] / std::max(coefficients.scattering[channel], 0.001f);
        const float radicand = q * q + 2.0f * q;
        const float r = std::clamp(1.0f + q - (radicand < 0.0f ? 0.0f : std::sqrt(radicand)), 0.0f, 1.0f);
        channels[channel] = static_cast<uint8_t>(std::round(r * 255.0f));
    }
    return {channels[0], channels[1], channels[2], 255};
}

ColorMixingEngine::KMCoefficients ColorMixingEngine::mixKM(const KMCoefficients &a, const KMCoefficients &b,
    float ratio, float concentration_a, float concentration_b) const
{
    const float total = concentration_a + concentration_b;
    KMCoefficients mixed;
    // With almost no paint there is nothing to weigh, so the shares below aren't worked out.
    if (total < 0.001f) {
        mixed.scattering = {1.0f, 1.0f, 1.0f};
        return mixed;
    }
    // Ratio and concentration both count. Ratio 0.5 with concentrations 0.6 and 0.3 gives weights
    // 0.3 and 0.15, hence shares of 2/3 and 1/3, and water fills the remaining 0.1.
    const float weightA = concentration_a * ratio;
    const float weightB = (1.0f - ratio) * concentration_b;
    float sum = weightA + weightB;
    // The weights can vanish although there is paint, as with ratio 1 and concentration_a 0.
    // Dividing by 1 then leaves both shares near 0 instead of NaN.
    if (sum < 0.001f)
        sum = 1.0f;
    const float shareA = weightA / sum;
    const float shareB = weightB / sum;
    const float water = 1.0f - std::min(total, 1.0f);
    for (int channel = 0; channel < 3; ++channel) {
        float k = shareA * a.absorption[channel] + shareB * b.absorption[channel];
        float s = shareA * a.scattering[channel] + shareB * b.scattering[channel];
        // Water leaves paper (K 0, S 1) where paint is missing.
        if (water > 0.001f) {
            k *= 1.0f - water;
            s = s * (1.0f - water) + water;
        }
        mixed.absorption[channel] = k;
        mixed.scattering[channel] = s;
    }
    return mixed;
}

ColorMixingEngine::MixResult ColorMixingEngine::predictWatercolorMix(
    const Color &c1, const Color &c2, float ratio, float concentration1, float concentration2) const
{
    // The key is made from the raw arguments, before clamping, so concentrations of 1.0 and 1.2
    // are looked up separately even though they mix alike.
    const uint64_t key = makeMixCacheKey(c1, c2, ratio, concentration1, concentration2);
    if (const auto cached = mix_cache.find(key); cached != mix_cache.end())
        return cached->second;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    concentration1 = std::clamp(concentration1, 0.0f, 1.0f);
    concentration2 = std::clamp(concentration2, 0.0f, 1.0f);
    MixResult result;
    result.color = kmToRGB(mixKM(rgbToKM(c1), rgbToKM(c2), ratio, concentration1, concentration2));
    result.confidence = confidenceOf(concentration1 + concentration2);
    // The first concentration counts in full, the second by its share: ratio 0.7 with 0.5 and 0.5
    // gives 0.5 + 0.3 * 0.5 = 0.65.
    result.opacity = std::min(concentration1 + (1.0f - ratio) * concentration2, 1.0f);
    mix_cache.emplace(key, result);
    return result;
}

uint64_t ColorMixingEngine::makeMixCacheKey(
    const Color &c1, const Color &c2, float ratio, float concentration1, float concentration2) const
{
    // The six colour channels fill the upper 48 bits and the amounts go in below as whole
    // percents. Concentrations of 0.501 and 0.509 therefore share an entry, and the result stored
    // first is returned for both until clearCache.
    const uint64_t colours = uint64_t {c1.r} << 56 | uint64_t {c1.g} << 48 | uint64_t {c1.b} << 40
        | uint64_t {c2.r} << 32 | uint64_t {c2.g} << 24 | uint64_t {c2.b} << 16;
    return colours ^ percentBits(concentration2) ^ (percentBits(concentration1) << 4)
        ^ (percentBits(ratio) << 8);
}

float ColorMixingEngine::calculateMixingConfidence(
    const Color &, const Color &, float concentration1, float concentration2) const
{
    return confidenceOf(concentration1 + concentration2);
}

std::vector<MixingPair> ColorMixingEngine::findMixingCandidates(
    const Color &target, const std::vector<Color> &palette, float maxDeltaE, int maxCount)
{
    std::vector<MixingPair> candidates;
    forEachMix(*this, palette, kRatios, kConcentrations, [&](const MixingPair &recipe) {
        const double distance = deltaE(target, recipe.result);
        if (distance > maxDeltaE)
            return;
        MixingPair candidate = recipe;
        candidate.delta_e = static_cast<float>(distance);
        candidates.push_back(candidate);
    });
    // Equal distances keep the order of forEachMix, so the same palette gives the same list each
    // time. Sorting has to come before the cut below, which keeps the nearest recipes.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const MixingPair &a, const MixingPair &b) { return a.delta_e < b.delta_e; });
    // A negative maxCount means no limit; 0 gives an empty list.
    if (maxCount >= 0 && static_cast<std::size_t>(maxCount) < candidates.size())
        candidates.resize(static_cast<std::size_t>(maxCount));
    return candidates;
}

bool ColorMixingEngine::willCreateMud(const Color &x, const Color &y)
{
    const Hsl a = toHsl(x);
    const Hsl b = toHsl(y);
    // Greys and near-greys have no hue worth comparing, so they make no mud with any colour.
    if (a.chroma <= 0.0001f || b.chroma <= 0.0001f || a.saturation < 0.1f || b.saturation < 0.1f)
        return false;
    float hueDistance = std::fabs(a.hue - b.hue);
    // Hue is a circle, so the shorter way round counts: 0.05 and 0.95 are 0.1 apart, not 0.9. Mud
    // starts beyond 0.4 of a turn, which is 144 degrees.
    if (hueDistance > 0.5f)
        hueDistance = 1.0f - hueDistance;
    return hueDistance > 0.4f;
}

std::map<Color, MixingPair> ColorMixingEngine::generateVirtualPalette(const std::vector<Color> &palette,
    const std::vector<float> &ratios, const std::vector<float> &concentrations)
{
    std::map<Color, MixingPair> reachable;
    // Pure pigments go in first and try_emplace leaves existing entries alone, so a mix that lands
    // on a pigment's colour doesn't replace it. Among mixes of equal colour the first one found
    // stays.
    for (const Color &pigment : palette)
        reachable[pigment] = directRecipe(pigment, 0.0f);
    forEachMix(*this, palette, ratios, concentrations,
        [&](const MixingPair &recipe) { reachable.try_emplace(recipe.result, recipe); });
    return reachable;
}

Color ColorMixingEngine::simulateWaterDilution(const Color &color, float waterAmount)
{
    const float water = std::clamp(waterAmount, 0.0f, 1.0f);
    const auto dilute = [water](uint8_t channel) {
        // Moves the channel towards white and drops the fraction: 100 with water 0.3 gives 70 +
        // 76.5 = 146.5, stored as 146.
        return static_cast<uint8_t>(static_cast<float>(channel) * (1.0f - water) + 255.0f * water);
    };
    return {dilute(color.r), dilute(color.g), dilute(color.b), 255};
}

MixingPair ColorMixingEngine::getBestMixingStrategy(const Color &target, const std::vector<Color> &palette)
{
    if (palette.empty())
        return {};
    double best = std::numeric_limits<double>::max();
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double distance = deltaE(target, palette[i]);
        // The strict comparison lets the earlier pigment win a tie.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    const std::vector<MixingPair> candidates
        = findMixingCandidates(target, palette, kBestStrategyMaxDeltaE, kBestStrategyCandidates);
    // With the nearest pigment at 4 that pigment is used alone, whatever the mixes offer. With it
    // at 12 and the best mix at 3 the mix is returned. When no mix comes within the limit, the
    // nearest pigment is used however far off it is.
    if (candidates.empty() || best < kDirectMatchDeltaE)
        return directRecipe(palette[nearest], static_cast<float>(best));
    return candidates.front();
}

bool ColorMixingEngine::isAchromatic(const Color &color) const
{
    const int r = color.r;
    const int g = color.g;
    const int b = color.b;
    // Channels may differ by up to 9: (100, 105, 109) counts as achromatic, (100, 105, 110)
    // doesn't.
    return std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}) < 10;
}

float ColorMixingEngine::getSaturation(const Color &color) const
{
    const float max = std::max({color.r, color.g, color.b}) / 255.0f;
    const float min = std::min({color.r, color.g, color.b}) / 255.0f;
    // Black would divide by zero. This saturation is relative to the largest channel, unlike the
    // one in toHsl: (200, 100, 50) gives 150 / 200 = 0.75.
    if (max < 0.0001f)
        return 0.0f;
    return (max - min) / max;
}

void ColorMixingEngine::clearCache()
{
    mix_cache.clear();
}

}  // namespace tracewright::watercolor
