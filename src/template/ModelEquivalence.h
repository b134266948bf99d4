#pragma once

// Whether two templates differ in anything the user would notice; the
// revision counter never counts.

#include "template/TemplateModel.h"

#include <string>

namespace rv::tmpl {

// Geometry (millimetres, native sizes) within tolGeom, font sizes within
// tolFont, gap ratios within a fixed 1e-6; texts, ids and choices exactly.
bool modelsEquivalent(const TemplateModel &a, const TemplateModel &b, double tolGeom, double tolFont);
// Canonical SVG texts, lifted and renamed ids equal; placements within 1e-9
// (linear) and tol (translation).
bool backgroundsEquivalent(const Background &a, const Background &b, double tol);
// The background's SVG without declaration, comments, indentation or quoting
// differences; the bytes unchanged when they do not parse.
std::string canonicalSvgText(const Background &background);

}  // namespace rv::tmpl
