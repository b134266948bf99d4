/*
 * Does the arithmetic of 2D affine maps held as six numbers, where x' = a*x + c*y + e and y' = b*x
 * + d*y + f. Inversion and decomposition refuse non-finite input, while the comparisons work with
 * tolerances.
 */
#include "template/Affine.h"

#include "template/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace rv::tmpl {

namespace {

using detail::within;

bool allFinite(const Affine &m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
        && std::isfinite(m.e) && std::isfinite(m.f);
}

}  // namespace

// The right factor is applied first and the left one to its result, so swapping the arguments
// generally changes the map.
Affine multiplyAffine(const Affine &l, const Affine &r)
{
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b, l.a * r.c + l.c * r.d, l.b * r.c + l.d * r.d,
        l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

std::optional<Affine> invertAffine(const Affine &m)
{
    if (!allFinite(m))
        return std::nullopt;
    const double det = m.a * m.d - m.b * m.c;
    // A zero can also come from underflow: a pure scale of 1e-200 has determinant 1e-400, which is
    // 0 in double.
    if (!std::isfinite(det) || det == 0.0)
        return std::nullopt;
    Affine inverse;
    inverse.a = m.d / det;
    inverse.b = -m.b / det;
    inverse.c = -m.c / det;
    inverse.d = m.a / det;
    // The new translation is the inverted linear part applied to (-e, -f): a scale of 2 with e =
    // 10 gives -5.
    inverse.e = -(m.e * inverse.a + m.f * inverse.c);
    inverse.f = -(m.e * inverse.b + m.f * inverse.d);
    // Dividing by a tiny determinant can overflow although the input was finite.
    if (!allFinite(inverse))
        return std::nullopt;
    return inverse;
}

bool isIdentity(const Affine &m)
{
    constexpr double kTolerance = 1e-12;
    return within(m.a - 1.0, kTolerance) && within(m.b, kTolerance) && within(m.c, kTolerance)
        && within(m.d - 1.0, kTolerance) && within(m.e, kTolerance) && within(m.f, kTolerance);
}

bool affineNear(const Affine &m, const Affine &n, double tolLinear, double tolTranslate)
{
    return within(m.a - n.a, tolLinear) && within(m.b - n.b, tolLinear) && within(m.c - n.c, tolLinear)
        && within(m.d - n.d, tolLinear) && within(m.e - n.e, tolTranslate) && within(m.f - n.f, tolTranslate);
}

bool decomposeQuarterTurnScale(const Affine &m, double *scale, int *quarterTurns)
{
    if (!allFinite(m))
        return false;
    const double det = m.a * m.d - m.b * m.c;
    // Written as a negation so that NaN is turned away too; a mirroring map has a negative
    // determinant and ends here.
    if (!(det > 0.0))
        return false;
    const double s = std::sqrt(det);
    const double tol = std::max(s, 1.0) * 1e-9;
    // Rotation with uniform scale needs d = a and c = -b; the turn then follows from whether a or
    // b carries s, and its sign. For a = 0, b = 2, c = -2, d = 0 the determinant is 4, s is 2 and
    // the result is one turn.
    if (!within(m.c + m.b, tol) || !within(m.d - m.a, tol))
        return false;

    int turns = -1;
    if (within(m.b, tol) && within(m.a - s, tol))
        turns = 0;
    else if (within(m.a, tol) && within(m.b - s, tol))
        turns = 1;
    else if (within(m.b, tol) && within(m.a + s, tol))
        turns = 2;
    else if (within(m.a, tol) && within(m.b + s, tol))
        turns = 3;
    if (turns < 0)
        return false;

    // Results are written on success only, and either pointer may be null.
    if (scale)
        *scale = s;
    if (quarterTurns)
        *quarterTurns = turns;
    return true;
}

}  // namespace rv::tmpl
