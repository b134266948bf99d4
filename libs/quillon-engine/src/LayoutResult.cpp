#include "text_engine/LayoutResult.h"

#include <utility>

namespace text_engine {

LayoutResult::LayoutResult(LayoutResult &&other) noexcept
    : lines(std::exchange(other.lines, {}))
    , metrics(std::exchange(other.metrics, {}))
    , height(std::exchange(other.height, 0.0))
    , width(std::exchange(other.width, 0.0))
    , first_baseline(std::exchange(other.first_baseline, 0.0))
    , any_glyph(std::exchange(other.any_glyph, false))
    , scale(std::exchange(other.scale, 1.0))
    , words_fitting(std::exchange(other.words_fitting, -1))
    , truncated(std::exchange(other.truncated, false))
    , objects_skipped(std::exchange(other.objects_skipped, false))
    , warnings(std::exchange(other.warnings, {}))
    , missing_glyphs(std::exchange(other.missing_glyphs, {}))
{ }

LayoutResult &LayoutResult::operator=(LayoutResult &&other) noexcept
{
    if (this == &other)
        return *this;
    lines = std::exchange(other.lines, {});
    metrics = std::exchange(other.metrics, {});
    height = std::exchange(other.height, 0.0);
    width = std::exchange(other.width, 0.0);
    first_baseline = std::exchange(other.first_baseline, 0.0);
    any_glyph = std::exchange(other.any_glyph, false);
    scale = std::exchange(other.scale, 1.0);
    words_fitting = std::exchange(other.words_fitting, -1);
    truncated = std::exchange(other.truncated, false);
    objects_skipped = std::exchange(other.objects_skipped, false);
    warnings = std::exchange(other.warnings, {});
    missing_glyphs = std::exchange(other.missing_glyphs, {});
    return *this;
}

}  // namespace text_engine
