#pragma once

// A 2-D affine transform in SVG order: (x, y) maps to (a·x + c·y + e, b·x + d·y + f),
// y growing downwards. Angles are in degrees. Written coordinates depend on
// the exact rounding, so each operation keeps one fixed order of arithmetic.

#include <optional>
#include <utility>

namespace rv::base {

// How far apart two matrices' entries may lie: the linear ones (a to d) by
// `linear`, the translation (e, f) by `translation`; with `strict` the
// difference must stay below the bound rather than reach at most it. A NaN is
// never near anything.
struct AffineTolerance
{
    double linear = 0.0;
    double translation = 0.0;
    bool strict = false;
};

struct Affine
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    // What == and isIdentity() allow.
    static constexpr AffineTolerance kEqual {1e-10, 1e-10, true};

    static Affine translate(double tx, double ty);
    static Affine scale(double sx, double sy);
    static Affine rotate(double degrees);
    // About the point (cx, cy), in closed form: it rounds differently from
    // translate(cx, cy) * rotate(degrees) * translate(-cx, -cy).
    static Affine rotate(double degrees, double cx, double cy);
    static Affine skewX(double degrees);
    static Affine skewY(double degrees);

    std::pair<double, double> apply(double x, double y) const
    {
        return {a * x + c * y + e, b * x + d * y + f};
    }
    bool isFinite() const;
    bool isNear(const Affine &other, const AffineTolerance &tolerance) const;
    bool isIdentity(const AffineTolerance &tolerance = kEqual) const;

    // Equal within kEqual.
    friend bool operator==(const Affine &m, const Affine &n) { return m.isNear(n, kEqual); }
};

// `second` is applied first, then `first`.
Affine operator*(const Affine &first, const Affine &second);

// When inverse() finds a matrix singular, and how it rounds the translation.
struct InverseRule
{
    // A determinant of smaller magnitude is singular; zero always is.
    double singularBelow = 0.0;
    // Non-finite entries, determinant or inverse make the matrix singular;
    // otherwise they pass through.
    bool finiteOnly = true;
    // The translation as (c·f − d·e) / det and (b·e − a·f) / det rather than
    // as the inverse's linear part applied to −(e, f); the two round differently.
    bool cofactorTranslation = false;
};

// None when the rule finds m singular.
std::optional<Affine> inverse(const Affine &m, const InverseRule &rule = {});

// True when m is a uniform scale s > 0 turned by a multiple of 90 degrees
// (quarter turn 1 maps the x axis onto the y axis) plus any translation.
// Either output may be null.
bool decomposeQuarterTurnScale(const Affine &m, double *scale = nullptr, int *quarterTurns = nullptr);

}  // namespace rv::base
