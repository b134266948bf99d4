#pragma once

// Element and attribute handlers of the SVG parser: the inherited attribute
// states, presentation attributes and style declarations, layer and group
// naming, and filing finished outlines as shapes.

#include "gcodecore/svg/SvgParseContext.h"

#include <cstdint>
#include <initializer_list>

namespace rvsvgcore::svgparse {

enum class DrawableKind : uint8_t;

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

// A drawable element's own presentation attributes onto the top entry; the
// rest of its attributes are the shape builder's.
void applyOwnPresentation(SvgParseContext &p, DrawableKind kind, const char **attributes);
// Whether applying the element's own presentation attributes changes nothing
// but the entry pushed for it: no layer marking or naming, and room on the
// stack. Then it may be applied apart from the scan, on a copy of the entry.
bool ownPresentationIsLocal(const SvgParseContext &p, const char **attributes);

// Applies the presentation attributes of the list and hands every other one
// to onOther(name, value).
template <typename OnOther>
void applyAttributes(SvgParseContext &p, const char **attributes, OnOther &&onOther)
{
    for (int i = 0; attributes[i]; i += 2) {
        if (!nsvgParseAttr(p, attributes[i], attributes[i + 1]))
            onOther(attributes[i], attributes[i + 1]);
    }
}

// What a percentage of a length refers to: x-like and y-like values the view
// box with its origin, sizes its width or height, radii of circles its
// diagonal divided by sqrt(2).
enum class LengthAxis { X, Y, Width, Height, Diagonal };

struct LengthAttribute
{
    const char *name;
    LengthAxis axis;
    float *target;
};

float nsvgReadLength(const SvgParseContext &p, const char *value, LengthAxis axis);
// Reads the listed lengths of an attribute list; none of them is a
// presentation attribute.
void readLengths(
    const SvgParseContext &p, const char **attributes, std::initializer_list<LengthAttribute> lengths);

// Turns the current element's finished paths into its made shape, with
// where it is to be filed; `fillCanShow` is false for an outline that encloses nothing.
void nsvgAddShape(SvgParseContext &p, bool fillCanShow);

}  // namespace rvsvgcore::svgparse
