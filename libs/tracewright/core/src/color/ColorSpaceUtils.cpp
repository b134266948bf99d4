/*
 * Converts 8-bit sRGB to and from HSL and CIELAB and measures how far apart two CIELAB colours
 * are. The conversions write through reference parameters, and HSL values are fractions of 1, hue
 * included. Both distance functions take Lab coordinates, so callers holding RGB go through
 * rgb_to_lab first. Nothing here keeps state between calls.
 */
#include "tracewright/color/ColorSpaceUtils.h"

#include "base/Lab.h"
#include "color/ChannelConversions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tracewright {

namespace {

constexpr double kPi = std::numbers::pi;
// D65 white point of the CIELAB conversion.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteZ = 1.08883;
constexpr double kEpsilon = 0.008856;
constexpr double kKappaSlope = 7.787;
constexpr double kOffset = 16.0 / 116.0;

double labInverse(double f)
{
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (f - kOffset) / kKappaSlope;
}

// Evaluates one channel's trapezoid over the hue circle: rising from p to q, flat at q, falling
// back, flat at p. It wraps t by a single turn, which is enough for a hue in 0..1 shifted by a
// third.
double hueToChannel(double p, double q, double t)
{
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// There is no clamp, so unit must lie in 0..1; hsl_to_rgb meets this when s and l are themselves
// in 0..1.
uint8_t roundedByte(double unit)
{
    return static_cast<uint8_t>(std::round(unit * 255.0));
}

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

double pow7(double x)
{
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}

// Hue angle in [0, 2π); 0 for the achromatic axis.
double hueAngle(double b, double aPrime)
{
    if (aPrime == 0.0 && b == 0.0)
        return 0.0;
    const double h = std::atan2(b, aPrime);
    return h < 0.0 ? h + 2.0 * kPi : h;
}

}  // namespace

void ColorSpaceUtils::rgb_to_hsl(uint8_t r, uint8_t g, uint8_t b, double &h, double &s, double &l)
{
    const double rf = r / 255.0;
    const double gf = g / 255.0;
    const double bf = b / 255.0;
    const double max = std::max({rf, gf, bf});
    const double min = std::min({rf, gf, bf});
    l = (max + min) / 2.0;
    // Greys have no hue, and d would be zero in the divisions below.
    if (max == min) {
        h = 0.0;
        s = 0.0;
        return;
    }
    const double d = max - min;
    s = l > 0.5 ? d / (2.0 - max - min) : d / (max + min);
    double sector;
    // The added 6 keeps hues between magenta and red positive. For (255, 0, 51) the sector is -0.2
    // + 6 = 5.8 and h is about 0.967.
    if (max == rf)
        sector = (gf - bf) / d + (gf < bf ? 6.0 : 0.0);
    else if (max == gf)
        sector = (bf - rf) / d + 2.0;
    else
        sector = (rf - gf) / d + 4.0;
    h = sector / 6.0;
}

void ColorSpaceUtils::hsl_to_rgb(double h, double s, double l, uint8_t &r, uint8_t &g, uint8_t &b)
{
    if (s == 0.0) {
        r = g = b = roundedByte(l);
        return;
    }
    // q and p are the highest and lowest channel values. Pure red (h = 0, s = 1, l = 0.5) gives q
    // = 1 and p = 0; red then reads the curve at 1/3 and gets q, while green at 0 gets p.
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    r = roundedByte(hueToChannel(p, q, h + 1.0 / 3.0));
    g = roundedByte(hueToChannel(p, q, h));
    b = roundedByte(hueToChannel(p, q, h - 1.0 / 3.0));
}

void ColorSpaceUtils::rgb_to_lab(uint8_t r, uint8_t g, uint8_t b, double &L, double &a, double &b_out)
{
    const rv::base::Lab<double> lab = rv::base::srgbToLab<double>(r, g, b);
    L = lab.L;
    a = lab.a;
    b_out = lab.b;
}

void ColorSpaceUtils::lab_to_rgb(double L, double a, double b, uint8_t &r, uint8_t &g, uint8_t &b_out)
{
    // Solves the forward equations L = 116 fy - 16, a = 500 (fx - fy) and b = 200 (fy - fz) for
    // the three roots.
    const double fy = (L + 16.0) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - b / 200.0;
    const double x = labInverse(fx) * kWhiteX;
    const double y = labInverse(fy);
    const double z = labInverse(fz) * kWhiteZ;
    const double red = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double green = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double blue = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    // Lab colours outside sRGB give channels below 0 or above 1. Negative ones take the linear
    // branch, so pow never sees them, and unit_to_byte then clips each channel on its own.
    r = color::unit_to_byte(color::linear_to_srgb(red));
    g = color::unit_to_byte(color::linear_to_srgb(green));
    b_out = color::unit_to_byte(color::linear_to_srgb(blue));
}

double ColorSpaceUtils::delta_e_76(double L1, double a1, double b1, double L2, double a2, double b2)
{
    const double dL = L1 - L2;
    const double da = a1 - a2;
    const double db = b1 - b2;
    return std::sqrt(dL * dL + da * da + db * db);
}

double ColorSpaceUtils::delta_e_2000(double L1, double a1, double b1, double L2, double a2, double b2)
{
    const double pow25to7 = pow7(25.0);
    const double meanChroma = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2.0;
    // Stretches the a axis by up to half for near-neutral colours; G falls towards 0 as chroma
    // grows. The constant term keeps the divisor above zero for two greys.
    const double G = 0.5 * (1.0 - std::sqrt(pow7(meanChroma) / (pow7(meanChroma) + pow25to7)));
    const double a1p = a1 * (1.0 + G);
    const double a2p = a2 * (1.0 + G);
    const double C1p = std::hypot(a1p, b1);
    const double C2p = std::hypot(a2p, b2);
    const double h1p = hueAngle(b1, a1p);
    const double h2p = hueAngle(b2, a2p);
    const bool achromatic = C1p * C2p == 0.0;

    const double dLp = L2 - L1;
    const double dCp = C2p - C1p;
    double dhp = 0.0;
    if (!achromatic) {
        // Takes the short way round the circle: from 350° to 30° the raw difference is -320°,
        // which becomes 40°.
        dhp = h2p - h1p;
        if (dhp > kPi)
            dhp -= 2.0 * kPi;
        else if (dhp < -kPi)
            dhp += 2.0 * kPi;
    }
    const double dHp = 2.0 * std::sqrt(C1p * C2p) * std::sin(dhp / 2.0);

    const double meanL = (L1 + L2) / 2.0;
    const double meanCp = (C1p + C2p) / 2.0;
    // If either colour is achromatic its hue angle is 0, so the plain sum is the other colour's
    // hue and must not be halved.
    double meanHp = h1p + h2p;
    if (!achromatic) {
        // The mean has to lie on the short arc too. For 350° and 30° the sum is 380°, so the last
        // branch gives 10° instead of 190°.
        if (std::abs(h1p - h2p) <= kPi)
            meanHp = (h1p + h2p) / 2.0;
        else if (h1p + h2p < 2.0 * kPi)
            meanHp = (h1p + h2p + 2.0 * kPi) / 2.0;
        else
            meanHp = (h1p + h2p - 2.0 * kPi) / 2.0;
    }

    const double T = 1.0 - 0.17 * std::cos(meanHp - radians(30.0)) + 0.24 * std::cos(2.0 * meanHp)
        + 0.32 * std::cos(3.0 * meanHp + radians(6.0)) - 0.20 * std::cos(4.0 * meanHp - radians(63.0));
    const double hueDegrees = meanHp * 180.0 / kPi;
    // A bell curve centred on 275°, so the rotation term RT matters mainly for blues.
    const double dTheta = radians(30.0) * std::exp(-std::pow((hueDegrees - 275.0) / 25.0, 2.0));
    const double RC = 2.0 * std::sqrt(pow7(meanCp) / (pow7(meanCp) + pow25to7));
    const double lightnessOffset = (meanL - 50.0) * (meanL - 50.0);
    const double SL = 1.0 + 0.015 * lightnessOffset / std::sqrt(20.0 + lightnessOffset);
    const double SC = 1.0 + 0.045 * meanCp;
    const double SH = 1.0 + 0.015 * meanCp * T;
    const double RT = -std::sin(2.0 * dTheta) * RC;

    const double lightness = dLp / SL;
    const double chroma = dCp / SC;
    const double hue = dHp / SH;
    // Swapping the two colours flips the sign of all three differences, which the squares and the
    // chroma-hue product cancel. DistanceCache depends on this symmetry.
    return std::sqrt(lightness * lightness + chroma * chroma + hue * hue + RT * chroma * hue);
}

}  // namespace tracewright
