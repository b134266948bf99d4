/*
 * Tests how fonts are checked for the glyphs that signature placeholders need. A coverage object
 * asks a supplied function once per slot and family, remembers the result and collects the failing
 * fonts, from which the warnings are built. The first tests use a fake function or none at all,
 * and the last one runs the real glyph check against fixture fonts.
 */
#include "text_engine/SignatureCoverage.h"
#include "text_engine/FontRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text_engine;

namespace {

// The slots are told apart by their position in the table, so these three references depend on its
// order.
const SignatureSlot &sig = signatureSlots()[0];
const SignatureSlot &sigalt = signatureSlots()[1];
const SignatureSlot &siginit = signatureSlots()[2];

std::string fixtureFonts()
{
    return std::string(RV_TEST_DATA_DIR) + "/merge/fonts";
}

TEST(SignatureCoverageTest, ChecksEachSlotAndFamilyOnceAndListsFailingFontsOnce)
{
    std::vector<std::string> asked;
    SignatureCoverage coverage([&asked](const SignatureSlot &slot, const std::string &family) {
        asked.push_back(std::string(slot.token) + "/" + family);
        // Two families that resolve to one font report it under one name.
        const std::string font = family == "B-Light" ? "B" : family;
        return SignatureGlyphCheck {family == "Good", font};
    });
    EXPECT_TRUE(coverage.check(sig, "Good"));
    EXPECT_FALSE(coverage.check(sig, "A"));
    EXPECT_FALSE(coverage.check(sig, "B"));
    EXPECT_FALSE(coverage.check(sig, "A"));
    EXPECT_FALSE(coverage.check(sig, "B-Light"));
    EXPECT_FALSE(coverage.check(siginit, "A"));
    // The second check of A for the same slot is answered from memory. For siginit it is asked
    // again, because the result depends on the slot as well as on the family.
    EXPECT_EQ(asked, (std::vector<std::string> {"sig/Good", "sig/A", "sig/B", "sig/B-Light", "siginit/A"}));

    const std::vector<RenderWarning> warnings = fontCoverageWarnings(coverage);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].code, 20);
    EXPECT_EQ(warnings[0].message, "{{sig}} needs a signature glyph; fonts A, B have none.");
    EXPECT_EQ(warnings[1].code, 22);
    EXPECT_EQ(warnings[1].message, "{{siginit}} needs an initials glyph; font A has none.");
}

TEST(SignatureCoverageTest, WithoutACheckFunctionEverySlotIsUsable)
{
    SignatureCoverage coverage;
    // With nobody to ask, a slot is assumed to be usable and no warning arises.
    EXPECT_TRUE(coverage.check(sigalt, "Anything"));
    EXPECT_TRUE(coverage.failingFonts().empty());
    EXPECT_TRUE(fontCoverageWarnings(coverage).empty());
}

TEST(SignatureCoverageTest, GlyphCheckAgainstTheRegistry)
{
    struct Case
    {
        const SignatureSlot *slot;
        const char *family;
        const char *defaultFace;
        const char *userSignature;
        bool usable;
        // The name expected in a warning: the font that was found, or else the family asked for,
        // then the default face, then "(unspecified)".
        const char *font;
    };
    // A drawing supplied by the user makes only the sig slot usable, even without a font, and does
    // nothing for the other two. An unknown family falls back to the default face, and the result
    // then names that face: "Nowhere" with "Sig Fixture" reports "Sig Fixture".
    const Case cases[] = {
        {&sig, "Sig Fixture", "", "", true, "Sig Fixture"},
        {&sigalt, "Sig Fixture", "", "", true, "Sig Fixture"},
        {&siginit, "Sig Fixture", "", "", true, "Sig Fixture"},
        // A placeholder drawing doesn't count; a font without family name is
        // reported by its file's stem.
        {&sig, "PlainFixture", "", "", false, "PlainFixture"},
        {&sigalt, "PlainFixture", "", "", false, "PlainFixture"},
        {&sig, "PlainFixture", "", "M0 0L10 10", true, "PlainFixture"},
        {&sigalt, "PlainFixture", "", "M0 0L10 10", false, "PlainFixture"},
        {&siginit, "PlainFixture", "", "M0 0L10 10", false, "PlainFixture"},
        {&sig, "Nowhere", "Sig Fixture", "", true, "Sig Fixture"},
        {&sig, "Nowhere", "PlainFixture", "", false, "PlainFixture"},
        {&sig, "Nowhere", "", "", false, "Nowhere"},
        {&sig, "Nowhere", "Ghost", "", false, "Nowhere"},
        {&sig, "", "Ghost", "", false, "Ghost"},
        {&sig, "", "", "", false, "(unspecified)"},
        {&sig, "", "", "M0 0L10 10", true, "(unspecified)"},
    };
    FontRegistry registry(fixtureFonts());
    registry.scan();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.slot->token) + " in '" + c.family + "', face '" + c.defaultFace + "'");
        const SignatureGlyphCheck result
            = checkSignatureGlyph(registry, *c.slot, c.family, c.defaultFace, c.userSignature);
        EXPECT_EQ(result.usable, c.usable);
        EXPECT_EQ(result.font, c.font);
    }
}

}  // namespace
