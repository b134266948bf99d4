/*
 * Feeds SVG text to SVGImporter and checks the status, message, title, size and paths it returns.
 * Most texts come from document(), which wraps a body in a root element that the importer accepts,
 * and go through import(), which uses a new importer for each call. Status 0 is success; 1 means
 * no SVG root, 2 a missing namespace or version, 3 groups nested too deeply, 4 no drawable path
 * and 5 another version than expected. Malformed path data is reported by an exception instead of
 * a status.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "tracewright/svg/SVGBuilder.h"
#include "tracewright/svg/SVGImporter.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace tracewright;

namespace {

// Both this declaration and a version attribute must be present, or the import ends with status 2.
const std::string kDeclaration = "xmlns:rivvel=\"http://tracewright.rivvel.dev/svg/draw\"";

// A document of the dialect around `body`, with extra root attributes.
std::string document(const std::string &body, const std::string &root = "rivvel:version=\"1\"")
{
    // The root argument replaces the default version attribute instead of adding to it, so a
    // caller that passes its own attributes has to repeat the version.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + kDeclaration + " " + root + ">" + body + "</svg>";
}

SVGImportResult import(const std::string &text, const std::string &expected = "", bool skip = false)
{
    return SVGImporter().import_from_string(text, expected, skip);
}

// Only the attribute, not a whole element, so that tests can put other attributes beside it. It
// draws one straight line, enough for a path to count as drawable.
const std::string kLine = "d=\"M 0 0 L 10 0\"";

}  // namespace

TEST(SvgImporter, RefusalsAndTheirStatus)
{
    ConsoleCapture console;
    // The builder's own output serves as input here: it lacks what the importer asks for and is
    // refused with status 2.
    const std::string written = SVGBuilder().build({}, {});
    struct Case
    {
        const char *what;
        std::string text;
        std::string expected;
        bool skip;
        int code;
        const char *message;
    };
    // The order of the checks shows in the codes. The html text has both declaration and version
    // and still gives 1, so the root is looked at first. In the last case the text has a title,
    // yet the result has none, so the version is compared before the title is read.
    const Case cases[] = {
        {"empty", "", "", false, 1, "Invalid SVG format."},
        {"short", "<sv", "", false, 1, "Invalid SVG format."},
        {"no root", "<html>" + kDeclaration + " rivvel:version=\"1\"</html>", "", false, 1,
            "Invalid SVG format."},
        {"no declaration", "<svg rivvel:version=\"1\"><g><path " + kLine + "/></g></svg>", "", false, 2,
            "Missing Rivvel namespace (only engine-exported SVGs supported)."},
        {"no version", "<svg " + kDeclaration + "><g><path " + kLine + "/></g></svg>", "", false, 2,
            "Missing Rivvel namespace (only engine-exported SVGs supported)."},
        {"the writer's own output", written, "", false, 2,
            "Missing Rivvel namespace (only engine-exported SVGs supported)."},
        {"other version", document("<title>T</title><g><path " + kLine + "/></g>"), "2", false, 5,
            "Version mismatch."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SVGImportResult result = import(c.text, c.expected, c.skip);
        EXPECT_EQ(result.error_code, c.code);
        EXPECT_EQ(result.error_message, c.message);
        // A refused document leaves the result at its defaults: no paths, no title and a page of
        // 210 by 297.
        EXPECT_TRUE(result.paths.empty());
        EXPECT_EQ(result.metadata.title, "");
        EXPECT_EQ(result.metadata.width_mm, 210);
        EXPECT_EQ(result.metadata.height_mm, 297);
    }
}

TEST(SvgImporter, VersionRule)
{
    const std::string body = "<g><path " + kLine + "/></g>";
    // The document says 1 and the caller expects 2, which is status 5 elsewhere; the skip flag
    // turns the comparison off.
    EXPECT_EQ(import(document(body), "2", true).error_code, 0);
    // Without an expected version there is nothing to compare, so the document is accepted.
    EXPECT_EQ(import(document(body), "", false).error_code, 0);
    EXPECT_EQ(import(document(body), "1", false).error_code, 0);
    EXPECT_EQ(import(document(body, "rivvel:version=\"\""), "2", false).error_code, 0);
    // In single quotes the version satisfies the check that one is present but isn't compared: 3
    // against 2 passes, whereas a double-quoted 1 against 2 is refused.
    EXPECT_EQ(import(document(body, "rivvel:version='3'"), "2", false).error_code, 0);
}

TEST(SvgImporter, TitleAndSize)
{
    const std::string path = "<g><path " + kLine + "/></g>";
    struct Case
    {
        const char *what;
        std::string root;
        std::string body;
        double width;
        double height;
        std::string title;
    };
    const std::string v = "rivvel:version=\"1\" ";
    // The view box wins over width and height, but only when its numbers are separated by blanks;
    // with commas the importer falls back to the two attributes. Those count only as a pair, so a
    // width alone leaves 210 by 297. Units are dropped, not converted: 8.5in is read as 8.5. The
    // width is searched for beyond the root tag and also matches the end of "stroke-width", hence
    // the 0.5. Entities in a title stay as written, and an empty title stays empty, while a
    // missing one becomes "Imported".
    const Case cases[] = {
        {"view box first", v + "viewBox=\"0 0 297 210\" width=\"100mm\"", path, 297, 210, "Imported"},
        {"view box with commas", v + "viewBox=\"0,0,297,210\" width=\"100mm\" height=\"50mm\"", path, 100, 50,
            "Imported"},
        {"other units unscaled", v + "width=\"8.5in\" height=\"11in\"", path, 8.5, 11, "Imported"},
        {"no size", v, path, 210, 297, "Imported"},
        {"width alone", v + "width=\"100\"", path, 210, 297, "Imported"},
        {"width found in a stroke width", v + "height=\"50\"",
            "<g stroke-width=\"0.5\"><path " + kLine + "/></g>", 0.5, 50, "Imported"},
        {"title", v, "<title>Harbour &amp; boats</title>" + path, 210, 297, "Harbour &amp; boats"},
        {"empty title", v, "<title></title>" + path, 210, 297, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SVGImportResult result = import(document(c.body, c.root));
        EXPECT_EQ(result.error_code, 0);
        EXPECT_DOUBLE_EQ(result.metadata.width_mm, c.width);
        EXPECT_DOUBLE_EQ(result.metadata.height_mm, c.height);
        EXPECT_EQ(result.metadata.title, c.title);
    }

    // No path: status 4 with the title and size read.
    const SVGImportResult outside = import(
        document("<title>Loose</title><path " + kLine + "/>", "rivvel:version=\"1\" viewBox=\"0 0 50 40\""));
    // The only path sits directly under the root, and paths count only inside a group.
    EXPECT_EQ(outside.error_code, 4);
    EXPECT_EQ(outside.error_message, "The SVG contained no drawable paths.");
    EXPECT_EQ(outside.metadata.title, "Loose");
    EXPECT_EQ(outside.metadata.width_mm, 50);
    EXPECT_EQ(outside.metadata.height_mm, 40);
}

// Follows style through nested groups. A path takes the colour, width and opacity of its enclosing
// groups unless it has usable values of its own, and a group's style ends with the group. Four
// paths must leave no trace: the one outside any group, the one with empty data, the one that only
// moves and the one without data.
TEST(SvgImporter, ReadsAHandWrittenDocument)
{
    // Two top-level groups: a blue one holding a nested group (path A) and
    // then path B; a bare one holding path C.
    const std::string text = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:rivvel="http://tracewright.rivvel.dev/svg/draw" rivvel:version="1.4" viewBox="0 0 120 80">
  <title>Study</title>
  <path d="M 0 0 L 9 9"/>
  <g stroke="#0000ff" stroke-width="0.5mm" fill="none">
    <g>
      <path id="A" d="M 0 0 L 10 0"/>
    </g>
    <path id="B" stroke-width="abc" stroke-opacity="0.5" d="M 0 1 L 10 1"/>
  </g>
  <g>
    <path id="C" d="M 0 2 L 10 2" d="M 0 3 L 10 3"/>
    <path id="empty" d=""/>
    <path id="move only" d="M 5 5"/>
    <path id="no data"/>
  </g>
  <g stroke="#FF0000" stroke-opacity="0.3">
    <path id="D" stroke="inherit" d="M 1 1 L 2 2"/>
    <path id="E" stroke="red" stroke-opacity="0.5" d="M 1 1 L 2 2"/>
    <path id="F" stroke="#00ff00" stroke-opacity="1.5" stroke-width="2" d="M 1 1 L 2 2"/>
  </g>
</svg>)";
    const SVGImportResult result = import(text, "1.4");
    ASSERT_EQ(result.error_code, 0) << result.error_message;
    EXPECT_EQ(result.error_message, "");
    EXPECT_EQ(result.metadata.title, "Study");
    EXPECT_EQ(result.metadata.width_mm, 120);
    EXPECT_EQ(result.metadata.height_mm, 80);

    struct Expected
    {
        const char *id;
        Color color;
        double width;
        double y;
    };
    // Opacity becomes alpha as opacity times 255, rounded: 0.5 gives 127.5 and so 128, 0.3 gives
    // 76.5 and so 77. A gets its blue through a nested group that sets nothing. The width "abc" of
    // B can't be read, so the group's 0.5 stays. C is black and 0.3 wide, so the blue of the group
    // before it has not leaked.
    const Expected expected[] = {
        {"A", {0, 0, 255, 255}, 0.5, 0}, {"B", {0, 0, 255, 128}, 0.5, 1},
        {"C", {0, 0, 0, 255}, 0.3, 3},  // the second "d" wins, root style
        {"D", {255, 0, 0, 77}, 0.3, 1},  // group opacity 0.3
        {"E", {0, 0, 0, 255}, 0.3, 1},  // a colour name is opaque black
        {"F", {0, 255, 0, 255}, 2, 1},  // opacity above 1 saturates
    };
    // Has to stop the test on failure, because the loop uses the same index for both lists.
    ASSERT_EQ(result.paths.size(), std::size(expected));
    for (size_t i = 0; i < result.paths.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        const Path path = result.paths[i].to_path();
        EXPECT_EQ(path.color, expected[i].color);
        EXPECT_DOUBLE_EQ(path.stroke_width, expected[i].width);
        ASSERT_EQ(path.segments.size(), 1u);
        // The height of the start point tells which path, and for C which of its two data
        // attributes, was read.
        EXPECT_EQ(path.segments[0].start.y, expected[i].y);
    }
}

TEST(SvgImporter, UnclosedTagsAndGroups)
{
    // A group without an end tag takes every later path.
    const SVGImportResult open
        = import(document("<g stroke=\"#00ff00\"><path " + kLine + "/><path " + kLine + "/>"));
    ASSERT_EQ(open.paths.size(), 2u);
    // The second path is the one checked: the colour must still hold after a first path has been
    // read.
    EXPECT_EQ(open.paths[1].color, (Color {0, 255, 0, 255}));

    // "<g" without ">" ends the walk; what was read stays.
    const std::string text
        = "<svg " + kDeclaration + " rivvel:version=\"1\"><g><path " + kLine + "/></g><g stroke";
    EXPECT_EQ(import(text).paths.size(), 1u);
    // Here the path tag itself is never closed, so it isn't read and no path is left.
    EXPECT_EQ(import("<svg " + kDeclaration + " rivvel:version=\"1\"><g><path " + kLine).error_code, 4);

    // A glyph tag opens a group too.
    const SVGImportResult glyph = import(document("<glyph stroke=\"#123456\"><path " + kLine + "/></glyph>"));
    ASSERT_EQ(glyph.paths.size(), 1u);
    EXPECT_EQ(glyph.paths[0].color, (Color {0x12, 0x34, 0x56, 255}));
}

TEST(SvgImporter, BadPathDataThrows)
{
    // A valid arc takes seven numbers and this one has five before the next command. The exception
    // passes through the importer, so callers have to handle it besides checking the status.
    EXPECT_THROW(import(document("<g><path d=\"M 0 0 A 1 1 0 0 1 L 5 5\"/></g>")), std::invalid_argument);
}

TEST(SvgImporter, HostileInputIsBounded)
{
    // Deep nesting ends with status 3, keeping the title and size.
    std::string deep;
    // The groups are never closed, so each one adds a level, far past the limit of 256.
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    deep += "<path " + kLine + "/>";
    const SVGImportResult tooDeep
        = import(document("<title>Deep</title>" + deep, "rivvel:version=\"1\" width=\"40\" height=\"30\""));
    EXPECT_EQ(tooDeep.error_code, 3);
    EXPECT_EQ(tooDeep.error_message, "SVG group nesting is deeper than 256 levels.");
    EXPECT_TRUE(tooDeep.paths.empty());
    EXPECT_EQ(tooDeep.metadata.title, "Deep");
    EXPECT_EQ(tooDeep.metadata.width_mm, 40);

    // 256 levels still read.
    std::string limit;
    // The limit is inclusive: a path inside exactly kMaxGroupDepth open groups is still imported.
    for (int i = 0; i < SVGImporter::kMaxGroupDepth; ++i)
        limit += "<g>";
    EXPECT_EQ(import(document(limit + "<path " + kLine + "/>")).paths.size(), 1u);

    // A 10 MB attribute value is scanned, not recursed through.
    const std::string huge(10 * 1024 * 1024, 'x');
    // The stroke stands after the huge value, so the right colour proves that the scan got past
    // all 10,485,760 characters.
    const SVGImportResult large
        = import(document("<g class=\"" + huge + "\" stroke=\"#010203\"><path " + kLine + "/></g>"));
    ASSERT_EQ(large.paths.size(), 1u);
    EXPECT_EQ(large.paths[0].color, (Color {1, 2, 3, 255}));
    const SVGImportResult hugeTitle
        = import(document("<title>" + huge + "</title><g><path " + kLine + "/></g>"));
    // The title must come back whole, not cut to some length.
    EXPECT_EQ(hugeTitle.metadata.title.size(), huge.size());
}
