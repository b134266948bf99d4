/*
 * Checks what counts as something to draw in an SVG tree, first on hand-written fragments and then
 * on the images the program ships. The shipped images serve a second check: reformatted() lays
 * each one out differently, and its canonical text has to stay the same. RV_IMAGES_DIR has to name
 * the image folder when this is compiled.
 */
#include "template/DrawableContent.h"
#include "template/ModelEquivalence.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace rv::tmpl;

namespace {

bool fragmentHasDrawableContent(const char *children)
{
    pugi::xml_document document;
    // Gives a fragment of several siblings, or of none, the single parent that the walk starts
    // below.
    const std::string markup = std::string("<root>") + children + "</root>";
    EXPECT_TRUE(document.load_string(markup.c_str())) << markup;
    return hasDrawableContent(document.document_element());
}

// Only the markup is set, so two such backgrounds can't differ in anything else.
Background backgroundOf(const std::string &svg)
{
    Background background;
    background.svgBytes = svg;
    return background;
}

std::vector<std::filesystem::path> shippedImages()
{
    std::vector<std::filesystem::path> files;
    // Looks at the folder itself, not below it, in no fixed order; a folder that can't be opened
    // throws.
    for (const auto &entry : std::filesystem::directory_iterator(RV_IMAGES_DIR)) {
        if (entry.path().extension() == ".svg")
            files.push_back(entry.path());
    }
    return files;
}

std::string readFile(const std::filesystem::path &path)
{
    // Binary, so that line endings reach the comparison untranslated.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same document laid out differently: declaration dropped, lines
// re-indented, a comment added and attribute values quoted with apostrophes.
std::string reformatted(const std::string &svg)
{
    std::string text = std::regex_replace(svg, std::regex(R"(<\?xml[^>]*\?>\s*)"), "");
    text = std::regex_replace(text, std::regex(R"(\n\s*)"), "\n\t\t");
    // Works while no value holds an apostrophe, which would end the requoted value early.
    text = std::regex_replace(text, std::regex(R"(="([^"]*)\")"), "='$1'");
    // The search starts at the svg tag, so a closing bracket before it can't be taken for the
    // root's end; the new comment becomes the root's first child.
    const std::size_t rootEnd = text.find('>', text.find("<svg"));
    return text.insert(rootEnd + 1, "\n<!-- re-laid out -->\n");
}

}  // namespace

TEST(TemplateDrawableContent, LooksOnlyBelowTheNode)
{
    struct Case
    {
        const char *children;
        bool drawable;
    };
    // Definitions such as defs, clipPath, mask and symbol hide what they hold, and so does the
    // prefixed editor element. Groups, links, switch and a nested svg are searched through.
    const Case cases[] = {
        {"<g><defs><path/></defs></g>", false},
        {"<g><g><circle/></g></g>", true},
        {"<sodipodi:namedview><path/></sodipodi:namedview>", false},
        {"<switch><text/></switch>", true},
        {"some text", false},
        {"", false},
        {"<a><svg><image/></svg></a>", true},
        {"<clipPath><rect/></clipPath><mask><use/></mask><title>t</title>", false},
        {"<defs/><g/><foreignObject/>", true},
        // Names compare case-sensitively: "Path" is a container, "DEFS" is searched.
        {"<Path/>", false},
        {"<DEFS><line/></DEFS>", true},
        {"<metadata><rect/></metadata><symbol><rect/></symbol><linearGradient/><script/><style/>", false},
        {"<g><desc/></g><polygon/>", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fragmentHasDrawableContent(c.children), c.drawable) << c.children;
}

TEST(TemplateDrawableContent, DeepNestingIsWalkedWithoutRecursion)
{
    // A call per level would exhaust the stack, and the one rect lies at the very bottom, so the
    // walk has to get there.
    std::string markup;
    for (int i = 0; i < 100000; ++i)
        markup += "<g>";
    markup += "<rect/>";
    for (int i = 0; i < 100000; ++i)
        markup += "</g>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(("<svg>" + markup + "</svg>").c_str()));
    EXPECT_TRUE(hasDrawableContent(document.document_element()));
}

TEST(TemplateDrawableContent, Markup)
{
    EXPECT_TRUE(markupHasDrawableContent("<svg xmlns='http://www.w3.org/2000/svg'><rect/></svg>"));
    // Text that has no svg root, doesn't parse or is empty counts as not drawable, without an
    // error.
    EXPECT_FALSE(markupHasDrawableContent("<path d='M0 0'/>"));
    EXPECT_FALSE(markupHasDrawableContent("<svg><rect></svg>"));
    EXPECT_FALSE(markupHasDrawableContent(""));
    EXPECT_FALSE(markupHasDrawableContent("<svg><defs><rect/></defs></svg>"));
}

TEST(TemplateDrawableContent, ShippedImages)
{
    const auto files = shippedImages();
    ASSERT_FALSE(files.empty());
    for (const auto &file : files) {
        SCOPED_TRACE(file.string());
        const std::string svg = readFile(file);
        EXPECT_TRUE(markupHasDrawableContent(svg));

        const std::string other = reformatted(svg);
        // If the patterns matched nothing, both texts would be equal and the comparison below
        // would prove nothing.
        ASSERT_NE(other, svg);
        ASSERT_NE(other.find("='"), std::string::npos);
        EXPECT_EQ(canonicalSvgText(backgroundOf(other)), canonicalSvgText(backgroundOf(svg)));
    }
}
