#pragma once

// The template SVG: one page as a self-contained SVG document that any
// renderer shows as the finished page and the importer reads back into the
// same model. What plain SVG can't carry travels in "data-rv-" attributes.

#include "template/TemplateModel.h"

#include <pugixml.hpp>

#include <string>

namespace rv::tmpl {

struct SizeMm
{
    double width = 0.0;
    double height = 0.0;
};

// Never fails: content it can't use (background bytes that don't parse, a
// one-pen colour that isn't #rrggbb) is left out or written unchanged.
std::string templateModelToSvg(const TemplateModel &model);
// The background root's width and height, else its viewBox at 96 user
// units per inch, else the page's.
SizeMm backgroundSizeMm(const pugi::xml_node &backgroundRoot, double pageWidthMm, double pageHeightMm);
// Every stroke and fill below the node that isn't "none" becomes the colour,
// in attributes and in style declarations.
void rewriteObjectColors(pugi::xml_node node, const std::string &color);

}  // namespace rv::tmpl
