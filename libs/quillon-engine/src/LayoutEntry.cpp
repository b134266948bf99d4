#include "text_engine/LayoutEntry.h"

#include "RestoreOnExit.h"

#include "FlowedText.h"
#include "GlyphPathOutput.h"
#include "PointText.h"
#include "text_engine/GlyphPlacement.h"
#include "text_engine/VariationState.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

namespace text_engine {

using detail::RestoreOnExit;

namespace {

constexpr int kMaxBisections = 20;

// Every pass over a block starts from here, so each draws the same sequence.
void resetLineState(LayoutContext &context, const TextLayoutConfig &block)
{
    context.line_indent = 0.0;
    context.indent_centre = 0.0;
    context.line_broken = true;
    context.glyph_counter = 0;
    resetVariation(context.variation);
    context.any_glyph = false;
    context.smart_quote_used = false;
    context.object_skipped = false;
    context.missing_glyphs.clear();
    context.family = block.family;
}

LayoutResult measuringPass(
    LayoutContext &context, Document &document, const TextLayoutConfig &block, TextHandling handling)
{
    const RestoreOnExit<bool> restore(context.measure_only);
    context.measure_only = true;
    resetLineState(context, block);
    return layoutFlow(context, document, block, handling);
}

LayoutResult realPass(
    LayoutContext &context, Document &document, const TextLayoutConfig &block, TextHandling handling)
{
    resetLineState(context, block);
    return layoutFlow(context, document, block, handling);
}

// The block's font and line sizes as they were before scaling.
class BlockSizes
{
public:
    explicit BlockSizes(const TextLayoutConfig &block)
    {
        for (const CharStyle &style : block.chars)
            sizes_.emplace_back(style.font_size, style.line_height_size);
    }

    void applyScale(TextLayoutConfig &block, double scale) const
    {
        for (std::size_t i = 0; i < sizes_.size() && i < block.chars.size(); ++i) {
            block.chars[i].font_size = sizes_[i].first * scale;
            block.chars[i].line_height_size = sizes_[i].second * scale;
        }
    }

private:
    std::vector<std::pair<double, double>> sizes_;
};

}  // namespace

TextScaleSearch findTextScale(const std::function<double(double)> &heightAt, double boxHeight, double limit,
    bool downOnly, std::optional<double> firstFontSize)
{
    TextScaleSearch search;
    const double minimum = 1.0 / limit;
    const double naturalHeight = heightAt(1.0);
    search.passes = 1;
    if (downOnly && boxHeight >= naturalHeight)
        return search;

    bool fits = boxHeight >= naturalHeight;
    double low = fits ? 1.0 : minimum;
    double high = fits ? limit : 1.0;
    double best = naturalHeight;
    for (int pass = 1; pass <= kMaxBisections; ++pass) {
        const double mid = (high + low) * 0.5;
        const double height = heightAt(mid);
        ++search.passes;
        if (boxHeight >= height) {
            fits = true;
            best = height;
            low = mid;
        } else {
            high = mid;
        }
        // A tenth of a line at the scale just measured.
        const double tolerance = firstFontSize ? 0.125 * *firstFontSize * mid : 1.6;
        if (fits && tolerance * low > std::abs(boxHeight - best))
            break;
    }
    search.fits = fits && boxHeight >= best;
    search.scale = search.fits ? low : minimum;
    return search;
}

LayoutResult layoutScaled(
    LayoutContext &context, Document &document, TextLayoutConfig &block, TextHandling handling, bool downOnly)
{
    // Without a height limit there is nothing to fit to.
    if (block.height <= 0.0)
        return realPass(context, document, block, handling);

    const BlockSizes original(block);
    const double limit = context.max_scale > 0.0 ? context.max_scale : 2.0;
    const std::optional<double> firstFontSize
        = block.chars.empty() ? std::nullopt : std::optional<double>(block.chars.front().font_size);
    const auto heightAt = [&](double scale) {
        original.applyScale(block, scale);
        return measuringPass(context, document, block, handling).height;
    };
    const TextScaleSearch search = findTextScale(heightAt, block.height, limit, downOnly, firstFontSize);
    original.applyScale(block, search.scale);
    if (search.fits) {
        LayoutResult result = realPass(context, document, block, handling);
        result.scale = search.scale;
        return result;
    }

    LayoutResult result;
    {
        const RestoreOnExit<std::int32_t> restore(block.overflow);
        block.overflow = OverflowHide;
        result = realPass(context, document, block, handling);
    }
    result.scale = search.scale;
    result.warnings.push_back(
        {200, "Text exceeds box height even at minimum scale. Truncating overflow.", {}});
    std::cerr << "Warning: Text exceeds box height even at minimum scale (" << search.scale
              << "x). Truncating overflow.\n";
    return result;
}

LayoutResult layoutText(LayoutContext &context, Document &document, TextLayoutConfig &block,
    TextHandling handling, double strokeScale)
{
    resetLineState(context, block);
    if (block.text.empty())
        return {};
    scaleSignatureCharacters(context, block);
    context.has_underline = std::any_of(
        block.chars.begin(), block.chars.end(), [](const CharStyle &style) { return style.underline; });

    const bool flowed = handling == FlowRegion || handling == ShapeInside;
    LayoutResult result;
    if (flowed && block.overflow == OverflowFit)
        result = layoutScaled(context, document, block, handling, false);
    else if (flowed && block.overflow == OverflowShrink)
        result = layoutScaled(context, document, block, handling, true);
    else if (flowed)
        result = layoutFlow(context, document, block, handling);
    else if (handling == PointText)
        result = layoutPointText(context, document, block, strokeScale);

    if (context.has_underline && !context.measure_only)
        emitTextDecorations(context, document, block, handling, result);
    result.any_glyph = context.any_glyph;
    if (context.smart_quote_used)
        result.warnings.push_back({303,
            "Smart quote(s) substituted with ASCII straight quote/apostrophe; font does not include the "
            "smart "
            "variant.",
            {}});
    for (const MissingGlyphs &missing : context.missing_glyphs)
        result.warnings.push_back({kMissingGlyphsCode, describeMissingGlyphs(missing), {}});
    result.missing_glyphs = context.missing_glyphs;
    result.objects_skipped = context.object_skipped;
    return result;
}

LayoutResult measureText(LayoutContext &context, Document &document, TextLayoutConfig &block,
    TextHandling handling, double strokeScale)
{
    const RestoreOnExit<bool> restoreMeasuring(context.measure_only);
    const RestoreOnExit<bool> restoreMetrics(context.collect_metrics);
    context.measure_only = true;
    context.collect_metrics = true;
    return layoutText(context, document, block, handling, strokeScale);
}

}  // namespace text_engine
