/*
 * Measures the extent of SVG-style path data after a matrix is applied, and places such extents in
 * a frame. A walker reads commands one by one, tracks the pen position and adds mapped points to a
 * caller's box, using either curve extrema or the looser control points. A union routine uses
 * cheap outer boxes to decide which exact measurements are needed, and a fitting routine turns a
 * finished box into a scale and shift. An invalid box means empty throughout, and its coordinates
 * mustn't be read.
 */
#include "text_engine/InkBounds.h"

#include "AsciiText.h"
#include "base/NumberText.h"

#include <algorithm>
#include <cmath>

namespace text_engine {

void InkBounds::add(double x, double y)
{
    // The first point sets all four edges; otherwise the default coordinates would be taken for
    // ink.
    if (!valid) {
        minX = maxX = x;
        minY = maxY = y;
        valid = true;
        return;
    }
    if (x < minX)
        minX = x;
    if (x > maxX)
        maxX = x;
    if (y < minY)
        minY = y;
    if (y > maxY)
        maxY = y;
}

void InkBounds::add(const InkBounds &other)
{
    if (!other.valid)
        return;
    // Two opposite corners are enough to carry the whole box over.
    add(other.minX, other.minY);
    add(other.maxX, other.maxY);
}

namespace {

// Curve coefficients this small count as zero, which avoids dividing by them.
constexpr double kNearZero = 1e-12;

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

Point operator+(Point p, Point q)
{
    return {p.x + q.x, p.y + q.y};
}

// Point mirrored through the centre: (3, 4) about (5, 5) becomes (7, 6). Smooth curves get their
// implied control point this way.
Point reflect(Point centre, Point p)
{
    return {2.0 * centre.x - p.x, 2.0 * centre.y - p.y};
}

double quadraticAt(double p0, double p1, double p2, double t)
{
    const double s = 1.0 - t;
    return s * s * p0 + 2.0 * s * t * p1 + t * t * p2;
}

double cubicAt(double p0, double p1, double p2, double p3, double t)
{
    const double s = 1.0 - t;
    return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
}

// Serves a single run: position and pen state aren't reset, and the matrix and box are held by
// reference, so both must outlive the walker. Malformed data ends the walk without an error, and
// the box keeps what was added before it.
class PathBoundsWalker
{
public:
    PathBoundsWalker(std::string_view text, const Matrix &matrix, bool hullOnly, InkBounds &box)
        : text_(text)
        , matrix_(matrix)
        , hullOnly_(hullOnly)
        , box_(box)
    { }

    void run()
    {
        // Zero means no command yet, so data that begins with a number stops at once.
        char previous = 0;
        for (;;) {
            skipSeparators();
            if (pos_ >= text_.size())
                return;
            char command = text_[pos_];
            if (detail::isAsciiLetter(command)) {
                ++pos_;
            } else {
                // Further numbers repeat the previous command; Z takes none.
                if (previous == 0 || previous == 'Z' || previous == 'z')
                    return;
                command = previous;
            }
            if (!step(command, previous))
                return;
        }
    }

private:
    void skipSeparators()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != '\t' && c != '\n' && c != '\r' && c != ' ' && c != ',')
                return;
            ++pos_;
        }
    }

    // Reads `count` numbers into `out`; false when one is missing.
    bool readNumbers(double *out, int count)
    {
        for (int i = 0; i < count; ++i) {
            skipSeparators();
            // Parsing stops where the number ends, so "10-5" yields 10 and then -5 without a
            // separator.
            const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(text_.substr(pos_));
            if (number.consumed == 0 || number.outOfRange)
                return false;
            out[i] = number.value;
            pos_ += number.consumed;
        }
        return true;
    }

    // Reads the point pairs of one command, made absolute for lower-case letters.
    bool readPoints(Point *out, int count, bool relative)
    {
        // Room for three pairs, the most a command here takes (C).
        double numbers[6];
        if (!readNumbers(numbers, count * 2))
            return false;
        // All pairs of a command are relative to the pen position before it, not to each other:
        // from (10, 10), "c 1 1 2 2 3 3" ends at (13, 13).
        const Point origin = relative ? current_ : Point {};
        for (int i = 0; i < count; ++i)
            out[i] = Point {numbers[2 * i], numbers[2 * i + 1]} + origin;
        return true;
    }

    void addMapped(Point p)
    {
        const auto [x, y] = matrix_.apply(p.x, p.y);
        box_.add(x, y);
    }

    Point mapped(Point p) const
    {
        const auto [x, y] = matrix_.apply(p.x, p.y);
        return {x, y};
    }

    void quadratic(Point control, Point end)
    {
        // Points are mapped before extrema are sought, because a rotation changes where the curve
        // is furthest left or highest.
        const Point p0 = mapped(current_);
        const Point p1 = mapped(control);
        const Point p2 = mapped(end);
        box_.add(p0.x, p0.y);
        box_.add(p2.x, p2.y);
        if (hullOnly_) {
            // A Bézier curve lies within the hull of its control points, so this box may be too
            // large but doesn't cut off ink.
            box_.add(p1.x, p1.y);
            return;
        }
        const auto extremum = [&](double a0, double a1, double a2) {
            const double denominator = a0 - 2.0 * a1 + a2;
            if (std::abs(denominator) <= kNearZero)
                return;
            // Where the derivative is zero. For 0, 10, 0 the denominator is -20 and t is 0.5,
            // giving an extent of 5, where the hull would give 10.
            const double t = (a0 - a1) / denominator;
            // The ends are already in the box, so only inner extrema count. The other coordinate
            // is taken at the same t, so the added point lies on the curve.
            if (t > 0.0 && t < 1.0)
                box_.add(quadraticAt(p0.x, p1.x, p2.x, t), quadraticAt(p0.y, p1.y, p2.y, t));
        };
        extremum(p0.x, p1.x, p2.x);
        extremum(p0.y, p1.y, p2.y);
    }

    void cubic(Point control1, Point control2, Point end)
    {
        const Point p0 = mapped(current_);
        const Point p1 = mapped(control1);
        const Point p2 = mapped(control2);
        const Point p3 = mapped(end);
        box_.add(p0.x, p0.y);
        box_.add(p3.x, p3.y);
        if (hullOnly_) {
            box_.add(p1.x, p1.y);
            box_.add(p2.x, p2.y);
            return;
        }
        const auto addAt = [&](double t) {
            if (t > 0.0 && t < 1.0)
                box_.add(cubicAt(p0.x, p1.x, p2.x, p3.x, t), cubicAt(p0.y, p1.y, p2.y, p3.y, t));
        };
        const auto extrema = [&](double a0, double a1, double a2, double a3) {
            const double d0 = a1 - a0;
            const double d1 = a2 - a1;
            const double d2 = a3 - a2;
            // Coefficients of the derivative divided by 3, as qa·t² + qb·t + qc.
            const double qa = d0 - 2.0 * d1 + d2;
            const double qb = 2.0 * (d1 - d0);
            const double qc = d0;
            if (std::abs(qa) >= kNearZero) {
                const double disc = qb * qb - 4.0 * qa * qc;
                // No real root: the curve runs one way along this axis and its ends suffice.
                if (disc < 0.0)
                    return;
                const double root = std::sqrt(disc);
                addAt((-qb + root) / (2.0 * qa));
                addAt((-qb - root) / (2.0 * qa));
            } else if (std::abs(qb) > kNearZero) {
                // The quadratic term has vanished. Values 0, 10, 10, 0 give qa 0, qb -20 and qc
                // 10, so t is 0.5 and the extent 7.5.
                addAt(-qc / qb);
            }
        };
        extrema(p0.x, p1.x, p2.x, p3.x);
        extrema(p0.y, p1.y, p2.y, p3.y);
    }

    // One command with its numbers; false ends the walk.
    bool step(char command, char &previous)
    {
        const bool relative = command >= 'a' && command <= 'z';
        const char upper = static_cast<char>(relative ? command - 'a' + 'A' : command);
        Point points[3];
        switch (upper) {
        case 'M':
            if (!readPoints(points, 1, relative))
                return false;
            addMapped(points[0]);
            current_ = start_ = points[0];
            curve_ = false;
            // Further pairs after a move are lines, so "M 0 0 10 10" draws to (10, 10). Returning
            // here keeps the assignment below from undoing this.
            previous = relative ? 'l' : 'L';
            return true;
        case 'L':
            if (!readPoints(points, 1, relative))
                return false;
            // The start is added too, since a path without a leading M draws from the origin,
            // which nothing has added yet.
            addMapped(current_);
            addMapped(points[0]);
            current_ = points[0];
            curve_ = false;
            break;
        case 'H':
        case 'V': {
            double value = 0.0;
            if (!readNumbers(&value, 1))
                return false;
            Point next = current_;
            if (upper == 'H')
                next.x = relative ? current_.x + value : value;
            else
                next.y = relative ? current_.y + value : value;
            addMapped(current_);
            addMapped(next);
            current_ = next;
            curve_ = false;
            break;
        }
        case 'C':
            if (!readPoints(points, 3, relative))
                return false;
            cubic(points[0], points[1], points[2]);
            finishCurve(points[1], points[2]);
            break;
        case 'S': {
            if (!readPoints(points, 2, relative))
                return false;
            // Only a preceding cubic supplies a control point to mirror; after anything else the
            // first control point is the pen position itself. `previous` still holds the earlier
            // command here.
            const bool smooth = curve_ && isOneOf(previous, "CScs");
            const Point control1 = smooth ? reflect(current_, lastControl_) : current_;
            cubic(control1, points[0], points[1]);
            finishCurve(points[0], points[1]);
            break;
        }
        case 'Q':
            if (!readPoints(points, 2, relative))
                return false;
            quadratic(points[0], points[1]);
            finishCurve(points[0], points[1]);
            break;
        case 'T': {
            if (!readPoints(points, 1, relative))
                return false;
            const bool smooth = curve_ && isOneOf(previous, "QTqt");
            const Point control = smooth ? reflect(current_, lastControl_) : current_;
            quadratic(control, points[0]);
            // The implied control point is stored, so a chain of T commands keeps mirroring the
            // last one.
            finishCurve(control, points[0]);
            break;
        }
        case 'Z':
            addMapped(start_);
            // Closing returns the pen to the subpath's start, from which a following relative
            // command counts.
            current_ = start_;
            curve_ = false;
            break;
        default:
            return false;
        }
        previous = command;
        return true;
    }

    // Call after the curve has been measured: quadratic() and cubic() read current_ as the curve's
    // start, and this overwrites it.
    void finishCurve(Point control, Point end)
    {
        lastControl_ = control;
        current_ = end;
        curve_ = true;
    }

    static bool isOneOf(char c, std::string_view letters)
    {
        return letters.find(c) != std::string_view::npos;
    }

    std::string_view text_;
    const Matrix &matrix_;
    const bool hullOnly_;
    InkBounds &box_;
    std::size_t pos_ = 0;
    Point current_;
    Point start_;
    Point lastControl_;
    bool curve_ = false;
};

}  // namespace

// Grows the box without clearing it, so several paths can be gathered into one.
void accumulatePathBounds(std::string_view pathData, const Matrix &matrix, bool hullOnly, InkBounds &box)
{
    PathBoundsWalker(pathData, matrix, hullOnly, box).run();
}

void pathBounds(std::string_view pathData, const Matrix &matrix, InkBounds &box)
{
    accumulatePathBounds(pathData, matrix, false, box);
}

void pathHullBounds(std::string_view pathData, const Matrix &matrix, InkBounds &box)
{
    accumulatePathBounds(pathData, matrix, true, box);
}

// Union of the measured boxes with as few calls to `measure` as the candidates allow. Each valid
// candidate must enclose what measuring it returns, as it is skipped once the result reaches as
// far on all four sides. An invalid candidate says nothing about its extent and is measured first.
InkBounds unionInkBounds(
    const std::vector<InkBounds> &candidates, const std::function<InkBounds(std::size_t)> &measure)
{
    InkBounds result;
    std::vector<bool> measured(candidates.size(), false);
    const auto measureStrip = [&](std::size_t i) {
        if (measured[i])
            return;
        // Marked so that a strip picked for several edges is measured once.
        measured[i] = true;
        result.add(measure(i));
    };

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].valid)
            measureStrip(i);
    }

    // One pass per edge: how far out a box reaches, larger being further.
    using Reach = double (*)(const InkBounds &);
    const Reach passes[] = {
        [](const InkBounds &b) { return -b.minX; },
        [](const InkBounds &b) { return b.maxX; },
        [](const InkBounds &b) { return -b.minY; },
        [](const InkBounds &b) { return b.maxY; },
    };
    for (const Reach reach : passes) {
        std::size_t furthest = candidates.size();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].valid
                && (furthest == candidates.size() || reach(candidates[i]) > reach(candidates[furthest])))
                furthest = i;
        }
        if (furthest == candidates.size())
            break;
        // Starting with the furthest candidate tends to rule out others early. If right edges are
        // 100, 90 and 50 and the first measures 85, the second is still measured, but the third
        // can't matter for this edge.
        measureStrip(furthest);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (!measured[i] && (!result.valid || reach(candidates[i]) > reach(result)))
                measureStrip(i);
        }
    }
    return result;
}

// Shrinks the box if needed, but doesn't enlarge it, and then shifts it just far enough to lie in
// the frame. An invalid box gives a default Matrix.
Matrix fitBoundsTransform(
    const InkBounds &box, double x, double y, double width, double height, bool widthOnly, double inset)
{
    if (!box.valid)
        return {};
    // Each axis drops its inset if nothing would be left: width 10 with inset 5 stays 10.
    if (inset > 0.0 && width > 2.0 * inset) {
        x += inset;
        width -= 2.0 * inset;
    }
    if (inset > 0.0 && height > 2.0 * inset) {
        y += inset;
        height -= 2.0 * inset;
    }
    const double bw = box.maxX - box.minX;
    const double bh = box.maxY - box.minY;
    double s = 1.0;
    if (widthOnly) {
        if (width < bw && bw > 0.0)
            s = width / bw;
    } else if ((width < bw && bw > 0.0) || (height < bh && bh > 0.0)) {
        const double sx = bw > 0.0 ? width / bw : 1.0;
        const double sy = bh > 0.0 ? height / bh : 1.0;
        // One factor for both axes keeps the proportions: a 200 by 50 box in a 100 by 100 frame
        // has ratios 0.5 and 2, so s is 0.5.
        s = std::min({sx, sy, 1.0});
    }

    double tx = 0.0;
    // The scaled box is no wider than the frame, so aligning one edge can't push the other out.
    if (x > s * box.minX)
        tx = x - s * box.minX;
    else if (x + width < s * box.maxX)
        tx = x + width - s * box.maxX;
    // With widthOnly the height isn't fitted, so the box may run past the bottom; only its top is
    // held.
    double ty = 0.0;
    if (y > s * box.minY)
        ty = y - s * box.minY;
    else if (!widthOnly && y + height < s * box.maxY)
        ty = y + height - s * box.maxY;
    // The shifts were computed from scaled coordinates, so scaling has to act first.
    return Matrix::translate(tx, ty) * Matrix::scale(s, s);
}

}  // namespace text_engine
