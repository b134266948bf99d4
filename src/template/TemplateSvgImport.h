#pragma once

// Reading SVG text into a template: a template SVG reads back into the model
// it was written from; any other SVG gives text boxes for its texts, objects
// for the root-level groups around one nested svg, and everything else as the
// background. Synchronous, no state between calls, no exceptions.

#include "template/Affine.h"
#include "template/TemplateModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace rv::tmpl {

struct ImportOptions
{
    std::string docId;
    // For text that names no font.
    std::string defaultFontFamily;
    double defaultFontSizePt = 12.0;
    // A pixel-sized root is read as points (an export that meant points).
    bool rootSizeInPoints = false;
    // With a placement: the page the template is to live on.
    std::optional<Page> page;
    // From the document's page millimetres to the target page's millimetres.
    std::optional<Affine> placement;
};

struct ImportResult
{
    bool ok = false;
    TemplateModel model;
    // Texts left in the background, outside definitions.
    int backgroundTextCount = 0;
    int droppedObjectCount = 0;
    int droppedBoxCount = 0;
    // Lifted items whose declared id was replaced.
    int reassignedIdCount = 0;
    // The placement was no uniform scale with a quarter turn; the model stays
    // on its own page.
    bool placementRefused = false;
    std::string error;
};

// Elements nested deeper than this (any node counts) refuse the document.
inline constexpr int kMaxImportDepth = 256;

ImportResult importTemplateSvg(std::string_view svgText, const ImportOptions &options);

}  // namespace rv::tmpl
