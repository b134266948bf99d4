#pragma once

#include "text/TextRenderRequest.h"

#include "text_engine/RenderOptions.h"

#include <string>
#include <vector>

// Turning a document's text into stroked single-stroke glyphs through the
// shared engine. GUI thread only; callers hold a
// TextEngineExecutor::SuspendScope while they render.
namespace rv::text {

// The loaded configuration with the request's settings over it.
text_engine::RenderOptions makeRenderOptions(const TextRenderRequest &request);

// The options of the render itself: the request's options, with the
// always-parse flag after a merge preflight of a data merge, the text kept in
// its boxes, no handwriting service for flow pages and layouts (render modes
// 1 and 2), and the per-block layout records when asked for.
text_engine::RenderOptions engineRenderOptions(
    const TextRenderRequest &request, bool mergePreflightRan, bool collectLayouts);
// The error text of a fatal render: its error messages, or a general one.
std::string fatalRenderError(const std::vector<TextRenderWarning> &warnings);

// Checks the merge fields and the CSV when they apply, merges the row of the
// preview page (or the fields that need no CSV), then renders. A failed merge
// returns the input with ok false. Throws what the shared engine and the
// engine's checks and render throw (no font folder, unreadable SVG).
TextRenderResult renderText(const std::string &svg, const TextRenderRequest &request, bool collectLayouts);

}  // namespace rv::text
