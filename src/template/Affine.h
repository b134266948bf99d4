#pragma once

// 2x3 affine matrices in SVG order: (x, y) maps to (a·x + c·y + e, b·x + d·y + f),
// with y growing downwards.

#include <optional>

namespace rv::tmpl {

struct Affine
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    friend bool operator==(const Affine &, const Affine &) = default;
};

// R applied first, then L.
Affine multiplyAffine(const Affine &l, const Affine &r);
// None for non-finite entries, a zero or non-finite determinant, or a
// non-finite result.
std::optional<Affine> invertAffine(const Affine &m);
// Every entry within 1e-12 of the identity.
bool isIdentity(const Affine &m);
// Linear entries within tolLinear, translation within tolTranslate; NaN fails.
bool affineNear(const Affine &m, const Affine &n, double tolLinear, double tolTranslate);
// True when m is a uniform scale s > 0 turned by a multiple of 90 degrees
// (quarter turn 1 maps the x axis onto the y axis) plus any translation.
// Either output may be null.
bool decomposeQuarterTurnScale(const Affine &m, double *scale = nullptr, int *quarterTurns = nullptr);

}  // namespace rv::tmpl
