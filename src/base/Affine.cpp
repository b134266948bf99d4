/*
 * Builds, compares, combines and inverts 2-D affine matrices held as six doubles. The functions
 * keep no state: each returns a new value, and both comparisons end in isNear(), which applies one
 * tolerance to the linear entries and another to the translation. Changing the order of a sum or
 * product here can change the last digits of the results.
 */
#include "base/Affine.h"

#include <algorithm>
#include <cmath>

namespace rv::base {

namespace {

constexpr double kPi = 3.141592653589793;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// A NaN difference fails both comparisons. With strict set and a bound of 0 even equal values are
// not within it.
bool within(double difference, double bound, bool strict)
{
    const double size = std::abs(difference);
    return strict ? size < bound : size <= bound;
}

}  // namespace

Affine Affine::translate(double tx, double ty)
{
    return {1.0, 0.0, 0.0, 1.0, tx, ty};
}

Affine Affine::scale(double sx, double sy)
{
    return {sx, 0.0, 0.0, sy, 0.0, 0.0};
}

Affine Affine::rotate(double degrees)
{
    const double r = radians(degrees);
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0.0, 0.0};
}

Affine Affine::rotate(double degrees, double cx, double cy)
{
    const double r = radians(degrees);
    const double cosR = std::cos(r);
    const double sinR = std::sin(r);
    // The translation is chosen so that (cx, cy) maps to itself. For 90 degrees about (10, 0) it
    // is (10, -10) up to rounding, and (10, 0) turns to (0, 10) and moves back to (10, 0).
    return {cosR, sinR, -sinR, cosR, cx - cx * cosR + cy * sinR, cy - cx * sinR - cy * cosR};
}

Affine Affine::skewX(double degrees)
{
    return {1.0, 0.0, std::tan(radians(degrees)), 1.0, 0.0, 0.0};
}

Affine Affine::skewY(double degrees)
{
    return {1.0, std::tan(radians(degrees)), 0.0, 1.0, 0.0, 0.0};
}

bool Affine::isFinite() const
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e)
        && std::isfinite(f);
}

bool Affine::isNear(const Affine &n, const AffineTolerance &tolerance) const
{
    const double linear = tolerance.linear;
    const double translation = tolerance.translation;
    const bool strict = tolerance.strict;
    return within(a - n.a, linear, strict) && within(b - n.b, linear, strict)
        && within(c - n.c, linear, strict) && within(d - n.d, linear, strict)
        && within(e - n.e, translation, strict) && within(f - n.f, translation, strict);
}

bool Affine::isIdentity(const AffineTolerance &tolerance) const
{
    return isNear(Affine {}, tolerance);
}

Affine operator*(const Affine &m, const Affine &n)
{
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d, m.b * n.c + m.d * n.d,
        m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

std::optional<Affine> inverse(const Affine &m, const InverseRule &rule)
{
    if (rule.finiteOnly && !m.isFinite())
        return std::nullopt;
    const double det = m.a * m.d - m.b * m.c;
    // Zero needs its own test because the default singularBelow of 0 rejects nothing.
    if (det == 0.0 || std::abs(det) < rule.singularBelow || (rule.finiteOnly && !std::isfinite(det)))
        return std::nullopt;
    Affine inverse {m.d / det, -m.b / det, -m.c / det, m.a / det, 0.0, 0.0};
    if (rule.cofactorTranslation) {
        inverse.e = (m.c * m.f - m.d * m.e) / det;
        inverse.f = (m.b * m.e - m.a * m.f) / det;
    } else {
        // This reuses the linear part just computed: for a scale of 2 with e = 6, inverse.a is 0.5
        // and inverse.e is -3.
        inverse.e = -(m.e * inverse.a + m.f * inverse.c);
        inverse.f = -(m.e * inverse.b + m.f * inverse.d);
    }
    if (rule.finiteOnly && !inverse.isFinite())
        return std::nullopt;
    return inverse;
}

bool decomposeQuarterTurnScale(const Affine &m, double *scale, int *quarterTurns)
{
    if (!m.isFinite())
        return false;
    const double det = m.a * m.d - m.b * m.c;
    // Written as a negation so that a NaN, from products that overflow, is refused along with
    // mirrored and singular matrices.
    if (!(det > 0.0))
        return false;
    const double s = std::sqrt(det);
    // The tolerance grows with scales above 1 and stays at 1e-9 for smaller ones.
    const double tol = std::max(s, 1.0) * 1e-9;
    const auto near = [tol](double difference) { return within(difference, tol, false); };
    // A turned uniform scale has c = -b and d = a; once that holds, a and b alone decide the turn.
    if (!near(m.c + m.b) || !near(m.d - m.a))
        return false;

    // For a = 0, b = 2, c = -2, d = 0 the determinant is 4 and s is 2, so a is near 0, b is near
    // s, and the result is one quarter turn.
    int turns = -1;
    if (near(m.b) && near(m.a - s))
        turns = 0;
    else if (near(m.a) && near(m.b - s))
        turns = 1;
    else if (near(m.b) && near(m.a + s))
        turns = 2;
    else if (near(m.a) && near(m.b + s))
        turns = 3;
    if (turns < 0)
        return false;

    // The outputs are written only on success, so a caller's values survive a false return.
    if (scale)
        *scale = s;
    if (quarterTurns)
        *quarterTurns = turns;
    return true;
}

}  // namespace rv::base
