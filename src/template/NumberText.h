#pragma once

// Locale-independent matrix text of template SVG, and the readers of SVG
// number lists; single numbers are written with base/NumberText.h.

#include "template/Affine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::tmpl {

// Six rv::base::formatRoundTrip texts joined by single blanks, without
// "matrix(" and ")".
std::string formatMatrix(const Affine &m);
// Exactly six finite numbers separated by blanks, at most one comma between
// two of them, or nothing where the next begins with a sign or point.
std::optional<Affine> parseMatrix(std::string_view text);

// All numbers or none: empty when an item is no number or not finite (an
// empty text also gives the empty list). Blanks and commas separate items.
std::vector<double> parseNumberList(std::string_view text);
// True when an item reads as an infinity or NaN (inf, nan, hex and overflowing forms included).
bool hasNonFiniteNumber(std::string_view text);

}  // namespace rv::tmpl
