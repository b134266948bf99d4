/*
 * Splits path text into command letters and number tokens, then lets a small state machine turn
 * them into one flat list of cubic segments. The reader tracks the current point, the start of the
 * sub-path and the last control point, because relative coordinates, closing and smooth curves
 * depend on what came before. Each drawing step appends its segments from the current point first
 * and moves that point afterwards.
 */
#include "svg/PathDataReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/NumberText.h"
#include "path/StraightSegment.h"

namespace tracewright {

namespace {

// The letter e is not a command, so an exponent as in "1e-5" stays inside its number token. The
// test for '\0' is needed because strchr also finds the terminator of the list.
bool isCommandLetter(char c)
{
    return c != '\0' && std::strchr("ACHLMQSTVZachlmqstvz", c) != nullptr;
}

bool isSeparator(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
}

bool startsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Numbers run up to the next separator or command letter, so "10-5" and
// "1.2.3" are one token each; other characters outside numbers are dropped.
std::vector<std::string> tokenize(const std::string &data)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < data.size()) {
        const char c = data[i];
        if (isCommandLetter(c)) {
            tokens.emplace_back(1, c);
            ++i;
        } else if (startsNumber(c)) {
            const size_t start = i;
            // A character that starts a number is neither a separator nor a command letter, so
            // this loop consumes at least one character and the outer loop advances.
            while (i < data.size() && !isSeparator(data[i]) && !isCommandLetter(data[i]))
                ++i;
            tokens.push_back(data.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return tokens;
}

bool isCommandToken(const std::string &token)
{
    return token.size() == 1 && isCommandLetter(token[0]);
}

Point operator+(const Point &a, const Point &b)
{
    return {a.x + b.x, a.y + b.y};
}

Point operator-(const Point &a, const Point &b)
{
    return {a.x - b.x, a.y - b.y};
}

Point operator*(double k, const Point &p)
{
    return {k * p.x, k * p.y};
}

// Each cubic control lies two thirds of the way from an end point to the quadratic control. From
// (0, 0) over (3, 3) to (6, 0) the controls become (2, 2) and (4, 2).
BezierSegment raisedQuadratic(const Point &from, const Point &control, const Point &to)
{
    return {from, from + (2.0 / 3.0) * (control - from), to + (2.0 / 3.0) * (control - to), to};
}

// A flag as an int truncated toward zero; values no int holds count as
// neither 0 nor 1.
int flagOf(double value)
{
    const double t = std::trunc(value);
    // The range is checked before the cast because converting a double that int cannot hold is
    // undefined. A NaN fails both comparisons and gives 2; 1.7 gives 1.
    return t >= -2.0 && t <= 2.0 ? static_cast<int>(t) : 2;
}

// Endpoint-to-centre conversion, then cubic pieces of at most a quarter turn.
void appendArc(std::vector<BezierSegment> &out, const Point &p1, double rx, double ry, double rotation,
    int largeArc, int sweep, const Point &p2)
{
    // A zero radius or coincident end points define no ellipse, so the arc becomes a straight
    // segment.
    if (rx == 0 || ry == 0 || (p1.x == p2.x && p1.y == p2.y)) {
        out.push_back(straight_segment(p1, p2));
        return;
    }
    const double phi = rotation * std::numbers::pi / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double hx = (p1.x - p2.x) / 2.0;
    const double hy = (p1.y - p2.y) / 2.0;
    // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin. The
    // centre is found in this frame and turned back afterwards.
    const double x1p = cosPhi * hx + sinPhi * hy;
    const double y1p = -sinPhi * hx + cosPhi * hy;

    rx = std::abs(rx);
    ry = std::abs(ry);
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    // Above 1 the radii are too small to span the chord, and both grow by the same factor until
    // they just do. With radii of 1 and a chord of length 4, lambda is 4 and the radii become 2.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double denominator = rx2 * y1p * y1p + ry2 * x1p * x1p;
    // After the radii were scaled up the numerator is about zero, and rounding can push it below.
    // The max keeps the square root from returning NaN.
    double factor = denominator == 0
        ? 0.0
        : std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / denominator));
    // Two centres fit the end points and radii, one on each side of the chord; the flags choose
    // the side. From (1, 0) to (0, 1) with radii 1, large 0 and sweep 1 give centre (0, 0), while
    // 0 and 0 give (1, 1).
    if (largeArc == sweep)
        factor = -factor;
    const double cxp = factor * rx * y1p / ry;
    const double cyp = factor * (-ry * x1p / rx);
    const Point centre {
        cosPhi * cxp - sinPhi * cyp + (p1.x + p2.x) / 2.0, sinPhi * cxp + cosPhi * cyp + (p1.y + p2.y) / 2.0};

    // u and v point from the centre to the start and the end, scaled so that the ellipse becomes a
    // unit circle. The angle between them is the turn to draw.
    const double ux = (x1p - cxp) / rx;
    const double uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx;
    const double vy = (-y1p - cyp) / ry;
    const double theta1 = std::atan2(uy, ux);
    double delta
        = std::acos(std::clamp((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy)), -1.0, 1.0));
    // acos gives only the size of the angle; the sign of the cross product gives its direction.
    if (ux * vy - uy * vx < 0)
        delta = -delta;
    // Sweep 1 needs a positive turn and sweep 0 a negative one, so a turn of the wrong sign goes
    // the other way round. Any other sweep value keeps the shorter turn.
    if (sweep == 0 && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep == 1 && delta < 0)
        delta += 2 * std::numbers::pi;
    // Extreme input can leave the angle NaN, which must not reach the cast to int below. The arc
    // then adds no segment, but the caller still moves to its end point.
    if (!std::isfinite(delta))
        return;

    // A turn of 200 degrees is 2.2 quarter turns, which gives three pieces of about 66.7 degrees.
    const int pieces = static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2)));
    if (pieces == 0)
        return;
    const double step = delta / pieces;
    // Control distance for a cubic that approximates an arc, as a factor on the tangent; about
    // 0.552 for a quarter turn. It takes the sign of step, so the controls also point the right
    // way on negative turns.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    const auto at = [&](double theta) {
        return centre
            + Point {rx * std::cos(theta) * cosPhi - ry * std::sin(theta) * sinPhi,
                rx * std::cos(theta) * sinPhi + ry * std::sin(theta) * cosPhi};
    };
    const auto tangent = [&](double theta) {
        return Point {-rx * std::sin(theta) * cosPhi - ry * std::cos(theta) * sinPhi,
            -rx * std::sin(theta) * sinPhi + ry * std::cos(theta) * cosPhi};
    };
    // The first piece starts at the given point rather than a computed one, and each later piece
    // reuses the previous end, so the pieces join without rounding gaps.
    Point start = p1;
    for (int i = 0; i < pieces; ++i) {
        const double a = theta1 + i * step;
        const double b = a + step;
        const Point end = at(b);
        out.push_back({start, at(a) + k * tangent(a), end - k * tangent(b), end});
        start = end;
    }
}

// Walks the token list once, carrying the pen state from command to command. read() moves the
// result out, so an object serves a single call.
class PathDataReader
{
public:
    explicit PathDataReader(std::vector<std::string> tokens)
        : tokens_(std::move(tokens))
    { }

    std::vector<BezierSegment> read()
    {
        size_t i = 0;
        while (i < tokens_.size()) {
            // Numbers with no command to take them are passed over here, including those left
            // behind by a command that had too few.
            if (!isCommandToken(tokens_[i])) {
                ++i;
                continue;
            }
            const char command = tokens_[i][0];
            ++i;
            if (!enoughFor(command, i))
                continue;
            i = run(command, i);
        }
        return std::move(out_);
    }

private:
    static size_t groupSize(char upper)
    {
        // The fewest tokens a group needs before it is read. L counts as one although group()
        // consumes two, so a final "L 5" draws to (5, 0), the missing y reading as 0.
        switch (upper) {
        case 'A':
            return 7;
        case 'C':
            return 6;
        case 'S':
        case 'Q':
            return 4;
        case 'T':
        case 'M':
            return 2;
        case 'L':
        case 'H':
        case 'V':
            return 1;
        default:
            return 0;
        }
    }

    bool enoughFor(char command, size_t at) const
    {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // M needs no parameters to run: a final "M" alone moves to (0, 0), and a final "m" stays
        // at the current point.
        if (upper == 'M' || upper == 'Z')
            return true;
        if (tokens_.size() - at < groupSize(upper))
            return false;
        return !(std::strchr("LHV", upper) && isCommandToken(tokens_[at]));
    }

    // A position beyond the last token reads as 0 (only M and L get there).
    double number(size_t at) const { return at < tokens_.size() ? rv::base::stod(tokens_[at]) : 0.0; }

    Point pointAt(size_t at, bool relative) const
    {
        const Point p {number(at), number(at + 1)};
        return relative ? current_ + p : p;
    }

    size_t run(char command, size_t at)
    {
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // Z has to return before the loop below: its group consumes nothing, so a number after it
        // would repeat the group forever. The closing line is added even when the pen is already
        // at the start.
        if (upper == 'Z') {
            lineTo(subpathStart_);
            return at;
        }
        // Only the first pair after M moves the pen; further pairs draw lines. "M 0 0 10 0 10 10"
        // gives one move and two segments.
        bool firstMovePair = upper == 'M';
        while (true) {
            at = group(upper, relative, firstMovePair, at);
            firstMovePair = false;
            // The first test must come first: a group can step past the end when it read a missing
            // value as 0, and the unsigned subtraction would then wrap round.
            if (at >= tokens_.size() || isCommandToken(tokens_[at]) || tokens_.size() - at < groupSize(upper))
                return at;
        }
    }

    size_t group(char upper, bool relative, bool firstMovePair, size_t at)
    {
        switch (upper) {
        case 'M': {
            const Point to = pointAt(at, relative);
            if (firstMovePair) {
                subpathStart_ = to;
                current_ = to;
                clearFlags();
            } else {
                lineTo(to);
            }
            return at + 2;
        }
        case 'L':
            lineTo(pointAt(at, relative));
            return at + 2;
        case 'H':
            lineTo({number(at) + (relative ? current_.x : 0.0), current_.y});
            return at + 1;
        case 'V':
            lineTo({current_.x, number(at) + (relative ? current_.y : 0.0)});
            return at + 1;
        case 'C': {
            // All three points are read before cubicTo moves the pen, so in the relative form each
            // is measured from the segment's start.
            const Point c1 = pointAt(at, relative);
            const Point c2 = pointAt(at + 2, relative);
            const Point to = pointAt(at + 4, relative);
            cubicTo(c1, c2, to);
            return at + 6;
        }
        case 'S': {
            // Mirrors the previous cubic's second control about the current point: with the pen at
            // (10, 0) and that control at (8, 3) it is (12, -3). The flag is set only directly
            // after C or S; otherwise the control is the pen position.
            const Point c1 = cubicFlag_ ? 2.0 * current_ - lastCubicControl_ : current_;
            const Point c2 = pointAt(at, relative);
            const Point to = pointAt(at + 2, relative);
            cubicTo(c1, c2, to);
            return at + 4;
        }
        case 'Q': {
            const Point control = pointAt(at, relative);
            const Point to = pointAt(at + 2, relative);
            quadraticTo(control, to);
            return at + 4;
        }
        case 'T': {
            // quadraticTo stores this mirrored control as the last one, so in a run of T commands
            // each mirrors the one before.
            const Point control = quadraticFlag_ ? 2.0 * current_ - lastQuadraticControl_ : current_;
            quadraticTo(control, pointAt(at, relative));
            return at + 2;
        }
        case 'A': {
            const double rx = number(at);
            const double ry = number(at + 1);
            const double rotation = number(at + 2);
            const int largeArc = flagOf(number(at + 3));
            const int sweep = flagOf(number(at + 4));
            const Point to = pointAt(at + 5, relative);
            // appendArc takes the current point by reference as its start, so current_ may change
            // only after the call.
            appendArc(out_, current_, rx, ry, rotation, largeArc, sweep, to);
            current_ = to;
            clearFlags();
            return at + 7;
        }
        default:
            return at;
        }
    }

    void lineTo(const Point &to)
    {
        // The segment is built before current_ moves, since current_ is its start. Lines clear
        // both flags, so a following S or T has no control to mirror.
        out_.push_back(straight_segment(current_, to));
        current_ = to;
        clearFlags();
    }

    void cubicTo(const Point &c1, const Point &c2, const Point &to)
    {
        out_.push_back({current_, c1, c2, to});
        lastCubicControl_ = c2;
        current_ = to;
        cubicFlag_ = true;
        quadraticFlag_ = false;
    }

    void quadraticTo(const Point &control, const Point &to)
    {
        out_.push_back(raisedQuadratic(current_, control, to));
        lastQuadraticControl_ = control;
        current_ = to;
        cubicFlag_ = false;
        quadraticFlag_ = true;
    }

    void clearFlags()
    {
        cubicFlag_ = false;
        quadraticFlag_ = false;
    }

    std::vector<std::string> tokens_;
    Point current_ {0, 0};
    Point subpathStart_ {0, 0};
    Point lastCubicControl_ {0, 0};
    Point lastQuadraticControl_ {0, 0};
    bool cubicFlag_ = false;
    bool quadraticFlag_ = false;
    std::vector<BezierSegment> out_;
};

}  // namespace

// Each call starts a new reader with the pen at (0, 0), so text that opens with a drawing command
// starts from the origin.
std::vector<BezierSegment> parse_path_data(const std::string &data)
{
    return PathDataReader(tokenize(data)).read();
}

}  // namespace tracewright
