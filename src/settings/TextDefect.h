#pragma once

#include <cstdint>

namespace rv::settings {

// The six handwriting-defect amounts, always in this order. Each runs 0..100.
// The settings store them; the text bridge reads them from here.
struct TextDefectValues
{
    std::int32_t leading = 0;
    std::int32_t baseline = 0;
    std::int32_t indent = 0;
    std::int32_t kerning = 0;
    std::int32_t letterSize = 0;
    std::int32_t scrunch = 0;

    friend bool operator==(const TextDefectValues &, const TextDefectValues &) = default;
};

// The master amount: the mean of the six, halves rounding up.
int textDefectAmount(const TextDefectValues &values);

// Spreads one master amount over the six while keeping their differences:
// all six move by the largest common shift whose clamped sum stays within
// six times the amount, then single units make up the rest in defect order.
TextDefectValues applyTextDefectAmount(const TextDefectValues &base, int amount);

}  // namespace rv::settings
