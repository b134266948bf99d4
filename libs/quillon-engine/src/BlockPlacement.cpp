/*
 * Turns laid-out text into output groups in the document and into the reports of the render
 * result. placeBlock runs the layout, moves the ink of each line into a translated group, measures
 * and fits flowed text, then writes the block's status and, if metrics are wanted, its
 * TextPlacement. placeBlank produces the same reports without drawing. Both record through the
 * shared RenderResult and keep `pending` set while they work, clearing it as their last step, so
 * it survives an exception. Ink is measured from the strip boxes of the layout where these match
 * the output, else from path data.
 */
#include "BlockPlacement.h"

#include "BlockLayoutSupport.h"
#include "Transform.h"
#include "base/NumberText.h"
#include "text_engine/DocumentTraverser.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/LayoutEntry.h"
#include "text_engine/MissingGlyphs.h"
#include "text_engine/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace text_engine {
namespace {

// Slack for comparing ink with the box, so that a bottom edge past it only by rounding isn't an
// overflow.
constexpr double kFitMargin = 0.000001;
// A scale counts as reduced only below this: 0.9999995 still reports as fitting.
constexpr double kScaledDownBelow = 0.999999;
constexpr std::int32_t kNoFitCode = 200;

// The element's own transform, or the identity when it can't be read.
Matrix ownTransform(const Element &element)
{
    try {
        return parseTransform(element.get("transform"));
    } catch (const std::runtime_error &) {
        // One malformed transform attribute must not end the render; the element is then measured
        // as if it had none.
        return {};
    }
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Accepts only "#" and six hex digits, in lower case on return: "#1A2B3C" gives "#1a2b3c", while
// "red", "#abc" and an empty value give black. No other text of the attribute reaches the style
// string.
std::string penColour(const std::string &pen)
{
    if (pen.size() != 7 || pen[0] != '#' || !std::all_of(pen.begin() + 1, pen.end(), isHexDigit))
        return "#000000";
    std::string colour = pen;
    for (char &c : colour)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return colour;
}

// A group whose children are glyph paths, as the layout writes one word.
bool isWordGroup(const Element &element)
{
    // A transform on the group would shift its paths away from the strip matrices, which are taken
    // relative to the line's group.
    if (element.local_name() != "g" || !element.get("transform").empty())
        return false;
    const std::vector<Element> children = element.children();
    // A group without children passes too and simply adds no paths.
    return std::all_of(
        children.begin(), children.end(), [](const Element &child) { return child.local_name() == "path"; });
}

// What to measure when a candidate box isn't enough: the element and the matrix above it, without
// the element's own transform, which elementInk applies itself.
struct InkEntry
{
    Element element;
    Matrix matrix;
};

// Maps all four corners, since a rotation or skew can make any of them the extreme one. On false,
// `mapped` may already hold some corners, so the caller has to discard it.
bool allFinite(const Matrix &m, const InkBounds &box, InkBounds &mapped)
{
    const double xs[2] = {box.minX, box.maxX};
    const double ys[2] = {box.minY, box.maxY};
    for (double x : xs) {
        for (double y : ys) {
            const auto [px, py] = m.apply(x, y);
            if (!std::isfinite(px) || !std::isfinite(py))
                return false;
            mapped.add(px, py);
        }
    }
    return true;
}

// The source map of a character index; past the end, just after the last
// mapped character.
std::int32_t mapIndex(const TextLayoutConfig &block, std::uint64_t index)
{
    if (block.source_index.empty())
        return 0;
    if (index < block.source_index.size())
        return block.source_index[index];
    // With indices {0, 1, 3} and counts {1, 2, 1}, index 3 gives 3 + 1 = 4. Both arrays must have
    // the same size, which buildPlacement ensures before it calls.
    return block.source_index.back() + block.source_count.back();
}

// The first character's font in px rather than em, with the descent positive below the baseline.
struct BlockFont
{
    double ascent = 0.0;
    double descent = 0.0;
    double size = 16.0;
    double line_height = 1.25;
    std::uint8_t anchor = 0;
};

BlockFont firstCharFont(const FontRegistry &registry, const TextLayoutConfig &block)
{
    const CharStyle style = detail::styleAt(block, 0);
    const detail::EmExtents extents = detail::fontExtents(&registry, style.font_id);
    BlockFont font;
    font.size = style.font_size;
    font.ascent = extents.ascent * style.font_size;
    // The em descent is negative, so the sign is turned: -0.2 at 16 px gives 3.2.
    font.descent = -extents.descent * style.font_size;
    font.line_height = block.chars.empty() ? 1.25 : style.line_height;
    font.anchor = style.anchor;
    return font;
}

// The baseline of a first line that was not laid out.
double unsetBaseline(double y, double size, double lineHeight)
{
    // At 16 px and a line height of 1.25 the height is 20, so the baseline is y + 2.667 - 10 + 20,
    // or y + 12.667.
    const double height = lineHeight * size;
    return y - (-size / 6.0 + 0.5 * height) + height;
}

}  // namespace

// Walks the tree depth first, multiplying each element's transform onto its parent's. `transform`
// is therefore what lies above the element; passing its own transform in as well would apply it
// twice.
InkBounds elementInk(const Element &element, const Matrix &transform)
{
    const Matrix matrix = transform * ownTransform(element);
    InkBounds box;
    if (element.local_name() == "path") {
        const std::string data = element.get("d");
        if (!data.empty())
            pathBounds(data, matrix, box);
    }
    for (const Element &child : element.children())
        box.add(elementInk(child, matrix));
    return box;
}

// Builds one candidate box per path from the strips the layout kept, and hands the union a
// callback that measures an entry from its path data. A group whose content doesn't pair up one to
// one with its strips becomes a single entry without a box.
InkBounds measureStripsInk(
    const std::vector<StripRef> &strips, const Matrix &transform, std::size_t *exactCount)
{
    // Both lists grow in step: the callback below finds the element by the index of its candidate.
    std::vector<InkBounds> candidates;
    std::vector<InkEntry> entries;
    for (const StripRef &ref : strips) {
        std::vector<Element> paths;
        bool matched = ref.strips != nullptr;
        if (matched) {
            for (const Element &child : ref.group.children()) {
                if (!isWordGroup(child)) {
                    matched = false;
                    break;
                }
                for (const Element &path : child.children())
                    paths.push_back(path);
            }
            // Strips and paths are paired by position alone, so differing counts rule the strips
            // out.
            matched = matched && paths.size() == ref.strips->size();
        }
        if (!matched) {
            candidates.emplace_back();
            // Takes `transform` and not the group's matrix, because elementInk adds the group's
            // own transform.
            entries.push_back({ref.group, transform});
            continue;
        }
        const Matrix group = transform * ownTransform(ref.group);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const PlacedStrip &strip = (*ref.strips)[i];
            const Matrix stripMatrix = group * strip.matrix;
            InkBounds box;
            if (strip.ink.valid && allFinite(stripMatrix, strip.ink, box)) {
                const double largest = std::max(
                    {std::abs(box.minX), std::abs(box.minY), std::abs(box.maxX), std::abs(box.maxY)});
                // The margin grows with the coordinates, as rounding errors do, and the added 1
                // keeps it above zero at the origin: a largest coordinate of 999 widens each side
                // by 0.000001.
                const double widen = (largest + 1.0) * 1e-9;
                box.minX -= widen;
                box.minY -= widen;
                box.maxX += widen;
                box.maxY += widen;
            } else {
                // Drops the corners allFinite may have added before it met one that wasn't finite.
                box = {};
            }
            candidates.push_back(box);
            // The path carries the strip's matrix as its own transform.
            entries.push_back({paths[i], group});
        }
    }
    std::size_t exact = 0;
    const InkBounds ink = unionInkBounds(candidates, [&](std::size_t i) {
        ++exact;
        return elementInk(entries[i].element, entries[i].matrix);
    });
    if (exactCount)
        *exactCount = exact;
    return ink;
}

std::string blockGroupStyle(const Element &source)
{
    return "stroke:" + penColour(source.get("data-rv-pen"))
        + ";fill:none;stroke-linecap:round;stroke-linejoin:round";
}

BlockPlacer::BlockPlacer(Document &document, FontRegistry &registry, DocumentTraverser &traverser,
    const RenderOptions &options, RenderResult &result, std::vector<RenderWarning> &warnings)
    : target {1.0, 0.01, &document}
    , document_(document)
    , registry_(registry)
    , traverser_(traverser)
    , options_(options)
    , result_(result)
    , warnings_(warnings)
{ }

// Ids the traverser lists as unreportable come back empty, so reports and warnings never name
// them.
std::string BlockPlacer::reportableId(const Element &source) const
{
    std::string id = source.get("id");
    return traverser_.unreportable_ids.count(id) ? std::string() : id;
}

void BlockPlacer::resetPending()
{
    pending = PendingPlacement {};
}

// The order matters: lines are moved into the output before they are measured, fitting changes
// `placement`, `fit` and `scale` together, and the reports read the final values. A block without
// ink is still reported, though its output group is removed.
void BlockPlacer::placeBlock(const TextLayoutConfig &config, TextHandling handling, Element source,
    const Matrix &blockTransform, double strokeScale)
{
    TextLayoutConfig block = config;
    const bool flowed = handling == FlowRegion || handling == ShapeInside;
    const std::string id = reportableId(source);
    // Set before the layout runs, so that a throw in it leaves the block's id and transform to
    // report.
    pending = {flowed && options_.report_metrics, id, blockTransform};

    target = {traverser_.unit_scale, 0.0, &document_};
    // The stroke follows the shorter side of the document: 7.68 in gives 0.0001.
    target.stroke_width = std::min(traverser_.doc_width_in, traverser_.doc_height_in) / 76800.0;

    LayoutContext context(&registry_, &target, &traverser_.settings, block.ordinal);
    LayoutResult layout = layoutText(context, document_, block, handling, strokeScale);
    // These flags are only ever raised here, so they sum up all blocks placed so far.
    if (layout.any_glyph)
        traverser_.any_glyph = true;
    if (layout.truncated)
        traverser_.hid_overflowing_text = true;
    if (layout.objects_skipped)
        traverser_.skipped_embedded_objects = true;

    bool overflowed = false;
    for (const LayoutWarning &warning : layout.warnings) {
        RenderWarning entry {warning.code, warning.message, warning.detail};
        // This code marks the block as overflowing as well as being passed on as a warning.
        if (warning.code == kNoFitCode)
            overflowed = true;
        if ((warning.code == kNoFitCode || warning.code == kMissingGlyphsCode) && entry.element_id.empty())
            entry.element_id = id;
        warnings_.push_back(std::move(entry));
    }
    mergeMissingGlyphs(result_.missing_glyphs, layout.missing_glyphs);

    // Appended to the parent for now and put in its final place, before the source, once it is
    // filled and fitted.
    Element output = source.parent().append_child("g");
    const std::string outputId = document_.generate_id();
    output.set("id", outputId);
    traverser_.generated_ids.insert(outputId);
    output.set("style", blockGroupStyle(source));

    std::vector<StripRef> strips;
    bool hasInk = false;
    for (const LayoutLine &line : layout.lines) {
        if (!line.element.is_valid())
            continue;
        Element placed = line.element;
        // A line at a position that isn't a number can't be placed: it is
        // dropped rather than written as "nan" or "inf".
        if (!std::isfinite(line.x) || !std::isfinite(line.bottom)) {
            placed.remove();
            continue;
        }
        Element group = output.append_child("g");
        group.set("id", document_.generate_id());
        std::string translate = "translate(";
        rv::base::appendNumber(translate, line.x);
        translate += ',';
        rv::base::appendNumber(translate, line.bottom);
        group.set("transform", translate + ")");
        // The glyphs are copied under a group that carries the line's position, after which the
        // layout's own line element goes, or the text would be drawn twice.
        for (const Element &child : line.element.children()) {
            group.append_copy(child);
            hasInk = true;
        }
        placed.remove();
        // Points into layout.lines, so `layout` has to stay alive and unchanged while `strips` is
        // measured.
        strips.push_back({group, &line.strips});
    }

    // Starts from the scale the layout already applied; a fit multiplies onto it.
    double scale = layout.scale;
    bool scaledDown = false;
    Matrix fit;
    Matrix placement;
    if (flowed) {
        // Shifts the layout so that its first_baseline offset is taken out: a block at y 100 with
        // a first baseline of 12 moves down by 88. buildPlacement uses the same offsets for its
        // line positions.
        placement = Matrix::translate(block.x, block.y - layout.first_baseline);
        const double bottom = block.y + block.height + kFitMargin;
        // Measures the ink where it would land, then folds the correction into the placement and
        // the scale. Must run at most once per block, since the scale is multiplied each time.
        const auto fitInk = [&](bool checkOverflow) {
            const InkBounds ink = measureStripsInk(strips, placement);
            const double unit = traverser_.unit_scale;
            // The division by the unit scale needs a floor; at or below it a fixed inset is used
            // instead.
            const double inset = unit > 1e-12 ? kFitMargin / (unit * 0.0254) : 0.0001;
            const bool widthOnly = block.overflow < OverflowShrink || block.overflow == OverflowFlowOn;
            fit = fitBoundsTransform(ink, block.x, block.y, block.width, block.height, widthOnly, inset);
            // The fit was computed from ink already in placed coordinates, so it applies after the
            // translation and stands on the left.
            placement = fit * placement;
            // A width-only fit can leave text below the box, so the lowest ink is tested after the
            // fit: y 10 and height 50 allow up to 60.000001.
            if (checkOverflow && ink.valid && fit.apply(ink.minX, ink.maxY).second > bottom)
                overflowed = true;
            // The root of the determinant is the mean scale of the two axes. With a and d at 0.9
            // and no skew it is 0.9, and a layout scale of 0.8 becomes 0.72.
            const double root = std::sqrt(std::abs(fit.a * fit.d - fit.b * fit.c));
            scale *= root;
            scaledDown = root < kScaledDownBelow;
        };
        // Where overflow is allowed, the ink's bottom decides whether it happened, whether or not
        // the ink is fitted; a height of 0 or less sets no limit. The other modes are only fitted
        // here.
        if (block.overflow == OverflowAllow && hasInk) {
            if (options_.constrain_to_box) {
                fitInk(block.height > 0.0);
            } else if (block.height > 0.0) {
                const InkBounds ink = measureStripsInk(strips, placement);
                overflowed = ink.valid && ink.maxY > bottom;
            }
        } else if (options_.constrain_to_box && hasInk) {
            fitInk(false);
        }
    }

    BlockReport report;
    report.id = id;
    // The first match wins: overflow hides truncation, and truncation hides a reduced scale.
    report.status = overflowed     ? BlockOverflowing
        : layout.truncated         ? BlockTruncated
        : scale < kScaledDownBelow ? BlockScaledDown
                                   : BlockFits;
    report.scale = scale;
    // Tells of the ink fit alone, while the status above also counts the layout's own scale.
    report.scaled_down = scaledDown;
    report.overflowing = report.status == BlockOverflowing;
    result_.blocks.push_back(report);
    // The result keeps the scale farthest from 1 over all blocks: 0.9 followed by 0.7 leaves 0.7.
    if (std::abs(scale - 1.0) > std::abs(result_.scale_factor - 1.0))
        result_.scale_factor = scale;
    // Negative means the layout has no count to give. Otherwise the index is counted from the
    // start of the whole text: 12 words fitting from start word 100 give 112.
    if (layout.words_fitting >= 0)
        result_.truncation_index = layout.words_fitting + options_.start_word;

    if (pending.recording)
        result_.placements.push_back(buildPlacement(id, block, layout, fit, scale, blockTransform));

    // The block's transform goes on the left, as it acts on text already placed in its box.
    const Matrix full = blockTransform.isIdentity() ? placement : blockTransform * placement;
    if (!full.isIdentity())
        output.set("transform", formatTransform(full));
    output.insert_before(source);
    // A block whose place on the page isn't a number draws nowhere.
    if (!hasInk || !full.isFinite())
        output.remove();
    resetPending();
}

// Reads the block from the traverser's `pending`, not from its own member of that name. The
// placement is built only when metrics are recorded, the block report in either case.
void BlockPlacer::placeBlank(const Element &source)
{
    const PendingBlock &blank = traverser_.pending;
    const std::string id = reportableId(source);
    pending = {options_.report_metrics && blank.flowed, id, blank.transform};

    if (pending.recording) {
        TextPlacement placement;
        // Text that draws nothing is still measured, so that its lines and caret positions are
        // known.
        if (!blank.config.text.empty()) {
            TextLayoutConfig block = blank.config;
            LayoutContext context(&registry_, &target, &traverser_.settings, block.ordinal);
            const LayoutResult measured
                = measureText(context, document_, block, blank.handling, block.stroke_scale);
            placement = buildPlacement(id, block, measured, Matrix(), measured.scale, blank.transform);
            // A blank block's placement is marked with this status, unless buildPlacement found
            // its source map unusable.
            if (placement.status != BlockOverflowing)
                placement.status = BlockScaledDown;
        } else {
            // Without any text there are no lines to read, so the caret and extents come from the
            // block's font, or from the default extents when it has none.
            const detail::EmExtents extents = blank.font
                ? detail::EmExtents {blank.font->ascent, blank.font->descent}
                : detail::EmExtents {};
            const double size = blank.font_size;
            placement.id = id;
            placement.block_transform = blank.transform;
            placement.status = BlockScaledDown;
            placement.ascent = extents.ascent * size;
            placement.descent = -extents.descent * size;
            // For x 10 and width 200, middle alignment gives 110 and end alignment 210.
            placement.caret_x = blank.x + detail::anchorFraction(blank.anchor) * blank.width;
            placement.caret_y = unsetBaseline(blank.y, size, blank.line_height);
        }
        result_.placements.push_back(std::move(placement));
    }

    result_.blocks.push_back({id, BlockFits, 1.0, false, false});
    resetPending();
}

// Translates the layout's lines and glyphs into the block's coordinates and its character indices
// into source indices. `fit` and `blockTransform` are stored beside them and not applied to the
// positions.
TextPlacement BlockPlacer::buildPlacement(const std::string &id, const TextLayoutConfig &block,
    const LayoutResult &layout, const Matrix &fit, double scale, const Matrix &blockTransform) const
{
    TextPlacement placement;
    placement.id = id;
    placement.text = decodeUtf8(block.text);
    placement.source_index = block.source_index;
    placement.source_count = block.source_count;
    placement.strips_transform = fit;
    placement.block_transform = blockTransform;
    placement.scale = scale;
    placement.truncated = layout.truncated;
    placement.status = layout.truncated ? BlockTruncated : BlockFits;

    TextLayoutConfig mapped = block;
    // The map needs one entry per decoded code point. When the sizes disagree it is emptied, so
    // every source index below becomes 0, and the status records it.
    if (block.source_index.size() != block.source_count.size()
        || block.source_index.size() != placement.text.size()) {
        placement.source_index.clear();
        placement.source_count.clear();
        mapped.source_index.clear();
        mapped.source_count.clear();
        placement.status = BlockOverflowing;
    }

    const double xOffset = block.x;
    const double yOffset = block.y - layout.first_baseline;
    for (const LineMetrics &metrics : layout.metrics) {
        PlacementLine line;
        line.first_char = static_cast<std::int32_t>(metrics.first_char);
        line.end_char = static_cast<std::int32_t>(metrics.end_char);
        line.source_first = mapIndex(mapped, metrics.first_char);
        line.source_end = mapIndex(mapped, metrics.end_char);
        line.alignment = detail::styleAt(block, metrics.first_char).anchor;
        // Lines with glyphs keep their start and bottom in the layout's line
        // record; the metrics hold them only for empty lines.
        const bool laidOut = metrics.empty == 0 && metrics.line_index < layout.lines.size();
        const LayoutLine *record = laidOut ? &layout.lines[metrics.line_index] : nullptr;
        line.x = xOffset + (record ? record->x : metrics.x);
        line.baseline_y = yOffset + (record ? record->bottom : metrics.bottom);
        line.kind = metrics.kind;
        line.ascent = metrics.ascent;
        line.descent = metrics.descent;
        for (const GlyphMetrics &glyph : metrics.glyphs) {
            // Glyph positions are relative to the line, so the line's start and baseline must be
            // set first.
            line.glyphs.push_back({line.x + glyph.x, glyph.advance, line.baseline_y + glyph.y,
                glyph.font_size, glyph.squeeze, glyph.drawn, mapIndex(mapped, glyph.char_index)});
        }
        placement.lines.push_back(std::move(line));
    }

    // Moves past the one line break that closes the last line, so that the end is where the
    // following text begins. For "ab\r\ncd" with a line ending at 2 it becomes 4. The CR is tested
    // first because isLineBreak accepts it too and would leave the LF behind.
    std::uint64_t end = layout.metrics.empty() ? 0 : layout.metrics.back().end_char;
    if (end < placement.text.size() && placement.text[end] == U'\r') {
        ++end;
        if (end < placement.text.size() && placement.text[end] == U'\n')
            ++end;
    } else if (end < placement.text.size() && detail::isLineBreak(placement.text[end])) {
        ++end;
    }
    placement.end_index = mapIndex(mapped, end);

    const BlockFont font = firstCharFont(registry_, block);
    placement.ascent = font.ascent;
    placement.descent = font.descent;
    placement.caret_x = block.x + detail::anchorFraction(font.anchor) * block.width;
    // Without lines the baseline is worked out from the font, so an empty block has a caret too.
    placement.caret_y = placement.lines.empty() ? unsetBaseline(block.y, font.size, font.line_height)
                                                : placement.lines.front().baseline_y;
    return placement;
}

}  // namespace text_engine
