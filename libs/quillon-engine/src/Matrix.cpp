#include "text_engine/Matrix.h"

#include "base/NumberText.h"

#include <cmath>
#include <stdexcept>

namespace text_engine {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTolerance = 1e-10;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

bool near(double x, double y)
{
    return std::abs(x - y) < kTolerance;
}

}  // namespace

Matrix::Matrix(double a, double b, double c, double d, double e, double f)
    : a(a)
    , b(b)
    , c(c)
    , d(d)
    , e(e)
    , f(f)
{ }

Matrix Matrix::translate(double tx, double ty)
{
    return {1.0, 0.0, 0.0, 1.0, tx, ty};
}

Matrix Matrix::scale(double sx, double sy)
{
    return {sx, 0.0, 0.0, sy, 0.0, 0.0};
}

Matrix Matrix::rotate(double angle)
{
    const double r = radians(angle);
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0.0, 0.0};
}

Matrix Matrix::rotate(double angle, double cx, double cy)
{
    const double r = radians(angle);
    const double cosR = std::cos(r);
    const double sinR = std::sin(r);
    return {cosR, sinR, -sinR, cosR, cx - cx * cosR + cy * sinR, cy - cx * sinR - cy * cosR};
}

Matrix Matrix::skewX(double angle)
{
    return {1.0, 0.0, std::tan(radians(angle)), 1.0, 0.0, 0.0};
}

Matrix Matrix::skewY(double angle)
{
    return {1.0, std::tan(radians(angle)), 0.0, 1.0, 0.0, 0.0};
}

Matrix Matrix::multiply(const Matrix &m, const Matrix &n)
{
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d, m.b * n.c + m.d * n.d,
        m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

Matrix Matrix::inverse() const
{
    const double det = a * d - b * c;
    if (std::abs(det) < kTolerance)
        throw std::runtime_error("Matrix is singular");
    return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
}

std::pair<double, double> Matrix::apply(double x, double y) const
{
    return {a * x + c * y + e, b * x + d * y + f};
}

bool Matrix::isIdentity() const
{
    return *this == Matrix();
}

bool Matrix::isFinite() const
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e)
        && std::isfinite(f);
}

std::string Matrix::toString() const
{
    std::string text = "matrix(";
    const double values[] = {a, b, c, d, e, f};
    for (const double value : values) {
        if (text.back() != '(')
            text += ',';
        text += rv::base::formatNumber(value, 6);
    }
    return text + ')';
}

bool Matrix::operator==(const Matrix &other) const
{
    return near(a, other.a) && near(b, other.b) && near(c, other.c) && near(d, other.d) && near(e, other.e)
        && near(f, other.f);
}

}  // namespace text_engine
