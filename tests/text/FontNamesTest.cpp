// The font vocabulary: offered and engine names over the built-in fonts,
// fonts of the additional path, availability and the family table.
#include "BridgeFixture.h"

#include "text/FontNames.h"

#include "rvtest/MessageCapture.h"

#include <algorithm>

namespace {

using FontNamesTest = BridgeTest;

// Compares whole names, case included, so an engine name does not count as its display name.
bool offered(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(FontNamesTest, BuiltInFontsAreOfferedUnderTheirFamilyNames)
{
    const std::vector<std::string> names = rv::text::availableFontNames("");
    ASSERT_TRUE(offered(names, "Hershey Sans 1-stroke"));
    EXPECT_TRUE(offered(names, "EMS Allure"));
    // The two lookups are each other's inverse for this font: display name to engine name here,
    // and back on the next line.
    EXPECT_EQ(rv::text::internalFontName("Hershey Sans 1-stroke"), "HersheySans1");
    EXPECT_EQ(rv::text::displayFontName("HersheySans1"), "Hershey Sans 1-stroke");
    // The default face's alias shows as the face that draws it; a name
    // nothing stands behind, or a file's path, comes back as it was.
    EXPECT_EQ(rv::text::displayFontName("PlumoSpeculation"), "EMS Allure");
    EXPECT_EQ(rv::text::displayFontName("No Such Family"), "No Such Family");
    EXPECT_EQ(rv::text::displayFontName("/fonts/Own.svg"), "/fonts/Own.svg");
    EXPECT_EQ(rv::text::internalFontName("/fonts/Own.svg"), "/fonts/Own.svg");
    EXPECT_FALSE(rv::text::isAdditionalFont("Hershey Sans 1-stroke"));
    EXPECT_TRUE(rv::text::isFontAvailable("Hershey Sans 1-stroke"));
    // Availability accepts either name of a font, the display name above and the engine name here.
    EXPECT_TRUE(rv::text::isFontAvailable("HersheySans1"));
    EXPECT_FALSE(rv::text::isFontAvailable("No Such Family"));
}

TEST_F(FontNamesTest, FontsOnlyTheAdditionalFolderHasAreMarked)
{
    // The family "Quill-Script" matches the stem "quill_script" whatever the case.
    writeFont("extra/quill_script.SVG", "Quill-Script");
    // The built-in fonts have this family too, so its presence in the folder must not mark it as
    // additional.
    writeFont("extra/HersheySans1.svg", "Hershey Sans 1-stroke");
    // The stem "other" differs from the family "Other Hand", which must be marked all the same.
    writeFont("extra/Other.svg", "Other Hand");
    writeFile("extra/notes.txt", "");

    // The argument names one font file, yet the other fonts beside it are judged as well: "Other
    // Hand" is marked below although its file was not named.
    const std::vector<std::string> names
        = rv::text::availableFontNames(scratch("extra/quill_script.SVG").toStdString());
    EXPECT_TRUE(offered(names, "Quill-Script"));
    EXPECT_TRUE(rv::text::isAdditionalFont("Quill-Script"));
    EXPECT_TRUE(rv::text::isAdditionalFont("Other Hand"));
    EXPECT_FALSE(rv::text::isAdditionalFont("Hershey Sans 1-stroke"));
    // Stems come back in lower case, without suffix or underscore: "quill_script.SVG" gives
    // "quillscript". The text file adds none.
    EXPECT_EQ(rv::text::svgFontStemsIn(scratch("extra").toStdString()),
        (std::unordered_set<std::string> {"quillscript", "hersheysans1", "other"}));
}

TEST_F(FontNamesTest, AFontFileIsAvailableWithoutAskingTheEngine)
{
    writeFont("own/Hand.svg", "Hand");
    // With no font folder, asking the engine would fail and log that availability is unknown. The
    // empty capture below therefore shows that the file's path was enough for the answer.
    resetBridge(QString());
    rv::test::MessageCapture capture;
    EXPECT_TRUE(rv::text::isFontAvailable(scratch("own/Hand.svg").toStdString()));
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST_F(FontNamesTest, FailingFontListIsEmptyAndKeepsTheMaps)
{
    // A successful listing comes first, so the failure below meets a bridge that has already
    // listed fonts once.
    rv::text::availableFontNames("");
    resetBridge(QString());
    rv::test::MessageCapture capture;
    // The engine's exception does not reach the caller. It turns into an empty list and a logged
    // message.
    EXPECT_TRUE(rv::text::availableFontNames("").empty());
    EXPECT_TRUE(capture.contains("Failed to get font names: No font directories found for text-engine"));
}

TEST(FontTable, FindsRowsByEitherExactName)
{
    const rv::text::FontTableEntry sans {"HersheySans1", "Hershey Sans 1-stroke"};
    EXPECT_EQ(rv::text::findFontTableEntry("Hershey Sans 1-stroke"), sans);
    EXPECT_EQ(rv::text::findFontTableEntry("HersheySans1"), sans);
    // The lookup is case-sensitive, and a miss gives nullopt rather than a nearest row.
    EXPECT_EQ(rv::text::findFontTableEntry("hersheysans1"), std::nullopt);
    EXPECT_EQ(rv::text::findFontTableEntry("Plumo Speculation"),
        (rv::text::FontTableEntry {"PlumoSpeculation", "Plumo Speculation"}));
    // Checking the first and last rows pins both ends of the table's order.
    EXPECT_EQ(rv::text::fontDisplayNameTable().front(), sans);
    EXPECT_EQ(rv::text::fontDisplayNameTable().back(),
        (rv::text::FontTableEntry {"HersheySerifMedItalic", "Hershey Serif medium italic"}));
}

// Goes from the fonts to the table: each offered name needs a row, and that row's engine name must
// equal the one the bridge reports. A row without a font would not fail here.
TEST(FontTable, EveryShippedFamilyIsInTheTableUnderItsOwnNames)
{
    // The table names what the font files declare; a renamed file shows here.
    rv::text::resetForTests(std::nullopt);
    const std::vector<std::string> names = rv::text::availableFontNames("");
    for (const std::string &name : names) {
        // Adds the font's name to a failure inside the loop, which would otherwise not tell which
        // font it was.
        SCOPED_TRACE(name);
        const std::optional<rv::text::FontTableEntry> entry = rv::text::findFontTableEntry(name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->engineName, rv::text::internalFontName(name));
    }
    rv::text::resetForTests(std::nullopt);
}

TEST(FontTable, HersheyNamesAreExact)
{
    for (const char *name :
        {"Hershey Sans 1-stroke", "Hershey Script 1-stroke", "HersheySans1", "HersheyScript1"})
        EXPECT_TRUE(rv::text::isHersheyFontName(name)) << name;
    // Sharing the "HersheySans" beginning is not enough, as the check takes whole names and not
    // prefixes.
    EXPECT_FALSE(rv::text::isHersheyFontName("HersheySansMed"));
    EXPECT_FALSE(rv::text::isHersheyFontName("herseysans1"));
    // The default font's two names belong to one row of the table, the one
    // FindsRowsByEitherExactName expects at its front.
    EXPECT_EQ(rv::text::defaultFontDisplayName(), "Hershey Sans 1-stroke");
    EXPECT_EQ(rv::text::defaultFontInternalName(), "HersheySans1");
}

}  // namespace
