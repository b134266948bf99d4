#pragma once

// Element and attribute handlers of the SVG parser: the inherited attribute
// states, presentation attributes and style declarations, layer and group
// naming, and filing finished outlines as shapes.

#include "gcodecore/SvgParseContext.h"

namespace rvsvgcore::svgparse {

// Handlers for nsvgParseXML; context is an SvgParseContext.
void nsvgStartElement(void *context, const char *name, const char **attributes);
void nsvgEndElement(void *context, const char *name);

// Applies one presentation attribute to the top entry; false when the name
// is not one of them.
bool nsvgParseAttr(SvgParseContext &p, const char *name, const char *value);
// Applies each declaration of a style value.
void nsvgParseStyle(SvgParseContext &p, const char *text);
// Applies an attribute list; inkscape:label and data-name only count when
// the list also marks a layer.
void nsvgParseLayerAttrs(SvgParseContext &p, const char **attributes);

// Turns the current element's finished paths into a shape and files it.
void nsvgAddShape(SvgParseContext &p);

}  // namespace rvsvgcore::svgparse
