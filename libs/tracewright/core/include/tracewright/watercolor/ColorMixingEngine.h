#pragma once

#include <array>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"

namespace tracewright::watercolor {

// Kubelka-Munk physics of two watercolour pigments on white paper.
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
};

}  // namespace tracewright::watercolor
