#include "text_engine/SignatureCoverage.h"

#include "GlyphInk.h"

#include <algorithm>

namespace text_engine {

SignatureCoverage::SignatureCoverage(SignatureCheckFunction checkFunction)
    : checkFunction_(std::move(checkFunction))
{ }

bool SignatureCoverage::check(const SignatureSlot &slot, const std::string &fontFamily)
{
    if (!checkFunction_)
        return true;
    auto key = std::make_pair(&slot, fontFamily);
    if (const auto known = answers_.find(key); known != answers_.end())
        return known->second;
    const SignatureGlyphCheck result = checkFunction_(slot, fontFamily);
    answers_.emplace(std::move(key), result.usable);
    if (!result.usable) {
        std::vector<std::string> &fonts = failingFonts_[&slot];
        if (std::find(fonts.begin(), fonts.end(), result.font) == fonts.end())
            fonts.push_back(result.font);
    }
    return result.usable;
}

std::vector<RenderWarning> fontCoverageWarnings(const SignatureCoverage &coverage)
{
    std::vector<RenderWarning> warnings;
    for (const SignatureSlot &slot : signatureSlots()) {
        const auto failing = coverage.failingFonts().find(&slot);
        if (failing == coverage.failingFonts().end())
            continue;
        warnings.push_back({static_cast<std::int32_t>(slot.warningCode),
            describeMissingMergeFonts(slot, failing->second), {}});
    }
    return warnings;
}

SignatureGlyphCheck checkSignatureGlyph(FontRegistry &registry, const SignatureSlot &slot,
    const std::string &fontFamily, const std::string &defaultFontFace, const std::string &userSignature)
{
    const StrokeFont *font = registry.find(fontFamily);
    if (!font && !defaultFontFace.empty())
        font = registry.find(defaultFontFace);

    SignatureGlyphCheck result;
    if (font)
        result.font = font->family.empty() ? font->name : font->family;
    if (result.font.empty()) {
        if (!fontFamily.empty())
            result.font = fontFamily;
        else if (!defaultFontFace.empty())
            result.font = defaultFontFace;
        else
            result.font = "(unspecified)";
    }
    if (slot.acceptsUserSignature && !userSignature.empty()) {
        result.usable = true;
        return result;
    }
    if (!font)
        return result;
    const Glyph *glyph = font->glyph(slot.glyphText, 0);
    result.usable = glyph != nullptr && glyphLooksReal(*font, *glyph, slot.mode);
    return result;
}

}  // namespace text_engine
