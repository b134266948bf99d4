/*
 * Turns placed glyphs and underline segments into stroked SVG paths. emitPlacedStrips passes its
 * glyphs one by one to emitStripPath, which derives a StripPlacement, checks the matrix it gives
 * and writes outline, transform and stroke width; the strip records ink and matrix for later use.
 * Underlines take two steps: collectLineUnderlines stores seeded segments, a stroke scale and an
 * ink top in the LayoutLine, and emitTextDecorations draws them into the line's element. The
 * second step reads the ink tops and bottoms of other lines, so the whole block must be collected
 * and placed first.
 */
#include "GlyphPathOutput.h"

#include "BlockLayoutSupport.h"
#include "base/NumberText.h"
#include "text_engine/InkBounds.h"
#include "text_engine/KeyedRandom.h"
#include "text_engine/UnderlineDecorations.h"
#include "text_engine/VariationState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace text_engine {

namespace {

// Odd, so multiplying by it modulo 2^32 maps different indexes to different values before they are
// mixed into a seed.
constexpr std::uint32_t kGolden = 0x9E3779B9U;
// NaN stands for "no limit" because it survives arithmetic: a room of NaN minus a baseline is
// still no limit. Test it with isnan, as comparisons with it are false.
constexpr double kNoLimit = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A near-zero shear term of a rotation becomes an exact zero, keeping its sign.
double snapToZero(double v)
{
    return std::abs(v) < 1e-10 ? std::copysign(0.0, v) : v;
}

// The number as the document will give it back; empty when its text doesn't
// read back whole as a finite number.
std::optional<double> readBack(const std::string &text)
{
    const rv::base::NumberPrefix parsed = rv::base::parseDecimalFast(text);
    // Text with an unread tail counts as a failure too, so a number cut short can't pass for the
    // value written.
    if (parsed.consumed != text.size() || parsed.outOfRange || !std::isfinite(parsed.value))
        return std::nullopt;
    return parsed.value;
}

std::string strokeWidthStyle(double width)
{
    std::string style = "stroke-width:";
    rv::base::appendNumber(style, width);
    style += "in";
    return style;
}

// Two ways to place a glyph: at its explicit coordinates, rotated, or at the pen position. The
// vertical scale is negative because font units grow upwards and the page grows downwards.
StripPlacement placementOf(const PlacedGlyph &glyph)
{
    StripPlacement placement;
    placement.scale_x = glyph.squeeze * glyph.scale;
    placement.scale_y = -glyph.scale;
    if (glyph.positioned && glyph.explicit_x) {
        placement.origin_x = *glyph.explicit_x;
        placement.origin_y = glyph.explicit_y.value_or(0.0);
        placement.rotation = glyph.explicit_rotate.value_or(0.0);
        placement.rotation_form = true;
    } else {
        // x_end already includes the horizontal jitter, so taking off the advance gives the
        // jittered left edge: x 2, advance 0.5 and jitter 0.01 give x_end 2.51 and origin 2.01.
        placement.origin_x = glyph.x_end - glyph.advance;
        placement.origin_y = glyph.y;
    }
    return placement;
}

std::array<double, 6> matrixValues(const StripPlacement &placement)
{
    std::array<double, 6> values {
        placement.scale_x, 0.0, 0.0, placement.scale_y, placement.origin_x, placement.origin_y};
    // The outline is rotated in font units first and scaled and flipped afterwards, which is why
    // the second value carries scale_y and the third scale_x. With both scales at 0.001 in size
    // and a quarter turn, the two shear terms are -0.001.
    if (placement.rotation != 0.0 || placement.rotation_form) {
        const double cosine = std::cos(placement.rotation);
        const double sine = std::sin(placement.rotation);
        values[0] = placement.scale_x * cosine;
        values[1] = snapToZero(placement.scale_y * sine);
        values[2] = snapToZero(-placement.scale_x * sine);
        values[3] = placement.scale_y * cosine;
    }
    return values;
}

bool allFinite(const std::array<double, 6> &values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool allFinite(const Polyline &points)
{
    return std::all_of(points.begin(), points.end(),
        [](const PolylinePoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

}  // namespace

Element appendRootGroup(Document &document)
{
    Element root = document.root();
    if (!root.is_valid())
        return {};
    return root.append_child("g");
}

std::string matrixText(const StripPlacement &placement, Matrix *matrixOut)
{
    const std::array<double, 6> values = matrixValues(placement);
    std::string text = "matrix(";
    std::array<double, 6> parsed {};
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ',';
        const std::size_t start = text.size();
        rv::base::appendNumber(text, values[i]);
        // An exact zero needs no reading back, as its slot in parsed is already 0. Without a
        // matrix to fill, the check is skipped and the text is returned whatever it holds.
        if (matrixOut == nullptr || values[i] == 0.0)
            continue;
        const std::optional<double> back = readBack(text.substr(start));
        if (!back)
            return {};
        parsed[i] = *back;
    }
    text += ')';
    if (matrixOut != nullptr)
        *matrixOut = Matrix {parsed[0], parsed[1], parsed[2], parsed[3], parsed[4], parsed[5]};
    return text;
}

Element emitStripPath(
    const StrokeTarget &target, Element &parent, const PlacedGlyph &glyph, PlacedStrip *strip)
{
    if (glyph.is_blank || glyph.path_data.empty())
        return {};
    // A glyph at size 0 draws nothing, and one whose place or stroke isn't a
    // number has no place on the page: neither may reach the SVG.
    const StripPlacement placement = placementOf(glyph);
    // The transform also scales the stroke, so the width is divided by the glyph's scale to come
    // out right on the page: 0.02 at scale 0.001 and stroke scale 1 is written as 20. The squeeze
    // is not compensated.
    const double strokeWidth = target.stroke_width / (glyph.scale * glyph.stroke_scale);
    // These checks come before the element is appended and an id is drawn, so a refused glyph
    // leaves no empty path behind and uses up no id.
    if (glyph.scale == 0.0 || !std::isfinite(strokeWidth) || !allFinite(matrixValues(placement)))
        return {};
    Element path = parent.append_child("path");
    if (target.document != nullptr)
        path.set("id", target.document->generate_id());
    path.set("d", glyph.path_data);

    std::string transform = matrixText(placement, strip != nullptr ? &strip->matrix : nullptr);
    if (strip != nullptr) {
        // The values are finite by now, so an empty text means that one of them didn't read back.
        // The glyph is still drawn with the plain text, but its strip gets empty ink, since its
        // matrix was not filled in and could not place any bounds.
        if (transform.empty()) {
            transform = matrixText(placement);
            strip->ink = InkBounds {};
        } else {
            strip->ink = glyph.ink;
        }
    }
    path.set("transform", transform);
    path.set("style", strokeWidthStyle(strokeWidth));
    return path;
}

std::size_t emitPlacedStrips(const StrokeTarget &target, Element &parent,
    const std::vector<PlacedGlyph> &glyphs, std::vector<PlacedStrip> *strips)
{
    std::size_t count = 0;
    for (const PlacedGlyph &glyph : glyphs) {
        // A fresh strip for each glyph, passed even when the caller wants none, so the transform
        // takes the same route in both cases.
        PlacedStrip strip;
        if (!emitStripPath(target, parent, glyph, &strip).is_valid())
            continue;
        ++count;
        if (strips != nullptr)
            strips->push_back(strip);
    }
    return count;
}

double underlineExtra(const LayoutContext &context, const std::vector<std::vector<PlacedGlyph>> &words,
    const TextLayoutConfig &block, bool notFirstLine, double baselineOffset)
{
    const double wobble = variationIntensity(context.variation);
    // With no segments this stays at minus infinity, the difference below does too, and the result
    // is 0.
    double lowest = -kInfinity;
    for (const DecorationSegment &segment : collectDecorationSegments(words, block.chars, notFirstLine))
        lowest = std::max(lowest, underlineOffset(segment, wobble, kNoLimit));
    const double extra = lowest - baselineOffset;
    return extra > 0.0 ? extra : 0.0;
}

void collectLineUnderlines(const LayoutContext &context, LayoutLine &line,
    const std::vector<std::vector<PlacedGlyph>> &words, const TextLayoutConfig &block, bool notFirstLine,
    std::uint64_t lineIndex)
{
    line.underline_paths = collectDecorationSegments(words, block.chars, notFirstLine);
    // The seed depends on the line's hash, its index and the segment's place in the line, and on
    // no running random state, so the same line gets the same seeds however often it is laid out.
    // The multiplication binds tighter than the XOR and wraps at 32 bits.
    const std::uint32_t lineKey
        = fmix32(static_cast<std::uint32_t>(lineIndex) * kGolden ^ context.variation.line_hash);
    for (std::size_t k = 0; k < line.underline_paths.size(); ++k)
        line.underline_paths[k].seed = fmix32(lineKey ^ static_cast<std::uint32_t>(k) * kGolden);

    bool first = true;
    bool anyInk = false;
    double inkTop = 0.0;
    for (const std::vector<PlacedGlyph> &word : words) {
        for (const PlacedGlyph &glyph : word) {
            // The first glyph sets the stroke scale for the whole line, even when it is a blank.
            if (first)
                line.stroke_scale = glyph.stroke_scale;
            first = false;
            if (glyph.is_blank || glyph.path_data.empty())
                continue;
            const bool styled = !block.chars.empty();
            const CharStyle style = detail::styleAt(block, glyph.char_index);
            const double ascent = styled ? detail::fontExtents(context.registry, style.font_id).ascent : 0.8;
            // Page y grows downwards, so the highest ink is the smallest value: y 0, ascent 0.8
            // and size 0.5 give a top of -0.4. Lines without ink keep 0.
            const double top = glyph.y - ascent * style.font_size;
            inkTop = anyInk ? std::min(inkTop, top) : top;
            anyInk = true;
        }
    }
    line.ink_top = inkTop;
}

void emitTextDecorations(LayoutContext &context, Document &document, const TextLayoutConfig &block,
    TextHandling handling, LayoutResult &result)
{
    const double wobble = variationIntensity(context.variation);
    const bool flowed = handling == FlowRegion || handling == ShapeInside;
    const bool collectStrips = flowed && context.settings->constrain_to_box;
    std::vector<LayoutLine> &lines = result.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LayoutLine &line = lines[i];
        if (line.underline_paths.empty() || !line.element.is_valid())
            continue;
        double room = kNoLimit;
        double xMin = -kInfinity;
        double xMax = kInfinity;
        if (flowed) {
            // The distance from this baseline to the top of the next line's ink. Bottoms 1.0 and
            // 1.5 with a next ink top of -0.3 leave 0.2. The last line has no neighbour and uses
            // the first baseline plus its own extra.
            room = i + 1 < lines.size() ? lines[i + 1].bottom - line.bottom + lines[i + 1].ink_top
                                        : result.first_baseline + line.underline_extra;
            if (block.width > 0.0) {
                // Underline points are relative to the line's group, so the block's edges are
                // shifted by the line's x: width 6 and x 0.5 give -0.5 to 5.5.
                xMin = -line.x;
                xMax = block.width - line.x;
            }
        } else {
            // Outside flowed text the next entry need not be the next one down, so the nearest ink
            // among the lower lines is searched for. Entries at the same height are passed over;
            // with none below, the room stays unlimited.
            for (const LayoutLine &other : lines) {
                if (other.bottom <= line.bottom)
                    continue;
                const double gap = other.bottom - line.bottom + other.ink_top;
                room = std::isnan(room) ? gap : std::min(room, gap);
            }
        }
        // Unlike a glyph, an underline has no transform of its own, so no font scale enters here.
        // A stroke scale of 0 gives a width that isn't finite, and the line is skipped.
        const double strokeWidth = context.target->stroke_width / line.stroke_scale;
        if (!std::isfinite(strokeWidth))
            continue;
        const std::string style = strokeWidthStyle(strokeWidth);
        for (const DecorationSegment &segment : line.underline_paths) {
            const double baseline = decorationBaselineY(segment);
            const Polyline points = buildUnderlinePolylines(segment, wobble, room - baseline, xMin, xMax);
            if (points.empty() || !allFinite(points))
                continue;
            Element path = line.element.append_child("path");
            if (document.is_valid())
                path.set("id", document.generate_id());
            path.set("class", "underline");
            const std::string data = polylinePathData(points);
            path.set("d", data);
            path.set("style", style);
            if (collectStrips) {
                PlacedStrip strip;
                // Measured from the path text just written, in the coordinates of the line's
                // group.
                pathHullBounds(data, Matrix(), strip.ink);
                line.strips.push_back(strip);
            }
        }
    }
}

}  // namespace text_engine
