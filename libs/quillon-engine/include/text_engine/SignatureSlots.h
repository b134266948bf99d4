#pragma once

// The three signature slots a merge field can ask for ("{{sig}}",
// "{{sigalt}}", "{{siginit}}") and the glyph drawn from the user's signature.

#include "text_engine/StrokeFont.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

struct SignatureSlot
{
    const char *token;
    // UTF-8 of codePoint; the fonts file the slot's drawing under it.
    const char *glyphText;
    std::uint32_t codePoint;
    // Selects the thresholds of glyphLooksReal.
    std::int32_t mode;
    // A user signature drawing satisfies the slot without a font glyph.
    bool acceptsUserSignature;
    std::uint32_t warningCode;
    const char *description;
};

const std::array<SignatureSlot, 3> &signatureSlots();
const SignatureSlot *findSignatureSlot(std::string_view token);
const SignatureSlot *findSignatureSlotByCodepoint(std::uint32_t codePoint);

// "{{sig}} needs a signature glyph; fonts Alpha, Beta have none."
std::string describeMissingMergeFonts(const SignatureSlot &slot, const std::vector<std::string> &fontNames);

// The signature drawing is one unit tall: it is scaled to the cap height (font
// units) and advances by its width at that size, in em.
Glyph makeSignatureGlyph(std::string_view pathData, double capHeight, double unitsPerEm, double width);

}  // namespace text_engine
