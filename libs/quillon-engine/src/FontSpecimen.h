#pragma once

// Specimen pages drawn into a document as ordinary text elements: a font
// table (each font's name and a sample sentence in it) and a glyph table
// (every drawable glyph of one font in a square grid). The render then draws
// exactly those texts.

#include "text_engine/Document.h"
#include "text_engine/Element.h"
#include "text_engine/RenderOptions.h"

#include <string>
#include <vector>

namespace text_engine {

class FontRegistry;

struct SpecimenContext
{
    Document &document;
    FontRegistry &registry;
    const RenderOptions &options;
};

// Both return the ids of the text elements added, in order.
std::vector<std::string> renderFontTable(const SpecimenContext &context);
// Empty, and the document unchanged, when the face is not found or has no
// drawable glyph.
std::vector<std::string> renderGlyphTable(const SpecimenContext &context);

// The document's current Inkscape layer, or a new top-level group
// "strokefont-table".
Element createSpecimenLayer(const SpecimenContext &context);
Element appendSpecimenText(Element &parent, const std::string &family, const std::string &anchor,
    const std::string &text, double x, double y, double fontSize);
// The inverse of the layer's own transform as text; empty when it has none
// or it can't be read or inverted.
std::string inverseLayerTransform(const Element &layer);

// Root "width" and "height" in inches; 8 and 10 when missing or unreadable.
double documentWidthInches(const Document &document);
double documentHeightInches(const Document &document);
double inchesPerUserUnit(const Document &document);
double pageWidthUserUnits(const Document &document);

}  // namespace text_engine
