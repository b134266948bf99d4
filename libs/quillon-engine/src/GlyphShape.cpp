/*
 * Converts glyph outlines between SVG path text, contours in absolute coordinates and fixed-point
 * integer arrays. PathReader expands relative, shorthand and repeated commands into lines,
 * quadratic and cubic curves; buildGlyphShape rounds their points to a grid chosen from the em
 * size and records in a ShapeTopology which points belong to which segment and contour. Points are
 * stored in drawing order, and the counts, first-point indexes and coordinate arrays all depend on
 * that order. Writing goes the other way through writeFixedPoint, which prints scaled integers
 * without passing through floating point. A parse or range failure rejects the whole outline,
 * never a part of it.
 */
#include "text_engine/GlyphShape.h"

#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace text_engine {

namespace {

// The same powers twice: integers for splitting digits exactly, doubles for scaling coordinates.
// Both are indexed with 0 to 5, so a decimal count from outside must be clamped first.
constexpr std::int64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000};
constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};

int clampDecimals(int decimals)
{
    return std::clamp(decimals, 0, 5);
}

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

bool isNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

// Reads path data token by token; any failure ends the whole parse.
class PathReader
{
public:
    explicit PathReader(std::string_view text)
        : m_text(text)
    { }

    // Each pass handles one command with one set of arguments. "M0 0 10 0 10 10" is read as a
    // moveto and two linetos. Empty text gives an empty list, which is not a failure. The contours
    // are moved out at the end, so a reader can run once.
    std::optional<std::vector<Contour>> run()
    {
        char command = 0;
        while (true) {
            skipSeparators();
            if (m_pos >= m_text.size())
                break;
            const char c = m_text[m_pos];
            if (isNumberStart(c)) {
                // A bare number repeats the previous command; a moveto repeats as lineto.
                if (command == 0 || command == 'Z' || command == 'z')
                    return std::nullopt;
                if (command == 'M')
                    command = 'L';
                else if (command == 'm')
                    command = 'l';
            } else {
                command = c;
                ++m_pos;
            }
            if (!execute(command))
                return std::nullopt;
        }
        // A moveto that draws nothing is dropped only now, because until the end a drawing command
        // could still have extended it. "M0 0 M5 5 L6 5" leaves one contour.
        std::erase_if(m_contours, [](const Contour &contour) { return contour.segments.empty(); });
        return std::move(m_contours);
    }

private:
    void skipSeparators()
    {
        while (m_pos < m_text.size() && isSeparator(m_text[m_pos]))
            ++m_pos;
    }

    bool readNumber(double &value)
    {
        skipSeparators();
        // The check on the first character keeps a command letter from being taken for a number,
        // so missing arguments end the parse.
        if (m_pos >= m_text.size() || !isNumberStart(m_text[m_pos]))
            return false;
        const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(m_text.substr(m_pos));
        if (number.consumed == 0 || !std::isfinite(number.value))
            return false;
        m_pos += number.consumed;
        value = number.value;
        return true;
    }

    bool readPair(Point &point, bool relative)
    {
        if (!readNumber(point.x) || !readNumber(point.y))
            return false;
        // m_current doesn't move until the segment is added, so every pair of a relative curve is
        // measured from the segment's start, not from the pair before it.
        if (relative) {
            point.x += m_current.x;
            point.y += m_current.y;
        }
        return true;
    }

    // The contour a drawing command extends: after a closepath a new one
    // starts at the current point.
    Contour *drawingContour()
    {
        // No contour yet means the path draws before its first moveto, which fails the parse.
        if (m_contours.empty())
            return nullptr;
        // "M0 0 L10 0 Z L5 5" gives two contours, the second running from 0,0 to 5,5.
        if (m_contours.back().closed) {
            Contour next;
            next.startX = m_current.x;
            next.startY = m_current.y;
            m_contours.push_back(std::move(next));
        }
        return &m_contours.back();
    }

    // Kind 0 is a line, 1 a quadratic and 2 a cubic curve; control points a kind doesn't have keep
    // their defaults. The last control point, the one nearest the end, is kept for a smooth curve
    // that may follow, and the end becomes the current point.
    void addSegment(Contour &contour, int kind, Point c1, Point c2, Point end)
    {
        Segment segment;
        segment.kind = kind;
        if (kind >= 1) {
            segment.c1x = c1.x;
            segment.c1y = c1.y;
        }
        if (kind == 2) {
            segment.c2x = c2.x;
            segment.c2y = c2.y;
        }
        segment.x = end.x;
        segment.y = end.y;
        contour.segments.push_back(segment);
        m_lastKind = kind;
        m_lastControl = kind == 2 ? c2 : c1;
        m_current = end;
    }

    Point reflectedControl(int kind) const
    {
        // A smooth curve mirrors the previous control point only after a curve of the same degree;
        // otherwise its control point is the current point. With the current point at 10,0 and the
        // last control at 7,4, the mirrored one is 13,-4.
        if (m_lastKind != kind)
            return m_current;
        return {2.0 * m_current.x - m_lastControl.x, 2.0 * m_current.y - m_lastControl.y};
    }

    bool execute(char command)
    {
        const bool relative = command >= 'a' && command <= 'z';
        const char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
        if (upper == 'M') {
            Point start;
            if (!readPair(start, relative))
                return false;
            Contour contour;
            contour.startX = start.x;
            contour.startY = start.y;
            m_contours.push_back(std::move(contour));
            m_current = start;
            m_lastKind = -1;
            return true;
        }
        if (upper == 'Z') {
            if (m_contours.empty())
                return false;
            Contour &last = m_contours.back();
            last.closed = true;
            // Closing puts the pen back at the contour's start, which is where relative
            // coordinates and a following contour begin.
            m_current = {last.startX, last.startY};
            m_lastKind = -1;
            return true;
        }
        // strchr also finds the terminating zero of its string, so a zero byte in the path needs
        // its own test. Other letters, arcs among them, fail here before a new contour could be
        // opened.
        if (std::strchr("LHVCSQT", upper) == nullptr || upper == 0)
            return false;
        Contour *contour = drawingContour();
        if (contour == nullptr)
            return false;
        Point c1, c2, end;
        switch (upper) {
        case 'L':
            if (!readPair(end, relative))
                return false;
            addSegment(*contour, 0, {}, {}, end);
            return true;
        case 'H':
            // The axis the command doesn't name keeps its current value.
            end = m_current;
            if (!readNumber(end.x))
                return false;
            if (relative)
                end.x += m_current.x;
            addSegment(*contour, 0, {}, {}, end);
            return true;
        case 'V':
            end = m_current;
            if (!readNumber(end.y))
                return false;
            if (relative)
                end.y += m_current.y;
            addSegment(*contour, 0, {}, {}, end);
            return true;
        case 'Q':
            if (!readPair(c1, relative) || !readPair(end, relative))
                return false;
            addSegment(*contour, 1, c1, {}, end);
            return true;
        case 'T':
            if (!readPair(end, relative))
                return false;
            addSegment(*contour, 1, reflectedControl(1), {}, end);
            return true;
        case 'C':
            if (!readPair(c1, relative) || !readPair(c2, relative) || !readPair(end, relative))
                return false;
            addSegment(*contour, 2, c1, c2, end);
            return true;
        case 'S':
            c1 = reflectedControl(2);
            if (!readPair(c2, relative) || !readPair(end, relative))
                return false;
            addSegment(*contour, 2, c1, c2, end);
            return true;
        default:
            return false;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::vector<Contour> m_contours;
    Point m_current;
    // Kind of the last segment (-1 after a moveto or closepath) and its last control point.
    int m_lastKind = -1;
    Point m_lastControl;
};

// Estimates curve lengths from the chord and the control polygon instead of integrating. A
// quadratic from 0,0 through control 3,4 to 6,0 has chord 6 and polygon 10, giving (10 + 12) / 3,
// about 7.33. The edge a closepath would draw is not counted.
double contourLength(const Contour &contour)
{
    double length = 0.0;
    double px = contour.startX;
    double py = contour.startY;
    for (const Segment &s : contour.segments) {
        const double chord = std::hypot(s.x - px, s.y - py);
        if (s.kind == 1) {
            length
                += (std::hypot(s.c1x - px, s.c1y - py) + std::hypot(s.x - s.c1x, s.y - s.c1y) + 2.0 * chord)
                / 3.0;
        } else if (s.kind == 2) {
            length += (chord + std::hypot(s.c1x - px, s.c1y - py) + std::hypot(s.c2x - s.c1x, s.c2y - s.c1y)
                          + std::hypot(s.x - s.c2x, s.y - s.c2y))
                / 2.0;
        } else {
            length += chord;
        }
        px = s.x;
        py = s.y;
    }
    return length;
}

std::size_t findLongestContour(const std::vector<Contour> &contours)
{
    std::vector<double> lengths;
    lengths.reserve(contours.size());
    for (const Contour &contour : contours)
        lengths.push_back(contourLength(contour));
    if (lengths.empty())
        return 0;
    const double longest = *std::max_element(lengths.begin(), lengths.end());
    // Lengths within a billionth of the longest count as equal and the first of them wins, so
    // rounding noise doesn't decide between contours of the same length.
    const double threshold = longest - 1e-9 * longest;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i] >= threshold)
            return i;
    }
    // Reached when a length isn't finite: the threshold is then NaN and no comparison holds.
    return 0;
}

// Must agree with the number of points buildGlyphShape adds per segment, since it sizes the arrays
// there and the output text in writePathData.
std::size_t pointsOf(const Segment &segment)
{
    return segment.kind == 2 ? 3 : segment.kind == 1 ? 2 : 1;
}

// Fills the coordinate arrays; false when a point leaves the fixed-point range.
class PointWriter
{
public:
    PointWriter(GlyphShape &shape, double scale, std::int64_t limit)
        : m_shape(shape)
        , m_scale(scale)
        , m_limit(limit)
    { }

    bool add(double x, double y)
    {
        const double sx = std::round(x * m_scale);
        const double sy = std::round(y * m_scale);
        const auto limit = static_cast<double>(m_limit);
        // Tested before the casts, because converting an out-of-range double to an integer is
        // undefined. A refused point is not stored, which leaves the arrays out of step with the
        // topology, so the caller has to discard the shape.
        if (!std::isfinite(sx) || !std::isfinite(sy) || std::fabs(sx) > limit || std::fabs(sy) > limit)
            return false;
        const auto ix = static_cast<std::int32_t>(sx);
        const auto iy = static_cast<std::int32_t>(sy);
        m_shape.xs.push_back(ix);
        m_shape.ys.push_back(iy);
        m_shape.maxAbs = std::max({m_shape.maxAbs, std::int64_t{std::abs(ix)}, std::int64_t{std::abs(iy)}});
        return true;
    }

private:
    GlyphShape &m_shape;
    double m_scale;
    std::int64_t m_limit;
};

// A coordinate in font units as path-data text.
void appendCoordinate(std::string &out, double value, int decimals)
{
    const int d = decimals < 1 ? 0 : clampDecimals(decimals);
    const double scaled = std::round(value * kPow10[d]);
    // The bound lies just under the largest 64-bit integer, about 9.22e18, so the cast below can't
    // overflow. NaN fails the comparison as well. A value of 12.5 with 2 decimals becomes 1250 and
    // is printed as 12.5.
    if (std::fabs(scaled) < 9.0e18) {
        appendFixedPoint(out, static_cast<std::int64_t>(scaled), d);
        return;
    }
    // Beyond 64 bits the fraction has no digits left to show.
    rv::base::appendFixedDecimals(out, 0, std::round(value));
}

}  // namespace

std::optional<std::vector<Contour>> parsePathContours(std::string_view pathData)
{
    return PathReader(pathData).run();
}

// Returns a shape with valid unset when the path can't be parsed, holds no segments or leaves the
// range. Em size and decimals are filled in even then.
GlyphShape buildGlyphShape(const std::string &pathData, double unitsPerEm)
{
    GlyphShape shape;
    const double em
        = std::isfinite(unitsPerEm) && unitsPerEm >= 1.0 && unitsPerEm <= 1'000'000.0 ? unitsPerEm : 1000.0;
    shape.unitsPerEm = em;
    // Picks enough decimals for at least 100,000 grid steps per em. For 2048 units, 5 minus 3.31
    // rounds up to 2 decimals, or 204,800 steps; an em of 1 gets 5 decimals and an em of 1,000,000
    // gets none.
    shape.decimals = static_cast<std::int32_t>(std::clamp(std::ceil(5.0 - std::log10(em)), 0.0, 5.0));

    const std::optional<std::vector<Contour>> contours = parsePathContours(pathData);
    if (!contours || contours->empty())
        return shape;

    // Leave room for the largest displacement the distortion can add.
    const double scale = kPow10[shape.decimals];
    // For an em of 1000 with 2 decimals this is 51,202 grid steps, which are taken off the largest
    // 32-bit value. Coordinates below the limit can then be moved by that much and still fit.
    const auto bound = static_cast<std::int64_t>(std::ceil(0.512 * em * scale)) + 2;
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max() - bound;

    std::size_t pointCount = 0;
    std::size_t segmentCount = 0;
    for (const Contour &contour : *contours) {
        pointCount += 1;
        segmentCount += contour.segments.size();
        for (const Segment &segment : contour.segments)
            pointCount += pointsOf(segment);
    }

    auto topology = std::make_shared<ShapeTopology>();
    topology->segmentKinds.reserve(segmentCount);
    topology->contourFirstSegment.reserve(contours->size());
    topology->contourFirstPoint.reserve(contours->size());
    topology->contourClosed.reserve(contours->size());
    shape.xs.reserve(pointCount);
    shape.ys.reserve(pointCount);

    PointWriter points(shape, scale, limit);
    for (const Contour &contour : *contours) {
        // Both indexes are taken before the contour's own entries are added. After a first contour
        // of one line and one quadratic, the next starts at segment 2 and point 4: one start, one
        // line end, and a control and an end for the curve.
        topology->contourFirstSegment.push_back(static_cast<std::int32_t>(topology->segmentKinds.size()));
        topology->contourFirstPoint.push_back(static_cast<std::int32_t>(shape.xs.size()));
        topology->contourClosed.push_back(contour.closed ? 1 : 0);
        bool inRange = points.add(contour.startX, contour.startY);
        for (const Segment &segment : contour.segments) {
            topology->segmentKinds.push_back(segment.kind);
            // Control points go in before the end point, in the order a path command lists them;
            // readers of xs and ys rely on the segment kind to tell them apart.
            if (segment.kind >= 1)
                inRange = points.add(segment.c1x, segment.c1y) && inRange;
            if (segment.kind == 2)
                inRange = points.add(segment.c2x, segment.c2y) && inRange;
            inRange = points.add(segment.x, segment.y) && inRange;
        }
        if (!inRange) {
            // A fresh shape is returned because the arrays of this one are already partly filled.
            GlyphShape unusable;
            unusable.unitsPerEm = shape.unitsPerEm;
            unusable.decimals = shape.decimals;
            return unusable;
        }
    }
    topology->pointCount = shape.xs.size();
    // Works as an index into the topology too, since contours were added there in the same order.
    topology->longestContour = findLongestContour(*contours);
    shape.topology = std::move(topology);
    shape.valid = true;
    return shape;
}

// Checks the arrays against the topology as well as the flag, since the topology's indexes would
// run past coordinate arrays that are too short.
bool isUsableShape(const GlyphShape &shape)
{
    return shape.valid && shape.topology != nullptr && shape.xs.size() == shape.topology->pointCount
        && shape.ys.size() == shape.xs.size();
}

// Writes absolute commands with a letter for every segment, so the text reads back through
// parsePathContours without depending on repeated or shorthand commands. A closed contour from 0,0
// to 10,0 becomes "M0 0 L10 0 Z".
std::string writePathData(const std::vector<Contour> &contours, int decimals)
{
    std::size_t numbers = 0;
    for (const Contour &contour : contours) {
        numbers += 2;
        for (const Segment &segment : contour.segments)
            numbers += 2 * pointsOf(segment);
    }
    std::string out;
    // A guess at eight characters per number to avoid regrowing; longer text is still written in
    // full.
    out.reserve(numbers * 8 + contours.size() * 4);
    for (const Contour &contour : contours) {
        if (!out.empty())
            out += ' ';
        out += 'M';
        appendCoordinate(out, contour.startX, decimals);
        out += ' ';
        appendCoordinate(out, contour.startY, decimals);
        for (const Segment &s : contour.segments) {
            double values[6];
            std::size_t count = 0;
            if (s.kind == 0) {
                out += " L";
                values[0] = s.x, values[1] = s.y;
                count = 2;
            } else if (s.kind == 1) {
                out += " Q";
                values[0] = s.c1x, values[1] = s.c1y, values[2] = s.x, values[3] = s.y;
                count = 4;
            } else if (s.kind == 2) {
                out += " C";
                values[0] = s.c1x, values[1] = s.c1y, values[2] = s.c2x, values[3] = s.c2y;
                values[4] = s.x, values[5] = s.y;
                count = 6;
            }
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0)
                    out += ' ';
                appendCoordinate(out, values[i], decimals);
            }
        }
        if (contour.closed)
            out += " Z";
    }
    return out;
}

// Writes value divided by 10^decimals at out and returns the position after the last character,
// with no terminating zero. With 3 decimals 12340 gives 12.34; with 2 decimals -5 gives -0.05. The
// caller needs room for 21 characters: a sign, 19 digits and the point.
char *writeFixedPoint(char *out, std::int64_t value, int decimals)
{
    const int d = clampDecimals(decimals);
    if (value < 0)
        *out++ = '-';
    // Negated as an unsigned number, because the smallest 64-bit value has no positive counterpart
    // and negating it directly would overflow.
    const std::uint64_t magnitude
        = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const auto unit = static_cast<std::uint64_t>(kPow10Int[d]);
    const std::uint64_t remainder = magnitude % unit;

    char digits[24];
    char *const end = digits + sizeof(digits);
    const char *first = rv::base::writeDigitsBackwards(end, magnitude / unit, 1);
    const auto wholeLength = static_cast<std::size_t>(end - first);
    std::memcpy(out, first, wholeLength);
    out += wholeLength;
    // Whole numbers end here without a point. With 0 decimals the unit is 1, so the remainder is 0
    // and the code below always has at least one decimal to write.
    if (remainder == 0)
        return out;

    // The remainder is written d digits wide to keep its leading zeros: 5 with 2 decimals must
    // become 05.
    first = rv::base::writeDigitsBackwards(end, remainder, d);
    const char *last = end;
    // Needs no lower bound, since a remainder other than 0 has a digit that stops the loop.
    while (last[-1] == '0')
        --last;
    *out++ = '.';
    const auto fractionLength = static_cast<std::size_t>(last - first);
    std::memcpy(out, first, fractionLength);
    return out + fractionLength;
}

void appendFixedPoint(std::string &out, std::int64_t value, int decimals)
{
    char buffer[24];
    out.append(buffer, writeFixedPoint(buffer, value, decimals));
}

// Clamped like the writers, so turning a shape's integers back into font units uses the same scale
// its points were built with.
double pow10ForDecimals(int decimals)
{
    return kPow10[clampDecimals(decimals)];
}

}  // namespace text_engine
