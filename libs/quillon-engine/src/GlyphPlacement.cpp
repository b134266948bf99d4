/*
 * Turns a character and its style into a PlacedGlyph: which outline to draw, how large, and where
 * the pen goes next. placeGlyph picks the user's signature or a font glyph, then applies spacing,
 * jitter and distortion in that order. The LayoutContext carries the state between calls: a glyph
 * counter that feeds the variations, caches keyed by font id or glyph address, and flags and
 * missing characters for later warnings. scaleSignatureCharacters changes the font sizes that
 * placeGlyph reads, so it has to run first, and once per block, because a second run would scale
 * again.
 */
#include "text_engine/GlyphPlacement.h"

#include "GlyphInk.h"
#include "HandwritingVariations.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/GlyphDistortion.h"
#include "text_engine/Matrix.h"
#include "text_engine/SignatureSlots.h"
#include "text_engine/Utf8Text.h"

#include <map>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace text_engine {

namespace {

constexpr char32_t kSignatureCharacter = U'\u221E';
constexpr char32_t kObjectReplacementCharacter = U'\uFFFC';

bool isBlankCodePoint(char32_t c)
{
    // Blanks take word spacing instead of letter spacing and are not reported as missing.
    // Zero-width characters are not in this list; placeGlyph treats them separately.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x3000;
}

// The straight quote drawn for a curly one the font lacks; 0 for other characters.
char straightQuoteFor(char32_t c)
{
    if (c == 0x2018 || c == 0x2019)
        return '\'';
    if (c == 0x201C || c == 0x201D)
        return '"';
    return 0;
}

const StrokeFont *fontOf(const LayoutContext &context, std::int32_t fontId)
{
    // A negative id must be caught before the cast, which would turn -1 into a huge index.
    if (context.registry == nullptr || fontId < 0)
        return nullptr;
    return context.registry->fontAt(static_cast<std::uint32_t>(fontId));
}

double unitsPerEmOf(const StrokeFont &font)
{
    // The em size is used as a divisor, so zero, negative and NaN values fall back to 1000.
    return font.unitsPerEm > 0.0 ? font.unitsPerEm : 1000.0;
}

// Built once per font, since its size follows the font's cap height. The font id is the whole key,
// so the signature settings must stay the same for the life of the context. The glyph's address
// serves as a key in the shape and ink caches, so the entry must not move or be replaced while
// those are in use.
const Glyph &signatureGlyph(LayoutContext &context, std::int32_t fontId, const StrokeFont &font)
{
    const auto known = context.signature_glyphs.find(fontId);
    if (known != context.signature_glyphs.end())
        return known->second;
    const RenderSettings &settings = *context.settings;
    Glyph glyph = makeSignatureGlyph(
        settings.signature, capHeightUnits(font), unitsPerEmOf(font), settings.signature_width);
    return context.signature_glyphs.emplace(fontId, std::move(glyph)).first->second;
}

bool isSignatureSlotCharacter(char32_t codePoint)
{
    return findSignatureSlotByCodepoint(codePoint) != nullptr;
}

// The font's glyph or a drawn alternate; for a missing curly quote the
// straight one; else the missing glyph.
const Glyph &chooseGlyph(LayoutContext &context, const StrokeFont &font, char32_t codePoint,
    const std::string &text, bool blank, std::int32_t &variant)
{
    const auto lookUp = [&](const std::string &character) -> const Glyph * {
        const std::int32_t index
            = pickVariant(context.variation, context.glyph_counter, font.variantCount(character));
        const Glyph *glyph = font.glyph(character, index);
        // A negative pick is recorded as variant 0. Nothing is written when the lookup fails, so a
        // failed first try can't leak into the quote fallback.
        if (glyph != nullptr)
            variant = std::max(index, 0);
        return glyph;
    };
    if (const Glyph *glyph = lookUp(text))
        return *glyph;
    if (const char straight = straightQuoteFor(codePoint)) {
        if (const Glyph *glyph = lookUp(std::string(1, straight))) {
            context.smart_quote_used = true;
            return *glyph;
        }
    }
    variant = 0;
    // A blank draws nothing either way, and the signature slots have warnings
    // of their own. The object replacement character is no letter a font
    // lacks: it stands for a picture or another object of the source.
    if (codePoint == kObjectReplacementCharacter)
        context.object_skipped = true;
    else if (!blank && !isSignatureSlotCharacter(codePoint))
        noteMissingGlyph(context.missing_glyphs, font.name.empty() ? font.family : font.name, codePoint);
    return font.missingGlyph;
}

// The cache key is the glyph's address without the em size, so a glyph must come with the same
// unitsPerEm each time. A path that can't be parsed is cached as an invalid shape and not parsed
// again. The glyph must have path data.
const GlyphShape &shapeOf(LayoutContext &context, const Glyph &glyph, double unitsPerEm)
{
    std::shared_ptr<const GlyphShape> &shape = context.shape_cache[&glyph];
    if (!shape)
        shape = std::make_shared<const GlyphShape>(buildGlyphShape(*glyph.pathData, unitsPerEm));
    return *shape;
}

const InkBounds &inkOf(LayoutContext &context, const Glyph &glyph)
{
    const auto known = context.ink_cache.find(&glyph);
    if (known != context.ink_cache.end())
        return known->second;
    InkBounds ink;
    pathHullBounds(*glyph.pathData, Matrix(), ink);
    return context.ink_cache.emplace(&glyph, ink).first->second;
}

void distort(LayoutContext &context, const Glyph &glyph, double unitsPerEm, PlacedGlyph &placed)
{
    const GlyphShape &shape = shapeOf(context, glyph, unitsPerEm);
    std::int32_t box[4];
    std::string distorted = distortGlyphShape(context.variation, context.glyph_counter, shape, box);
    // No result means the outline copied earlier stays, and the caller measures that one instead.
    if (distorted.empty())
        return;
    placed.path_data = std::move(distorted);
    if (!context.settings->constrain_to_box)
        return;
    // The box is in the shape's fixed-point units and goes back to font units here: with 2
    // decimals, 12345 becomes 123.45. Setting the ink now also keeps placeGlyph from using the
    // bounds of the undistorted outline.
    const double scale = pow10ForDecimals(shape.decimals);
    placed.ink.add(box[0] / scale, box[1] / scale);
    placed.ink.add(box[2] / scale, box[3] / scale);
}

}  // namespace

bool isZeroWidth(const std::string &text)
{
    static const std::unordered_set<std::string> zeroWidth {
        utf8Encode(0x200B), utf8Encode(0x200C), utf8Encode(0x200D), utf8Encode(0x2060), utf8Encode(0xFEFF)};
    return zeroWidth.contains(text);
}

PlacedGlyph placeGlyph(LayoutContext &context, const CharStyle &style, char32_t codePoint, double x, double y,
    double strokeScale)
{
    const RenderSettings &settings = *context.settings;
    PlacedGlyph placed;
    placed.text = utf8Encode(codePoint);
    placed.is_blank = isBlankCodePoint(codePoint);

    const StrokeFont *font = fontOf(context, style.font_id);
    if (font == nullptr)
        throw std::runtime_error(
            context.family.empty() ? "Font not found" : "Font not found: " + context.family);
    const double unitsPerEm = unitsPerEmOf(*font);
    placed.scale = style.font_size / unitsPerEm;
    placed.stroke_scale = strokeScale;

    // A zero-width character the font doesn't draw leaves the pen where it is. It also leaves the
    // glyph counter alone, so the variations of the glyphs after it don't shift. A font that has a
    // glyph for it takes the normal route.
    if (isZeroWidth(placed.text) && font->variantCount(placed.text) == 0) {
        placed.x_end = x;
        placed.y = y - style.baseline_shift * style.font_size;
        return placed;
    }

    const Glyph *glyph = nullptr;
    if (!settings.signature.empty() && codePoint == kSignatureCharacter) {
        glyph = &signatureGlyph(context, style.font_id, *font);
    } else {
        glyph = &chooseGlyph(context, *font, codePoint, placed.text, placed.is_blank, placed.variant);
    }
    context.any_glyph = true;

    placed.advance = glyph->advance * style.font_size;
    // An advance of 0 would stack the next glyph on this one, so the font's default is used,
    // before spacing applies to it.
    if (placed.advance == 0.0)
        placed.advance = font->defaultAdvance * style.font_size;
    // Spacing is a percentage. An advance of 0.6 em at size 0.5 is 0.3; letter spacing 110 makes
    // it 0.33, and a size factor of 1.02 below makes it 0.3366.
    placed.advance *= (placed.is_blank ? settings.word_spacing : settings.letter_spacing) / 100.0;

    // A measuring pass leaves the outline out, which also skips distortion and ink. Advance,
    // jitter and counter are still worked out as in a drawing pass.
    if (glyph->pathData && !context.measure_only)
        placed.path_data = *glyph->pathData;
    placed.positioned = style.positioned;

    const GlyphJitter jitter
        = glyphJitter(context.variation, context.glyph_counter, placed.advance, style.font_size);
    placed.jitter_x = jitter.dx;
    placed.jitter_y = jitter.dy;
    placed.size_jitter = jitter.size_factor - 1.0;
    // The jitter was computed from the plain advance; its size factor then stretches advance and
    // outline alike, so the spacing keeps to the drawn size.
    placed.advance *= jitter.size_factor;
    placed.scale *= jitter.size_factor;

    if (!placed.path_data.empty() && context.variation.enabled && context.variation.intensity > 0.0
        && (settings.distort_signature || !isSignatureSlotCharacter(codePoint)))
        distort(context, *glyph, unitsPerEm, placed);

    if (settings.constrain_to_box && !placed.path_data.empty() && !placed.ink.valid)
        placed.ink = inkOf(context, *glyph);

    placed.squeeze = 1.0;
    placed.x_end = x + placed.advance + placed.jitter_x;
    placed.y = y + placed.jitter_y - style.baseline_shift * style.font_size;
    // Advanced last, because variant choice, jitter and distortion of one glyph must see the same
    // counter value.
    ++context.glyph_counter;
    return placed;
}

void scaleSignatureCharacters(LayoutContext &context, TextLayoutConfig &block)
{
    const RenderSettings &settings = *context.settings;
    if (!settings.sig_enable)
        return;
    bool anySlot = false;
    for (const SignatureSlot &slot : signatureSlots())
        anySlot = anySlot || block.text.find(slot.glyphText) != std::string::npos;
    if (!anySlot)
        return;

    // Whether a slot character's font has a real glyph for it, per (font, character).
    std::map<std::pair<std::int32_t, std::uint32_t>, bool> looksReal;
    // Both answers are remembered, so a font without a real glyph is not examined again for each
    // occurrence.
    const auto hasRealGlyph = [&](std::int32_t fontId, const SignatureSlot &slot) {
        const auto key = std::make_pair(fontId, slot.codePoint);
        if (const auto known = looksReal.find(key); known != looksReal.end())
            return known->second;
        const StrokeFont *font = fontOf(context, fontId);
        const Glyph *glyph = font != nullptr ? font->glyph(slot.glyphText, 0) : nullptr;
        const bool real = glyph != nullptr && glyphLooksReal(*font, *glyph, slot.mode);
        looksReal.emplace(key, real);
        return real;
    };

    const std::string_view text = block.text;
    std::size_t position = 0;
    // Walks text and styles in step: the i-th code point belongs to chars[i], and decoding moves
    // the byte position, so the step must happen for ordinary characters too. The shorter of the
    // two ends the loop.
    for (std::size_t i = 0; position < text.size() && i < block.chars.size(); ++i) {
        const char32_t codePoint = decodeUtf8At(text, position);
        const SignatureSlot *slot = findSignatureSlotByCodepoint(codePoint);
        if (slot == nullptr)
            continue;
        CharStyle &style = block.chars[i];
        const bool userSignature = !settings.signature.empty() && slot->acceptsUserSignature;
        // A slot the user's signature will fill is enlarged whatever the font holds. Otherwise a
        // placeholder glyph keeps its normal size.
        if (userSignature || hasRealGlyph(style.font_id, *slot)) {
            style.font_size *= settings.signature_scale;
            style.line_height = 1.0;
        }
    }
}

}  // namespace text_engine
