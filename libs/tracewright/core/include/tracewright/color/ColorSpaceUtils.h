#pragma once

#include <cstdint>

#include "tracewright/export.h"

namespace tracewright {

// Conversions between 8-bit sRGB and HSL or CIELAB (D65), and the CIE76 and
// CIEDE2000 colour differences. All in double precision.
class TRACEWRIGHT_API ColorSpaceUtils
{
public:
    // h, s and l in [0, 1].
    static void rgb_to_hsl(uint8_t r, uint8_t g, uint8_t b, double &h, double &s, double &l);
    // h, s and l must lie in [0, 1]; the result is not clamped.
    static void hsl_to_rgb(double h, double s, double l, uint8_t &r, uint8_t &g, uint8_t &b);

    // L in 0..100. White gives L 100 with a and b slightly off 0 (four-decimal matrix).
    static void rgb_to_lab(uint8_t r, uint8_t g, uint8_t b, double &L, double &a, double &b_out);
    // Out-of-gamut values are clamped to 0..255.
    static void lab_to_rgb(double L, double a, double b, uint8_t &r, uint8_t &g, uint8_t &b_out);

    static double delta_e_76(double L1, double a1, double b1, double L2, double a2, double b2);
    static double delta_e_2000(double L1, double a1, double b1, double L2, double a2, double b2);
};

}  // namespace tracewright
