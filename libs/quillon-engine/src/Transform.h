#pragma once

#include "text_engine/Element.h"
#include "text_engine/Matrix.h"

#include <string>
#include <string_view>

namespace text_engine {

// An SVG transform list ("translate(10,20) rotate(90)"), applied right to
// left to points. Empty or blank text is the identity. Throws
// std::runtime_error naming what it expected; numbers read the same in
// every locale.
Matrix parseTransform(std::string_view text);

// "matrix(a,b,c,d,e,f)" with the numbers in shortest text.
std::string formatTransform(const Matrix &m);

// base × the transforms of every ancestor of `element`, outermost first; the
// element's own transform is not included. An ancestor whose transform can't
// be read is left out.
Matrix cumulativeTransform(const Element &element, const Matrix &base);

}  // namespace text_engine
