#pragma once

// The state of laying out one block: where paths go, the render's settings,
// the random state of the variations, the line squeezer and the per-block
// caches of glyph shapes, ink boxes and signature glyphs.

#include "text_engine/GlyphShape.h"
#include "text_engine/InkBounds.h"
#include "text_engine/LineSqueezer.h"
#include "text_engine/MissingGlyphs.h"
#include "text_engine/RenderSettings.h"
#include "text_engine/StrokeFont.h"
#include "text_engine/VariationState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace text_engine {

class Document;
class FontRegistry;

// Where a layout writes: a unit factor, the stroke width in output units and
// the document.
struct StrokeTarget
{
    double unit_factor = 1.0;
    double stroke_width = 0.01;
    Document *document = nullptr;
};

class LayoutContext
{
public:
    // Registry, target and settings are borrowed and must outlive the context.
    LayoutContext(
        FontRegistry *registry, StrokeTarget *target, const RenderSettings *settings, std::int64_t ordinal);

    FontRegistry *registry = nullptr;
    StrokeTarget *target = nullptr;
    std::int64_t paths_emitted = 0;
    // Lay out without touching the document; no path data is copied.
    bool measure_only = false;
    // With measure_only, still build line metrics.
    bool collect_metrics = false;
    bool has_underline = false;
    const RenderSettings *settings = nullptr;
    VariationState variation;
    LineSqueezer squeezer;
    // Of the current line, in px: its indent and half the largest indent.
    double line_indent = 0.0;
    double indent_centre = 0.0;
    bool line_broken = false;
    // Glyphs placed in the current line; the per-glyph random key.
    std::uint64_t glyph_counter = 0;
    // The first family of the block without a font, for the error message.
    std::string family;
    double max_scale = 0.0;
    bool any_glyph = false;
    // A curly quote was drawn with a straight one.
    bool smart_quote_used = false;
    // An object replacement character (a picture or other embedded object
    // of the source document) stood in the text.
    bool object_skipped = false;
    // Characters drawn with their font's missing glyph.
    std::vector<MissingGlyphs> missing_glyphs;

    // Built once per block: the signature glyph per font id, the stroke shape
    // and the ink box per glyph. Glyphs are keyed by address; the fonts and
    // signature_glyphs keep them in place for the life of the context.
    std::unordered_map<std::int32_t, Glyph> signature_glyphs;
    std::unordered_map<const Glyph *, std::shared_ptr<const GlyphShape>> shape_cache;
    std::unordered_map<const Glyph *, InkBounds> ink_cache;
};

}  // namespace text_engine
