#pragma once

// A 2-D affine transform in SVG order: (x, y) maps to
// (a·x + c·y + e, b·x + d·y + f). Angles are in degrees.

#include <string>
#include <utility>

namespace text_engine {

struct Matrix
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    Matrix() = default;
    Matrix(double a, double b, double c, double d, double e, double f);

    static Matrix identity() { return {}; }
    static Matrix translate(double tx, double ty);
    static Matrix scale(double sx, double sy);
    static Matrix rotate(double angle);
    // About the point (cx, cy).
    static Matrix rotate(double angle, double cx, double cy);
    static Matrix skewX(double angle);
    static Matrix skewY(double angle);
    // `second` is applied first, then `first`.
    static Matrix multiply(const Matrix &first, const Matrix &second);

    // Throws std::runtime_error "Matrix is singular".
    Matrix inverse() const;
    std::pair<double, double> apply(double x, double y) const;
    // Within 1e-10 per value.
    bool isIdentity() const;
    // Every value is a finite number, so the matrix can be written as SVG.
    bool isFinite() const;
    // "matrix(a,b,c,d,e,f)" with the numbers in shortest text.
    std::string toString() const;

    // Equal within 1e-10 per value.
    bool operator==(const Matrix &other) const;
    bool operator!=(const Matrix &other) const { return !(*this == other); }
};

inline Matrix operator*(const Matrix &first, const Matrix &second)
{
    return Matrix::multiply(first, second);
}

}  // namespace text_engine
