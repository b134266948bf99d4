#include "text_engine/SignatureSlots.h"

#include "GlyphInk.h"

namespace text_engine {

const std::array<SignatureSlot, 3> &signatureSlots()
{
    static const std::array<SignatureSlot, 3> slots {{
        {"sig", "\xE2\x88\x9E", 0x221E, 0, true, 20, "a signature glyph"},
        {"sigalt", "\xE2\x88\x9A", 0x221A, 0, false, 21, "an alternate signature glyph"},
        {"siginit", "\xE2\x88\xAB", 0x222B, 1, false, 22, "an initials glyph"},
    }};
    return slots;
}

const SignatureSlot *findSignatureSlot(std::string_view token)
{
    for (const SignatureSlot &slot : signatureSlots()) {
        if (token == slot.token)
            return &slot;
    }
    return nullptr;
}

const SignatureSlot *findSignatureSlotByCodepoint(std::uint32_t codePoint)
{
    for (const SignatureSlot &slot : signatureSlots()) {
        if (slot.codePoint == codePoint)
            return &slot;
    }
    return nullptr;
}

std::string describeMissingMergeFonts(const SignatureSlot &slot, const std::vector<std::string> &fontNames)
{
    const bool several = fontNames.size() >= 2;
    std::string text = std::string("{{") + slot.token + "}} needs " + slot.description + "; ";
    text += several ? "fonts " : "font ";
    for (std::size_t i = 0; i < fontNames.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += fontNames[i];
    }
    text += several ? " have none." : " has none.";
    return text;
}

Glyph makeSignatureGlyph(std::string_view pathData, double capHeight, double unitsPerEm, double width)
{
    Glyph glyph;
    glyph.pathData = scalePathData(pathData, capHeight);
    glyph.advance = capHeight * width / unitsPerEm;
    return glyph;
}

}  // namespace text_engine
