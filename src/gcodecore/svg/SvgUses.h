#pragma once

// `symbol` and `use` for the SVG parser: each use leaves a placeholder while
// the text is scanned; afterwards every placeholder is replaced by
// transformed copies of what it refers to, with a cycle check, a depth limit
// and a budget on the copies.

#include "gcodecore/svg/SvgParseContext.h"

namespace rvsvgcore::svgparse {

constexpr int kMaxSymbolDepth = 65;

// Makes the placeholder of one `use` element; its presentation attributes
// are already on the top entry.
void addUse(SvgParseContext &p, const char **attributes);
// Reads a symbol's viewport attributes; they only raise a notice flag.
void nsvgParseSymbol(SvgParseContext &p, const char **attributes);
// Replaces every placeholder of the image list by its copies.
void nsvgResolveUses(SvgParseContext &p);

}  // namespace rvsvgcore::svgparse
