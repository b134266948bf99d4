#pragma once

// The one entry of the block layout: point text, flowed text, or flowed text
// scaled to fit its box, then underlines, warnings and flags.

#include "text_engine/Document.h"
#include "text_engine/LayoutContext.h"
#include "text_engine/LayoutResult.h"
#include "text_engine/TextHandling.h"
#include "text_engine/TextLayoutConfig.h"

#include <functional>
#include <optional>

namespace text_engine {

// Lays the block out into the document. The block's sizes may change
// (signature characters, scale to fit), which the caller sees. Throws
// std::runtime_error "Font not found…" for a missing font.
LayoutResult layoutText(LayoutContext &context, Document &document, TextLayoutConfig &block,
    TextHandling handling, double strokeScale);

// layoutText without touching the document, building line metrics when the
// settings ask for them; the context's flags are restored however it ends.
LayoutResult measureText(LayoutContext &context, Document &document, TextLayoutConfig &block,
    TextHandling handling, double strokeScale);

// Flowed text at the scale (within the context's limits) at which it fills
// the box height best; downOnly never enlarges it. At most 22 layouts.
LayoutResult layoutScaled(LayoutContext &context, Document &document, TextLayoutConfig &block,
    TextHandling handling, bool downOnly);

// The scale search behind layoutScaled, over a function giving the text's
// height at a scale: one pass at scale 1, then bisection between 1/limit and
// 1 (or 1 and limit when the text fits) until the height is within a tenth
// of a line of the box, at most 20 passes. `fits` is false when even 1/limit
// overflows; `scale` is then 1/limit.
struct TextScaleSearch
{
    double scale = 1.0;
    bool fits = true;
    // Heights asked for.
    int passes = 0;
};
TextScaleSearch findTextScale(const std::function<double(double)> &heightAt, double boxHeight, double limit,
    bool downOnly, std::optional<double> firstFontSize);

}  // namespace text_engine
