/*
 * Runs five fixed lines through the glyph placement and writes each returned value into one
 * string. A single LayoutContext serves the whole block, so the variation state carries over from
 * line to line and the order of calls belongs to the result. Within a line each glyph starts where
 * the previous one ended. The line bottoms come last, since the leading variation works on the
 * complete list of lines.
 */
#include "PlacementRecords.h"

#include "HandwritingVariations.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/GlyphPlacement.h"
#include "text_engine/Utf8Text.h"

#include <cstdio>
#include <vector>

using namespace text_engine;

namespace {

// The empty line gives a line record without glyphs and still takes up height. A hex escape runs
// on as long as hex digits follow, so the words after the escaped quotes must not begin with a
// digit or a letter from a to f.
const char *const kLines[] = {
    "Dear Ms. Quillon,",
    "thank you for the jumping foxes - 12 of them, all brown!",
    "We'll meet again at 9:45 (sharp) on the 3rd.",
    "",
    "Kind regards, and \xE2\x80\x9Cgood luck\xE2\x80\x9D.",
};

void appendValue(std::string &out, const char *name, double value)
{
    char buffer[64];
    // %a loses no bits, so doubles that differ in the last place also differ in the text. The
    // longest name used here and the longest double take 38 characters.
    std::snprintf(buffer, sizeof buffer, " %s=%a", name, value);
    out += buffer;
}

void appendGlyph(std::string &out, const PlacedGlyph &glyph)
{
    out += "glyph '" + glyph.text + "' variant=" + std::to_string(glyph.variant)
        + " blank=" + std::to_string(glyph.is_blank) + " positioned=" + std::to_string(glyph.positioned);
    appendValue(out, "advance", glyph.advance);
    appendValue(out, "scale", glyph.scale);
    appendValue(out, "stroke_scale", glyph.stroke_scale);
    appendValue(out, "squeeze", glyph.squeeze);
    appendValue(out, "x_end", glyph.x_end);
    appendValue(out, "y", glyph.y);
    appendValue(out, "jitter_x", glyph.jitter_x);
    appendValue(out, "jitter_y", glyph.jitter_y);
    appendValue(out, "size_jitter", glyph.size_jitter);
    out += " ink=" + std::to_string(glyph.ink.valid);
    appendValue(out, "minX", glyph.ink.minX);
    appendValue(out, "minY", glyph.ink.minY);
    appendValue(out, "maxX", glyph.ink.maxX);
    appendValue(out, "maxY", glyph.ink.maxY);
    out += " d=" + glyph.path_data + "\n";
}

}  // namespace

std::string placementRecords(const std::string &fontFolder, std::int32_t seed, std::int64_t ordinal)
{
    FontRegistry registry(fontFolder);
    // Has to come before the lookup by name below.
    registry.scan();
    RenderSettings settings;
    settings.enable_defects = true;
    settings.rand_seed = seed;
    settings.constrain_to_box = true;
    StrokeTarget target;
    // Receives the addresses of the registry, target and settings, which are declared earlier and
    // so outlive it.
    LayoutContext context(&registry, &target, &settings, ordinal);
    CharStyle style;
    style.font_id = registry.fontIndex("HersheySans1");
    style.font_size = 24.0;
    // A missing font is reported through the returned text, so a caller must check for glyph
    // records before it compares two results.
    if (registry.fontAt(static_cast<std::uint32_t>(style.font_id)) == nullptr)
        return "HersheySans1 not found in " + fontFolder;

    std::string out;
    std::vector<LayoutLine> lines;
    double bottom = 0.0;
    for (const char *text : kLines) {
        // The line hash and the indent are read only after these calls, which prepare them for the
        // new line.
        beginLine(context.variation);
        lineStartIndent(context.variation, style.font_size);
        context.glyph_counter = 0;
        out += "line hash=" + std::to_string(context.variation.line_hash);
        appendValue(out, "indent", context.variation.indent_offset);
        out += "\n";
        double x = context.variation.indent_offset;
        for (const char32_t codePoint : decodeUtf8(text)) {
            const PlacedGlyph glyph = placeGlyph(context, style, codePoint, x, 0.0, 1.0);
            appendGlyph(out, glyph);
            x = glyph.x_end;
        }
        LayoutLine line;
        line.height = 30.0;
        // Gives even bottoms of 30, 60, 90, 120 and 150; the values written out are those left
        // after applyLeadingVariation.
        bottom += line.height;
        line.bottom = bottom;
        lines.push_back(line);
    }
    applyLeadingVariation(context.variation, lines);
    for (const LayoutLine &line : lines)
        appendValue(out, "bottom", line.bottom);
    out += "\nsmart_quote_used=" + std::to_string(context.smart_quote_used) + "\n";
    return out;
}
