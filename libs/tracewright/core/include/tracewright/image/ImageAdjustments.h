#pragma once

#include <cstdint>
#include <vector>

namespace tracewright {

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

}  // namespace tracewright
