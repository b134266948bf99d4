#pragma once

// Bounding boxes of ink: of SVG path data under a matrix, of many strips
// measured as little as possible, and the transform that fits a box into a
// target.

#include "text_engine/Matrix.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace text_engine {

struct InkBounds
{
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    // An empty box is not valid; its coordinates mean nothing.
    bool valid = false;

    // A NaN coordinate never widens a valid box.
    void add(double x, double y);
    void add(const InkBounds &other);
};

// Adds the path's points, mapped by `matrix`, to `box`: curves by their
// exact extrema, or with `hullOnly` by their control points. Stops at the
// first arc or unreadable command or number, keeping what it gathered.
// Allocates nothing and never throws.
void accumulatePathBounds(std::string_view pathData, const Matrix &matrix, bool hullOnly, InkBounds &box);
void pathBounds(std::string_view pathData, const Matrix &matrix, InkBounds &box);
void pathHullBounds(std::string_view pathData, const Matrix &matrix, InkBounds &box);

// The union of the strips' exact ink boxes. A strip whose candidate box is
// valid is known to lie inside it, and is measured only when it can reach
// beyond the union gathered so far.
InkBounds unionInkBounds(
    const std::vector<InkBounds> &candidates, const std::function<InkBounds(std::size_t)> &measure);

// Shrinks (never enlarges) and shifts the box into the target rectangle, less
// the inset on each side where it fits; with `widthOnly` only the width
// limits the scale and a box hanging below the target stays where it is.
Matrix fitBoundsTransform(
    const InkBounds &box, double x, double y, double width, double height, bool widthOnly, double inset);

}  // namespace text_engine
