#pragma once

// A glyph's strokes parsed once into a shared structure and fixed-point
// coordinates, so that every distorted copy of the glyph can be written
// without parsing its path data again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

// One drawing command in font units: kind 0 line (end only), 1 quadratic
// (first control and end), 2 cubic (both controls and end). Unused points are 0.
struct Segment
{
    std::int32_t kind = 0;
    double c1x = 0.0, c1y = 0.0;
    double c2x = 0.0, c2y = 0.0;
    double x = 0.0, y = 0.0;
};

// One stroke as parsed, in font units.
struct Contour
{
    double startX = 0.0, startY = 0.0;
    std::vector<Segment> segments;
    bool closed = false;
};

// The stroke structure of one glyph, shared read-only by all its copies.
struct ShapeTopology
{
    std::vector<std::int32_t> segmentKinds;
    std::vector<std::int32_t> contourFirstSegment;
    std::vector<std::int32_t> contourFirstPoint;
    std::vector<std::uint8_t> contourClosed;
    std::size_t pointCount = 0;
    std::size_t longestContour = 0;
};

// Points in contour order: start, then per segment its controls and its end.
// A coordinate c is stored as c × 10^decimals rounded half away from zero.
struct GlyphShape
{
    std::shared_ptr<const ShapeTopology> topology;
    std::vector<std::int32_t> xs;
    std::vector<std::int32_t> ys;
    std::int64_t maxAbs = 0;
    double unitsPerEm = 1000.0;
    std::int32_t decimals = 2;
    bool valid = false;
};

// Empty on any syntax error or an arc; contours without segments are dropped.
std::optional<std::vector<Contour>> parsePathContours(std::string_view pathData);
// Never throws: bad data or coordinates beyond the fixed-point range give an
// unusable shape carrying only the em size and decimals.
GlyphShape buildGlyphShape(const std::string &pathData, double unitsPerEm);
bool isUsableShape(const GlyphShape &shape);

// Path-data text of contours in font units.
std::string writePathData(const std::vector<Contour> &contours, int decimals);
// Fixed-point number text ("-" sign, integer part, "." and the remainder with
// trailing zeros removed); decimals are clamped to 0..5. A 24-character
// buffer holds any value. Returns the end of the text.
char *writeFixedPoint(char *out, std::int64_t value, int decimals);
void appendFixedPoint(std::string &out, std::int64_t value, int decimals);
// 10^decimals with decimals clamped to 0..5.
double pow10ForDecimals(int decimals);

}  // namespace text_engine
