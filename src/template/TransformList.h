#pragma once

// SVG transform attributes read three ways: as named operations, composed into
// a matrix, or as a transform that may only scale and translate along the axes.
// Bad input gives an empty optional, never an exception.

#include "template/Affine.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::tmpl {

struct TransformOp
{
    // ASCII letters as written.
    std::string name;
    std::vector<double> args;
};

// p maps to scale × p + translate, per axis.
struct AxisAlignedTransform
{
    double scaleX = 1.0;
    double scaleY = 1.0;
    double translateX = 0.0;
    double translateY = 0.0;
};

// Names and argument counts are not checked here; a blank text is an empty list.
std::optional<std::vector<TransformOp>> parseTransformList(std::string_view text);
// The operations applied in SVG order (the last one first to a point); an
// unknown name or argument count fails.
std::optional<Affine> composeTransformList(const std::vector<TransformOp> &ops);
// Translations, scales, matrices without shear and whole turns only; an empty
// text is the identity.
std::optional<AxisAlignedTransform> parseAxisAlignedTransform(std::string_view text);
// The transforms from the node (or its parent) up to and including the
// ancestor; every element in between must be a g or an a.
std::optional<AxisAlignedTransform> axisAlignedTransformToAncestor(
    const pugi::xml_node &node, const pugi::xml_node &ancestor, bool includeNode);

}  // namespace rv::tmpl
