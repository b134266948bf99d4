#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"

namespace tracewright {

// Neutral at (1, 0, 0). Values are clamped on use: multiplier 0..2, offset
// −0.5..0.5 (lightness runs 0..1), rotation −180..180 degrees.
struct HSLAdjustments
{
    double saturation_multiplier = 1.0;
    double lightness_offset = 0.0;
    double hue_rotation_degrees = 0.0;
};

// Both −100..100 (clamped; not a number counts as −100). Brightness 100 adds
// 255; contrast −100 flattens to 128, 100 doubles distances from 128.
struct BCadjustments
{
    double brightness = 0.0;
    double contrast = 0.0;
};

// Replaces near-white pixels (r, g and b all at least the threshold) by one colour.
struct WhiteSubstituteConfig
{
    Color substitute_color {255, 255, 255, 255};
    uint8_t white_threshold = 240;
    bool enabled = false;
};

// Settings of the edge-preserving bilateral filter.
struct BilateralFilterParams
{
    double sigma_spatial = 3.0;  // pixels
    double sigma_color = 40.0;  // RGB units, 0..255 per channel
    int32_t radius = -1;  // 0 or less: ⌈2 × sigma_spatial⌉, at least 1

    friend bool operator==(const BilateralFilterParams &, const BilateralFilterParams &) = default;
};

// Bias rules of the nearest-palette-colour search. They act on fixed palette
// positions (those of the nine-colour Crayola set); all switches off makes
// the search a plain nearest colour by CIE76.
struct PaletteBiasConfig
{
    bool enable_white_bias = false;
    bool enable_hue_rules = false;
    bool enable_neutral_bias = false;
    bool use_hue_biased_distance = false;
    float white_bias_factor = 1.0f;
    float preferred_bias_factor = 1.0f;
    float neutral_bias_factor = 1.0f;
    float hue_bias_weight = 0.0f;
    float red_slot6_factor = 1.0f;
    float red_slot0_factor = 1.0f;
    std::vector<int32_t> preferred_indices {2, 4, 6};
    // Carried with the record for stored configurations; no rule reads them.
    std::vector<int32_t> secondary_indices {1, 3, 5};
    std::vector<int32_t> tertiary_indices {0, 7, 8};

    friend bool operator==(const PaletteBiasConfig &, const PaletteBiasConfig &) = default;
};

// Every function below returns a new image of the input's size and leaves the
// input alone; pixels are converted even when the settings are neutral.

// Hue rotation, saturation factor and lightness shift in HSL; alpha is kept.
TRACEWRIGHT_API Image apply_hsl_adjustments(const Image &image, const HSLAdjustments &adjustments);
// v′ = f·v + 128·(1 − f) + k per channel, rounded and clamped; alpha is kept.
TRACEWRIGHT_API Image apply_brightness_contrast(const Image &image, const BCadjustments &adjustments);

// Index of the palette colour nearest to (r, g, b) under the bias rules, 0 for
// an empty palette. `vertical_position` is the pixel's row / image height.
TRACEWRIGHT_API int nearest_palette_index_lab_biased(uint8_t r, uint8_t g, uint8_t b,
    const std::vector<Color> &palette, double vertical_position, const PaletteBiasConfig &bias);

// True when r, g and b are all at least the threshold; alpha is not looked at.
TRACEWRIGHT_API bool is_white_color(const Color &color, uint8_t threshold);
// White pixels become the substitute colour, alpha included; a copy when
// disabled or with threshold 0.
TRACEWRIGHT_API Image apply_white_substitute(const Image &image, const WhiteSubstituteConfig &config);

// Edge-preserving smoothing: exact over the square window, and as two
// one-dimensional passes (an approximation near edges).
TRACEWRIGHT_API Image bilateral_filter(const Image &image, const BilateralFilterParams &params);
TRACEWRIGHT_API Image bilateral_filter_fast(const Image &image, const BilateralFilterParams &params);

}  // namespace tracewright
