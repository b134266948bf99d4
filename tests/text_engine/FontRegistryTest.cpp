/*
 * Checks how the font registry finds SVG fonts in folders and turns a requested name into one of
 * them. Tests write one-letter fonts to a scratch folder, let the registry scan or refresh, and
 * look names up with find; the BuiltInFonts tests use the committed font files instead. Names are
 * compared as normalized keys, style words at the end may be cut, and a default font catches names
 * without a match. A file is read again for a lookup after the scan, so a test can change it in
 * between.
 */
#include "text_engine/FontRegistry.h"
#include "GlyphInk.h"
#include "ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace text_engine;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// The registry's log lines are read by these tests. The engine reads
// TEXT_ENGINE_LOG once per process, at its first log line, so it is set
// before any test runs, also when the program is started by hand.
[[maybe_unused]] const bool kFontLogOn = ::setenv("TEXT_ENGINE_LOG", "fonts", 0) == 0;

// Log lines go to standard error.
class StderrCapture
{
public:
    // The capture runs from here to the call of text(), which ends it and hands over what was
    // written, so call text() once per object. Create the object before the call whose log lines
    // matter; only one capture can be active at a time.
    StderrCapture() { testing::internal::CaptureStderr(); }
    std::string text() { return testing::internal::GetCapturedStderr(); }
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The scratch folder with the given subfolders made.
std::string folderIn(const ScratchFolder &scratch, const std::string &name = {})
{
    const std::string folder = scratch.path(name);
    fs::create_directories(folder);
    return folder;
}

// extraFace follows the closing quote of font-family directly, so it has to start with a blank.
// Nothing is escaped: the values must not hold quotes, ampersands or angle brackets.
std::string fontSvg(
    const std::string &family, const std::string &glyphPath = "M0 0L100 0", const std::string &extraFace = {})
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\"><font-face "
           "font-family=\""
        + family + "\"" + extraFace + "/><glyph unicode=\"a\" d=\"" + glyphPath + "\"/></font></defs></svg>";
}

TEST(BuiltInFonts, HersheyAndEmsFamiliesAreListedAndFoundByEveryName)
{
    FontRegistry registry(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    registry.scan();
    const std::vector<FontEntry> list = registry.fontList();
    const std::vector<std::pair<std::string, std::string>> hershey = {
        {"Hershey Sans 1-stroke", "HersheySans1"},
        {"Hershey Script 1-stroke", "HersheyScript1"},
        {"Hershey Gothic English", "HersheyGothEnglish"},
        {"Hershey Gothic German", "HersheyGothGerman"},
        {"Hershey Gothic Italian", "HersheyGothItalian"},
        {"Hershey Sans medium", "HersheySansMed"},
        {"Hershey Script medium", "HersheyScriptMed"},
        {"Hershey Serif bold", "HersheySerifBold"},
        {"Hershey Serif bold italic", "HersheySerifBoldItalic"},
        {"Hershey Serif medium", "HersheySerifMed"},
        {"Hershey Serif medium italic", "HersheySerifMedItalic"},
    };
    for (const auto &[display, stem] : hershey) {
        SCOPED_TRACE(stem);
        EXPECT_TRUE(std::any_of(
            list.begin(), list.end(), [&](const FontEntry &e) { return e.name == display && e.id == stem; }));
        const StrokeFont *font = registry.find(display);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->name, stem);
        EXPECT_EQ(font->glyphs.size(), 95u);
        EXPECT_DOUBLE_EQ(capHeightUnits(*font), 656.25);
    }
    // These 9 and the 11 Hershey fonts above make up the whole list of 20, so a font file added to
    // the folder has to be counted here too.
    EXPECT_EQ(
        std::count_if(list.begin(), list.end(), [](const FontEntry &e) { return e.id.starts_with("EMS"); }),
        9);
    EXPECT_EQ(list.size(), 20u);
    EXPECT_TRUE(std::is_sorted(
        list.begin(), list.end(), [](const FontEntry &a, const FontEntry &b) { return a.name < b.name; }));

    const StrokeFont *sans = registry.find("Hershey Sans 1-stroke");
    // Lower case and an added style word lead to the very same object, not to a second copy of the
    // font.
    EXPECT_EQ(registry.find("hersheysans1"), sans);
    EXPECT_EQ(registry.find("HersheySans1 Bold"), sans);

    const StrokeFont *allure = registry.find("PlumoSpeculation");
    ASSERT_NE(allure, nullptr);
    EXPECT_EQ(allure->name, "EMSAllure");
    EXPECT_TRUE(registry.hasFont("Plumo Speculation"));
    registry.noMatching = true;
    // defaultKey takes a key, not a name, hence the normalizing. A name that nothing carries then
    // gives this font.
    registry.defaultKey = normalizeFontKey("PlumoSpeculation");
    EXPECT_EQ(registry.find("anything"), allure);
    EXPECT_EQ(registry.loadedFont("EMSAllure"), nullptr);
}

TEST(BuiltInFonts, ConverterReproducesTheCommittedHersheyFiles)
{
    ScratchFolder scratch;
    // Needs the Hershey source files installed under /usr/share. The quotes keep paths with blanks
    // in one piece in the shell.
    const std::string command
        = std::string("\"") + HERSHEY_TO_SVG + "\" /usr/share/hershey-fonts \"" + folderIn(scratch) + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(folderIn(scratch))) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string committed
            = readFile((fs::path(TEXT_ENGINE_SVG_FONTS_DIR) / entry.path().filename()).string());
        EXPECT_EQ(readFile(entry.path().string()), committed);
        ++compared;
    }
    // Without this count a converter that wrote nothing would pass, as the loop would not run at
    // all.
    EXPECT_EQ(compared, 11);
}

TEST(FontRegistry, StyleSuffixesResolveToTheBaseFont)
{
    ScratchFolder scratch;
    scratch.write("roboto.svg", fontSvg("Roboto"));
    scratch.write("Serif Italic.svg", fontSvg("Serif I"));
    scratch.write("bold.svg", fontSvg("Plain bold"));
    FontRegistry registry(folderIn(scratch));
    registry.scan();

    StderrCapture log;
    const StrokeFont *roboto = registry.find("Roboto-Bold Italic");
    ASSERT_NE(roboto, nullptr);
    EXPECT_EQ(roboto->name, "roboto");
    EXPECT_THAT(log.text(),
        HasSubstr("[text_engine:fonts] font \"Roboto-Bold Italic\" matched as \"roboto\" by style suffix\n"));

    // The italic face is tried before the base.
    EXPECT_EQ(registry.find("serif oblique")->name, "Serif Italic");
    // A key equal to a style word is never cut.
    EXPECT_EQ(registry.find("Bold")->name, "bold");
    EXPECT_EQ(registry.find("Thin"), nullptr);
    EXPECT_TRUE(registry.hasFont("roboto condensed"));
    // A shared beginning is not enough for a match: condensed is cut as a style word, while
    // robotic is no font name plus style.
    EXPECT_FALSE(registry.hasFont("robotic"));
}

TEST(FontRegistry, FirstFolderWinsUnlessTheFaceNamesAnotherFile)
{
    ScratchFolder scratch;
    folderIn(scratch, "one");
    folderIn(scratch, "two");
    const std::string first = scratch.write("one/Script.svg", fontSvg("First script"));
    const std::string second = scratch.write("two/Script.svg", fontSvg("Second script"));
    FontRegistry registry(std::vector<std::string> {scratch.path("one"), scratch.path("two")});

    StderrCapture log;
    registry.scan();
    EXPECT_THAT(log.text(),
        HasSubstr("[text_engine:fonts] warning: duplicate font name \"Script\": " + first + " (used), "
            + second + " (ignored)\n"));
    EXPECT_EQ(registry.find("Script")->family, "First script");

    // Naming the ignored file as the face makes it take over the name from the first one.
    registry.refresh(second);
    EXPECT_EQ(registry.find("Script")->family, "Second script");
}

TEST(FontRegistry, ScanSkipsFilesWithoutFontElementAndOtherExtensions)
{
    ScratchFolder scratch;
    const std::string comment = scratch.write("comment.svg", "<svg><!-- <font> --></svg>");
    const std::string cdata = scratch.write("cdata.svg", "<svg><style><![CDATA[ <font> ]]></style></svg>");
    // Gets past the search for a font tag but fails as a font, hence the different log message
    // below.
    const std::string broken = scratch.write("broken.svg", "<svg><font ");
    // The font tag in the entity value and the closing bracket in the comment are not markup. The
    // declaration ends only after its square bracket, and the real font follows it.
    scratch.write("doctype.svg",
        "<?xml version=\"1.0\"?><!DOCTYPE svg [ <!ENTITY e \"<font\"> <!-- > --> ]>" + fontSvg("Doctype"));
    // The spellings .svg and .SVG are taken; a mixed one is passed over.
    scratch.write("mixed.Svg", fontSvg("Mixed"));
    scratch.write("upper.SVG", fontSvg("Upper"));
    FontRegistry registry(folderIn(scratch));

    StderrCapture log;
    registry.scan();
    const std::string text = log.text();
    EXPECT_THAT(text, HasSubstr("skipped, no font element: " + comment + "\n"));
    EXPECT_THAT(text, HasSubstr("skipped, no font element: " + cdata + "\n"));
    EXPECT_THAT(text, HasSubstr("skipped, not a usable font: " + broken + "\n"));
    EXPECT_EQ(registry.fontStems(), (std::vector<std::string> {"doctype", "upper"}));
    EXPECT_FALSE(registry.hasFont("mixed"));
}

TEST(FontRegistry, QuickScanDecidesAcrossChunksAndLongDeclarations)
{
    ScratchFolder scratch;
    // 65533 blanks put the first three characters of the tag before offset 65536 and the rest
    // after it, so it is seen only if the scan carries its state across that boundary.
    const std::string filler(65536 - 3, ' ');
    struct Case
    {
        const char *what;
        std::string content;
        bool mayHoldFont;
    };
    // The answer is false for the files that can be read to their end without a font tag. Where
    // the scan cannot tell, as with an open comment, a declaration that runs on for 1.1 million
    // characters or a tag cut off at the end, it is true, so that a possible font is not passed
    // over. The absent file below is treated the same way.
    const Case cases[] = {
        {"font start split between chunks", filler + "<font>", true},
        {"font-face only", "<svg><font-face/></svg>", false},
        {"font start at the very end", "<svg><font", true},
        {"unterminated comment", "<svg><!-- <font>", true},
        {"processing instruction", "<?xml <font ?><svg/>", false},
        {"declaration left open", "<!DOCTYPE svg [ " + std::string(1100000, 'x'), true},
        {"prefixed element", "<svg:font/>", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fileMayHoldFont(scratch.write("probe.svg", c.content)), c.mayHoldFont);
    }
    EXPECT_TRUE(fileMayHoldFont(scratch.path("absent.svg")));
}

TEST(FontRegistry, DocumentIndicesStartWithTheDefaultFont)
{
    ScratchFolder scratch;
    scratch.write("Alpha.svg", fontSvg("Alpha"));
    scratch.write("Beta.svg", fontSvg("Beta"));
    FontRegistry registry(folderIn(scratch));
    registry.scan();
    registry.defaultKey = "alpha";
    registry.useFont("Alpha");

    // An unknown name falls back to the default font at 0 and uses up no index, so Beta still gets
    // 1.
    EXPECT_EQ(registry.fontIndex("Unknown"), 0);
    EXPECT_EQ(registry.fontIndex("Beta"), 1);
    EXPECT_EQ(registry.fontIndex("beta"), 1);
    EXPECT_EQ(registry.fontAt(1)->name, "Beta");
    EXPECT_EQ(registry.fontAt(2), nullptr);
    EXPECT_EQ(registry.loadedFont("Beta"), registry.fontAt(1));
}

TEST(FontRegistry, AMatchedFileThatFailsToLoadGivesNoFallback)
{
    ScratchFolder scratch;
    scratch.write("Alpha.svg", fontSvg("Alpha"));
    const std::string beta = scratch.write("Beta.svg", fontSvg("Beta"));
    FontRegistry registry(folderIn(scratch));
    registry.scan();
    registry.defaultKey = "alpha";
    // Broken only after the scan, so Beta is still registered. A name that matches a file does not
    // switch to the default when that file fails to load; Gamma, which matches nothing, does.
    scratch.write("Beta.svg", "<svg><font>");

    EXPECT_EQ(registry.find("Beta"), nullptr);
    EXPECT_EQ(registry.find("Gamma")->name, "Alpha");
    // Not remembered as failed: the repaired file loads at the next lookup.
    scratch.write("Beta.svg", fontSvg("Beta"));
    EXPECT_NE(registry.find("Beta"), nullptr);
}

TEST(FontRegistry, RefreshReparsesOnlyTheEditedFaceFile)
{
    ScratchFolder scratch;
    const std::string face = scratch.write("Face.svg", fontSvg("Face", "M0 0L1 0"));
    const std::string other = scratch.write("Other.svg", fontSvg("Other", "M0 0L1 0"));
    FontRegistry registry(folderIn(scratch));
    // No scan comes before it: refresh also registers the rest of the folder, which is why Other
    // is found below.
    registry.refresh(face);
    const StrokeFont *otherFont = registry.find("Other");
    ASSERT_NE(registry.find("Face"), nullptr);
    ASSERT_NE(otherFont, nullptr);

    scratch.write("Face.svg", fontSvg("Face", "M0 0L2 0"));
    scratch.write("Other.svg", fontSvg("Other", "M0 0L2 0"));
    // Two writes in quick succession may get the same timestamp, so the time is moved on by 5
    // seconds to set the edited file clearly apart.
    const auto later = fs::last_write_time(face) + std::chrono::seconds(5);
    fs::last_write_time(face, later);

    registry.refresh(face);
    EXPECT_EQ(registry.find("Face")->glyph("a", 0)->pathData, "M0 0L2 0");
    EXPECT_EQ(registry.find("Other"), otherFont);
    EXPECT_EQ(otherFont->glyph("a", 0)->pathData, "M0 0L1 0");
}

TEST(FontRegistry, AFaceFileOutsideTheFoldersIsRegisteredAndARealPlumoFileWins)
{
    ScratchFolder scratch;
    folderIn(scratch, "fonts");
    folderIn(scratch, "elsewhere");
    scratch.write("fonts/EMSAllure.svg", fontSvg("EMS Allure"));
    const std::string plumo = scratch.write("elsewhere/PlumoSpeculation.svg", fontSvg("Plumo Speculation"));
    FontRegistry registry(scratch.path("fonts"));
    registry.scan();
    EXPECT_EQ(registry.find("PlumoSpeculation")->name, "EMSAllure");

    // The face file lies outside the scanned folder, and refresh adds it. From then on the file
    // with the requested name goes before the substitute, while EMS Allure is still found by its
    // own name.
    registry.refresh(plumo);
    EXPECT_EQ(registry.find("PlumoSpeculation")->name, "PlumoSpeculation");
    EXPECT_EQ(registry.find("EMS Allure")->name, "EMSAllure");
}

TEST(FontRegistry, NamesAndKeys)
{
    EXPECT_EQ(normalizeFontKey("Roboto Bold"), "robotobold");
    // Only ASCII letters are lowered: the two bytes of Ä stay as they are. Blanks, hyphens and
    // underscores are dropped.
    EXPECT_EQ(normalizeFontKey("ROBOTO_BOLD-x\xC3\x84"), "robotoboldx\xC3\x84");

    FontNameList names;
    EXPECT_EQ(names.add("Roboto Bold"), 0u);
    // Has the same key as the first entry, so index 0 comes back and the first spelling stays in
    // the list.
    EXPECT_EQ(names.add("roboto-bold"), 0u);
    EXPECT_EQ(names.add("Other"), 1u);
    EXPECT_TRUE(names.contains("ROBOTO_BOLD"));
    EXPECT_EQ(names.names(), (std::vector<std::string> {"Roboto Bold", "Other"}));
}

TEST(FontRegistry, UserPathExpansion)
{
    const char *saved = std::getenv("HOME");
    // Copied, because the setenv calls below may invalidate the pointer from getenv. saved itself
    // is still needed at the end to tell an unset HOME from an empty one.
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(expandUserPath(""), "");
    EXPECT_EQ(expandUserPath("fonts/~"), "fonts/~");
    EXPECT_EQ(expandUserPath("~/fonts"), "/home/tester/fonts");
    // The leading ~ alone is replaced by HOME, as plain text, whatever follows it.
    EXPECT_EQ(expandUserPath("~bob/x"), "/home/testerbob/x");
    ::setenv("HOME", "", 1);
    EXPECT_EQ(expandUserPath("~/fonts"), "/fonts");
    if (saved)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
