#pragma once

// Gives every placed copy of a glyph its own strokes: each contour is bent by
// a bounded random walk over its on-curve points, every contour but the
// longest is shifted a little, and closed or nearly closed contours are
// pulled back so that they stay closed. Deterministic in the shape, the
// glyph's key and the line's key; safe to call from any number of threads.

#include "text_engine/GlyphShape.h"
#include "text_engine/VariationState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

struct WalkPoint
{
    double x = 0.0;
    double y = 0.0;
};

// Distorted path data of the shape; empty when the shape is unusable, the
// variations are off or a coordinate would leave 32 bits. With a box and a
// result, the box receives the fixed-point bounds (min x, min y, max x, max y)
// of every coordinate written, control points included.
std::string distortGlyphShape(
    const VariationState &state, std::uint64_t key, const GlyphShape &shape, std::int32_t *box);

// The path data distorted, or unchanged whenever distortion gives nothing.
std::string distortPathData(
    const VariationState &state, std::uint64_t key, const std::string &pathData, double unitsPerEm);

// n steps of length amplitude / √n in table directions, each turned back on
// an axis where the walk is beyond the bound. The first point is one step out.
std::vector<WalkPoint> randomWalk(std::uint32_t seed, std::size_t n, double amplitude, double bound);

// A point spread evenly over the disc of the amplitude.
WalkPoint contourOffset(std::uint32_t base, std::uint32_t contourIndex, double amplitude);

// The largest displacement in fixed-point units, or −1 when it is not finite
// or beyond 32 bits.
std::int64_t distortionBound(int decimals, double em, double intensity);

}  // namespace text_engine
