#pragma once

// Whether the fonts in effect where signature slots stand hold a usable
// glyph for them: each (slot, font family) is checked once per merge pass,
// and the fonts that fail are reported once per slot.

#include "text_engine/FontRegistry.h"
#include "text_engine/RenderWarning.h"
#include "text_engine/SignatureSlots.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace text_engine {

struct SignatureGlyphCheck
{
    bool usable = false;
    // The font to name when the glyph is not usable.
    std::string font;
};

using SignatureCheckFunction = std::function<SignatureGlyphCheck(const SignatureSlot &, const std::string &)>;

class SignatureCoverage
{
public:
    // An empty function makes every slot usable.
    explicit SignatureCoverage(SignatureCheckFunction checkFunction = {});

    bool check(const SignatureSlot &slot, const std::string &fontFamily);

    // Font names lacking the slot's glyph, in order of first failure; a slot
    // is present only after a failure.
    const std::map<const SignatureSlot *, std::vector<std::string>> &failingFonts() const
    {
        return failingFonts_;
    }

private:
    SignatureCheckFunction checkFunction_;
    std::map<std::pair<const SignatureSlot *, std::string>, bool> answers_;
    std::map<const SignatureSlot *, std::vector<std::string>> failingFonts_;
};

// One warning per slot with failing fonts, in slot table order.
std::vector<RenderWarning> fontCoverageWarnings(const SignatureCoverage &coverage);

// A family the registry doesn't know is checked in the default face. The
// user's signature drawing satisfies only the slots that accept it.
SignatureGlyphCheck checkSignatureGlyph(FontRegistry &registry, const SignatureSlot &slot,
    const std::string &fontFamily, const std::string &defaultFontFace, const std::string &userSignature);

}  // namespace text_engine
