#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"

namespace tracewright::watercolor {

// Kubelka-Munk physics of two watercolour pigments on white paper. Predicted
// mixes are cached per engine, also by const calls: one engine per owner and
// thread.
class TRACEWRIGHT_API ColorMixingEngine
{
public:
    // The optical description of one paint layer, per red, green and blue.
    struct KMCoefficients
    {
        std::array<float, 3> absorption {};  // K
        std::array<float, 3> scattering {};  // S
    };

    // The prediction for one mix.
    struct MixResult
    {
        Color color {0, 0, 0, 255};  // alpha always 255
        float confidence = 1.0f;  // 0..1, from the amount of paint involved
        float opacity = 1.0f;  // 0..1, coverage of the mixed layer
    };

    // One mixing recipe. A single pigment p with ΔE d to its target reads
    // {p, p, 1.0, 0.5, 0.0, p, 1.0, d}.
    struct MixingPair
    {
        Color color1;
        Color color2;
        float ratio = 0.0f;  // share of color1, 0..1
        float concentration1 = 0.0f;
        float concentration2 = 0.0f;
        Color result;  // the predicted mixed colour
        float confidence = 0.0f;
        float delta_e = 0.0f;  // to the target; 0 where no target was involved
    };

    KMCoefficients rgbToKM(const Color &color) const;
    Color kmToRGB(const KMCoefficients &coefficients) const;
    // Layers a and b by ratio (share of a) and amounts; missing paint is paper.
    KMCoefficients mixKM(const KMCoefficients &a, const KMCoefficients &b, float ratio, float concentration_a,
        float concentration_b) const;

    // Cached: a later call with an equal key returns the first result.
    MixResult predictWatercolorMix(
        const Color &c1, const Color &c2, float ratio, float concentration1, float concentration2) const;
    // Whole percents of the raw parameters folded together by XOR, so the key
    // tells mixes apart only roughly (and not every parameter triple).
    uint64_t makeMixCacheKey(
        const Color &c1, const Color &c2, float ratio, float concentration1, float concentration2) const;
    float calculateMixingConfidence(
        const Color &, const Color &, float concentration1, float concentration2) const;

    // Recipes within maxDeltaE of the target, nearest first; a negative
    // maxCount keeps them all.
    std::vector<MixingPair> findMixingCandidates(
        const Color &target, const std::vector<Color> &palette, float maxDeltaE, int maxCount);
    // Whether two saturated colours lie more than 144° apart in hue.
    bool willCreateMud(const Color &x, const Color &y);
    // Every colour the palette reaches, with the first recipe found for it.
    std::map<Color, MixingPair> generateVirtualPalette(const std::vector<Color> &palette,
        const std::vector<float> &ratios, const std::vector<float> &concentrations);
    // A straight move toward white paper.
    Color simulateWaterDilution(const Color &color, float waterAmount);
    // The nearest pigment alone, or the best pair when it is clearly better.
    // An empty palette gives an empty recipe.
    MixingPair getBestMixingStrategy(const Color &target, const std::vector<Color> &palette);
    bool isAchromatic(const Color &color) const;
    float getSaturation(const Color &color) const;
    void clearCache();

private:
    mutable std::unordered_map<uint64_t, MixResult> mix_cache;
};

}  // namespace tracewright::watercolor
