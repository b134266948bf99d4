/*
 * Feeds whole SVG documents to TextEngine::render and checks the RenderResult: the new SVG,
 * warnings, block reports, missing glyphs and placements. Text comes out as groups of stroked
 * paths, so most checks parse the output again or search it for path and text elements. The plain
 * tests build an engine over the Hershey fonts, the EngineFixture tests share one engine over
 * small scratch fonts, and the service tests use a handwriting font whose text goes through a
 * simulated web service. Options are set before each render, as the call takes them as an
 * argument.
 */
#include "EngineFixture.h"
#include "support/BlockingVariable.h"
#include "support/ScriptalizerSim.h"

#include "Errors.h"
#include "text_engine/MissingGlyphs.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

using namespace text_engine;

namespace {

// Reads in binary mode so that the bytes reach the engine unchanged on every platform. A file that
// can't be opened isn't reported here: the result is then an empty string.
std::string readTextFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Compared as one string, so the order of the properties counts as much as their values.
const std::string kGroupStyle = "stroke:#000000;fill:none;stroke-linecap:round;stroke-linejoin:round";

// The element children of `element` as "tag#id", with generated ids masked
// as "*".
std::vector<std::string> childSummary(const Element &element, const std::vector<std::string> &sourceIds)
{
    // Masking keeps the order and tags of the children comparable although generated ids differ
    // from run to run: a source rect stays "rect#frame", while a new group reads "g#*".
    std::vector<std::string> summary;
    for (const Element &child : element.children()) {
        const std::string id = child.get("id");
        const bool known = std::find(sourceIds.begin(), sourceIds.end(), id) != sourceIds.end();
        summary.push_back(child.local_name() + "#" + (known ? id : "*"));
    }
    return summary;
}

}  // namespace

TEST(TextEngineRender, EachTextBecomesAStyledGroupOfStrokesJustBeforeIt)
{
    TextEngine engine(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    const std::string input = readTextFile(std::string(ENGINE_DATA_DIR) + "/letter.svg");
    const RenderResult result = engine.render(input, makeRenderOptions("HersheySans1", ""));

    EXPECT_TRUE(result.warnings.empty());
    EXPECT_TRUE(result.any_glyph);
    EXPECT_FALSE(result.no_fonts);
    // Fatal, because the next lines index three blocks. "who" is an id of the source too, but gets
    // no report of its own.
    ASSERT_EQ(result.blocks.size(), 3u);
    EXPECT_EQ(result.blocks[0].id, "title");
    EXPECT_EQ(result.blocks[1].id, "body");
    EXPECT_EQ(result.blocks[2].id, "ps");
    for (const BlockReport &block : result.blocks)
        EXPECT_EQ(block.status, BlockFits) << block.id;

    const Document output = Document::parse(result.svg);
    const std::vector<std::string> sourceIds {"frame", "head", "title", "who", "body", "ps"};
    // The new groups take the places of their texts: one inside "head" and two at the end of the
    // root. A group added at the wrong level or in front of "frame" would change these lists.
    EXPECT_EQ(childSummary(output.root(), sourceIds),
        (std::vector<std::string> {"rect#frame", "g#head", "g#*", "g#*"}));
    EXPECT_EQ(childSummary(*output.find_by_id("head"), sourceIds), (std::vector<std::string> {"g#*"}));
    EXPECT_TRUE(output.root().find_elements("text").empty());
    EXPECT_TRUE(output.root().find_elements("flowRoot").empty());

    // Collects the groups in the order of the block reports, title first and then the two under
    // the root, so that index i picks the matching entry of `styles`. "head" is skipped because it
    // is a source group, not a rendered one.
    std::vector<Element> groups {output.find_by_id("head")->first_child()};
    for (const Element &child : output.root().children("g"))
        if (child.get("id") != "head")
            groups.push_back(child);
    const std::vector<std::string> styles {
        kGroupStyle, kGroupStyle, "stroke:#3366cc;fill:none;stroke-linecap:round;stroke-linejoin:round"};
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string id = groups[i].get("id");
        // Generated ids are ten characters long and must not repeat, since two groups with the
        // same id would make lookups by id ambiguous.
        EXPECT_EQ(id.size(), 10u);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0);
        seen.push_back(id);
        EXPECT_EQ(groups[i].get("style"), styles[i]);
        const std::vector<Element> strips = groups[i].children();
        ASSERT_FALSE(strips.empty());
        for (const Element &strip : strips) {
            EXPECT_EQ(strip.local_name(), "g");
            // rfind with start position 0 can only match at the very beginning, so this tests for
            // a prefix: each child group is placed by a translate.
            EXPECT_EQ(strip.get("transform").rfind("translate(", 0), 0u) << strip.get("transform");
        }
        EXPECT_FALSE(groups[i].find_elements("path").empty());
    }
    // The flowed body has two paragraphs, so at least two lines.
    EXPECT_GE(groups[1].children().size(), 2u);
}

TEST(TextEngineRender, LettersTheFontLacksAreNamedPerBlockAndFontInTheOrderMet)
{
    TextEngine engine(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    // Hershey Sans has ASCII only. Blanks, a curly quote drawn straight and the
    // signature slot (reported on their own) are no missing letters.
    const std::string input
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\">"
          "<text id=\"name\" x=\"10\" y=\"20\">Zo\xC3\xAB \xC4\x9E\xC3\xBCne\xC5\x9F\xC3\xAB</text>"
          "<text id=\"town\" x=\"10\" y=\"60\">\xC5\x81\xC3\xB3"
          "d\xC5\xBA\xC2\xA0it\xE2\x80\x99s"
          "<tspan style=\"font-family:HersheyScript1\">\xC3\x9F\xC3\xAB</tspan>\xE2\x88\x9E</text>"
          "<text id=\"plain\" x=\"10\" y=\"100\">Lodz</text></svg>";
    const RenderResult result = engine.render(input, makeRenderOptions("HersheySans1", ""));

    // Other warnings may be in the list, such as the one for the signature slot, so just those
    // with the missing-glyph code are compared.
    std::vector<std::string> missing;
    for (const RenderWarning &warning : result.warnings)
        if (warning.code == kMissingGlyphsCode)
            missing.push_back(warning.element_id + ": " + warning.message);
    EXPECT_EQ(missing,
        (std::vector<std::string> {
            "name: 4 characters are not in HersheySans1: \xC3\xAB \xC4\x9E \xC3\xBC \xC5\x9F",
            "town: 3 characters are not in HersheySans1: \xC5\x81 \xC3\xB3 \xC5\xBA",
            "town: 2 characters are not in HersheyScript1: \xC3\x9F \xC3\xAB",
        }));
    // The result also sums up per font over the whole document: the 4 letters of "name" and the 3
    // of "town" make 7 for HersheySans1, in the order met. The second entry belongs to
    // HersheyScript1.
    ASSERT_EQ(result.missing_glyphs.size(), 2u);
    EXPECT_EQ(describeMissingGlyphs(result.missing_glyphs[0]),
        "7 characters are not in HersheySans1: \xC3\xAB \xC4\x9E \xC3\xBC \xC5\x9F \xC5\x81 \xC3\xB3 "
        "\xC5\xBA");
    // A single letter switches the wording to "1 character is".
    EXPECT_EQ(
        describeMissingGlyphs({"HersheySans1", U"\u00E9"}), "1 character is not in HersheySans1: \xC3\xA9");
    // The letters stay as the font's missing glyph draws them: the text around them is placed.
    EXPECT_EQ(result.blocks.size(), 3u);
    EXPECT_NE(result.svg.find("path"), std::string::npos);
}

TEST(TextEngineRender, TheQuickCheckPassesOnlyDocumentsWithoutText)
{
    TextEngine engine(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    RenderOptions options = makeRenderOptions("HersheySans1", "");
    // The doubled blanks are the probe: a document that is passed through keeps them, while one
    // that is parsed and written again loses them.
    const std::string plain
        = "<svg xmlns=\"http://www.w3.org/2000/svg\"  width=\"10\" >\n  <rect  width=\"3\"/></svg>";

    // Without text the input comes back byte for byte, and the other results keep their neutral
    // values: scale 1, truncation index -1 and no blocks.
    const RenderResult untouched = engine.render(plain, options);
    EXPECT_EQ(untouched.svg, plain);
    EXPECT_TRUE(untouched.warnings.empty());
    EXPECT_EQ(untouched.scale_factor, 1.0);
    EXPECT_EQ(untouched.truncation_index, -1);
    EXPECT_TRUE(untouched.blocks.empty());

    // force_process skips the shortcut, so the same document is parsed and written out. The single
    // blank in "<rect width" then shows that the text was really rewritten.
    options.force_process = true;
    const RenderResult parsed = engine.render(plain, options);
    EXPECT_NE(parsed.svg, plain);
    EXPECT_NE(parsed.svg.find("<rect width=\"3\""), std::string::npos) << parsed.svg;
    options.force_process = false;

    // Input that isn't well-formed XML throws a ParseError out of render instead of becoming a
    // warning, even with force_process off.
    EXPECT_THROW(engine.render("just some words", options), ParseError);
    EXPECT_THROW(engine.render("<text>unclosed", options), ParseError);

    // A prefixed document holds text without "<text".
    const std::string prefixed
        = "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
          "<svg:text id=\"t\" x=\"10\" y=\"20\">Hi</svg:text></svg:svg>";
    // A quick check that looked for the plain tag alone would return this document unrendered. The
    // block count and the vanished svg:text show that it was processed.
    const RenderResult rendered = engine.render(prefixed, options);
    ASSERT_EQ(rendered.blocks.size(), 1u);
    EXPECT_EQ(rendered.svg.find("svg:text"), std::string::npos) << rendered.svg;
    EXPECT_NE(rendered.svg.find("path"), std::string::npos) << rendered.svg;
}

TEST(TextEngineRender, AHandedOverDocumentRendersAsACopiedOneAndOneLeftAsItIsKeepsItsBuffer)
{
    TextEngine engine(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    const std::string plain
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><rect width=\"3\"/></svg>";
    const std::string withText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                 "<text x=\"10\" y=\"20\">Hi</text></svg>";
    // The struct refers to the strings above rather than copying them, so they have to outlive the
    // array. Only the unforced document without text is expected to come back in its own buffer.
    const struct
    {
        const std::string &svg;
        bool force;
        bool leftAsItIs;
    } cases[] = {{plain, false, true}, {plain, true, false}, {withText, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.svg + (c.force ? " forced" : ""));
        RenderOptions options = makeRenderOptions("HersheySans1", "");
        options.force_process = c.force;
        const RenderResult copied = engine.render(c.svg, options);
        // The address is noted before the move. These strings are far too long for a small-string
        // buffer, so a move passes on the heap block, and an equal address afterwards means that
        // no copy was made on the way through render.
        std::string handed = c.svg;
        const char *const buffer = handed.data();
        const RenderResult taken = engine.render(std::move(handed), options);
        // The ids a render gives its groups and paths are drawn afresh each time.
        const std::regex ids("id=\"[^\"]*\"");
        // With the ids masked, the overload that takes over its argument must give the same SVG as
        // the one that copies.
        EXPECT_EQ(std::regex_replace(taken.svg, ids, "id"), std::regex_replace(copied.svg, ids, "id"));
        EXPECT_EQ(taken.blocks.size(), copied.blocks.size());
        EXPECT_EQ(taken.svg.data() == buffer, c.leftAsItIs);
    }
}

TEST_F(EngineFixture, TheFontOptionWinsUnlessOtherOrEmptyAndAFontFileNamesItsStem)
{
    struct Case
    {
        std::string option;
        std::string face;
        const char *stroke;
    };
    // "other" and the empty option both leave the choice to the face; any other option names the
    // font itself, so {"Beta", "Alpha"} draws Beta. In the last case the face is a path, and
    // "Beta.svg" leads to the font Beta.
    const std::vector<Case> cases {
        {"other", "Alpha", kAlphaStroke},
        {"", "Beta", kBetaStroke},
        {"Beta", "Alpha", kBetaStroke},
        {"Alpha", "Beta", kAlphaStroke},
        {"other", "Beta", kBetaStroke},
        {"other", fonts_.path("Beta.svg"), kBetaStroke},
    };
    const std::string input = page("<text x=\"10\" y=\"20\">ab</text>");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option + " / " + c.face);
        RenderOptions settings = options(c.face);
        settings.font_option = c.option;
        // The page holds two letters, "ab", so the stroke of the chosen font is expected twice.
        // Each fixture font has its own stroke, which makes the font readable from the output.
        EXPECT_EQ(strokes(engine_->render(input, settings).svg), (std::vector<std::string>(2, c.stroke)));
    }
}

// The missing font is not an exception: the caller gets its input back together with no_fonts and
// one warning with code 1.
TEST_F(EngineFixture, AMissingFontAbandonsTheRenderAndReturnsTheInput)
{
    const std::string input = page(flowed("lost", "words", 100, 50, "font-family=\"Nowhere\""));
    RenderOptions settings = options("Nowhere");
    settings.report_metrics = true;
    const RenderResult result = engine_->render(input, settings);

    EXPECT_EQ(result.svg, input);
    EXPECT_TRUE(result.no_fonts);
    EXPECT_TRUE(result.blocks.empty());
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].code, 1);
    // Only the ending is fixed here. The size check shows that some cause stands in front of it,
    // without pinning its words.
    const std::string suffix = " No fonts were available. Document unchanged.";
    EXPECT_GT(result.warnings[0].message.size(), suffix.size());
    EXPECT_EQ(result.warnings[0].message.substr(result.warnings[0].message.size() - suffix.size()), suffix);

    // With report_metrics on, flowed text is still recorded as a placement, marked as overflowing,
    // although the render was given up and `blocks` stays empty.
    ASSERT_EQ(result.placements.size(), 1u);
    EXPECT_EQ(result.placements[0].id, "lost");
    EXPECT_EQ(result.placements[0].status, BlockOverflowing);

    // Point text is not recorded.
    settings.report_metrics = true;
    const RenderResult point
        = engine_->render(page("<text id=\"p\" x=\"1\" y=\"2\" font-family=\"Nowhere\">x</text>"), settings);
    EXPECT_TRUE(point.no_fonts);
    EXPECT_TRUE(point.placements.empty());
}

// The width "wide" is no number and raises std::invalid_argument. That is a logic_error and not a
// runtime_error, so it leaves render as an exception instead of being turned into a warning with
// the input returned.
TEST_F(EngineFixture, OnlyRuntimeErrorsOfTheWalkBecomeAWarning)
{
    const std::string input = page("<flowRoot><flowRegion><rect width=\"wide\" height=\"9\"/></flowRegion>"
                                   "<flowPara>ab</flowPara></flowRoot>");
    EXPECT_THROW(engine_->render(input, options()), std::invalid_argument);
}

TEST_F(EngineFixture, TheEngineMovesAndAnswersFontQuestions)
{
    // From here on the fixture's engine is moved from, and the test goes on with `moved` alone.
    TextEngine moved = std::move(*engine_);
    EXPECT_EQ(moved.fontDirectories(), std::vector<std::string> {fonts_.path("")});
    EXPECT_TRUE(moved.hasFont("Alpha"));
    EXPECT_FALSE(moved.hasFont("Gamma"));

    // The font is written after the engine was made, so hasFont didn't know it above. Passing its
    // path to fontNames makes the engine take it in, and the later hasFont finds it.
    writeFont("Gamma.svg", "Gamma", kAlphaStroke);
    std::vector<std::string> names;
    for (const FontEntry &entry : moved.fontNames(fonts_.path("Gamma.svg")))
        names.push_back(entry.name);
    // Sorted because the order of the listing is not part of the check.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(moved.hasFont("Gamma"));

    // Move assignment onto an engine that already has fonts of its own: the target must render
    // afterwards like any other.
    TextEngine other(std::vector<std::string> {fonts_.path("")});
    other = std::move(moved);
    EXPECT_EQ(strokes(other.renderSvg(page("<text x=\"1\" y=\"2\">a</text>"), options("Beta"))),
        std::vector<std::string> {kBetaStroke});
}

TEST_F(EngineFixture, ListedElementsAreRemovedOnceEvenWhenSelectedTwiceOrNested)
{
    const std::string input
        = page("<g id=\"outer\"><text id=\"a\" x=\"1\" y=\"10\">ab</text>"
               "<text id=\"b\" x=\"1\" y=\"30\">cd<tspan id=\"c\">ef</tspan></text></g>"
               "<use id=\"u1\" xlink:href=\"#outer\"/><use id=\"u2\" xlink:href=\"#outer\"/>");
    struct Case
    {
        std::vector<std::string> targets;
        std::size_t textsLeft;
    };
    // An empty list selects the whole page. "a" twice, or "a" and "c" inside the selected "outer",
    // name the same element more than once, yet it is removed a single time. In the last case both
    // uses point to "outer", but of its texts only "a" is listed itself; one text is left, and
    // since "a" is checked to be gone, it is "b".
    const std::vector<Case> cases {
        {{}, 0},
        {{"a", "a", "b"}, 0},
        {{"outer", "a", "c"}, 0},
        {{"u1", "u2", "a"}, 1},
    };
    RenderOptions settings = options();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.targets.size());
        settings.target_ids = c.targets;
        const RenderResult result = engine_->render(input, settings);
        const Document output = Document::parse(result.svg);
        EXPECT_EQ(output.root().find_elements("text").size(), c.textsLeft) << result.svg;
        EXPECT_FALSE(output.find_by_id("a").has_value());
        EXPECT_FALSE(result.blocks.empty());
    }
}

namespace {

// Renders handwriting text that is sent to the script service first. The engine and the input are
// shared, while each test decides through its options and the simulator how the service behaves.
class EngineServiceTest : public ::testing::Test
{
protected:
    RenderOptions serviceOptions()
    {
        RenderOptions options = makeRenderOptions("Hand Fixture", "");
        // Failures of the service are reported only when this is off; the quiet render in the test
        // below gives no warnings at all.
        options.script_quiet = false;
        return options;
    }

    const std::string input_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                               "<text x=\"10\" y=\"20\" font-family=\"Hand Fixture\">aaa</text></svg>";
    TextEngine engine_ {std::string(HANDWRITING_DATA_DIR)};
};

}  // namespace

TEST_F(EngineServiceTest, AFailedServiceCallIsAWarningWithItsDetail)
{
    {
        // The inner braces end the blocking before the simulator is used, so it covers just the
        // two renders in this scope. Here the request is refused before any service answers, which
        // gives code 104 rather than the 102 of an HTTP error.
        const text_engine::sim::BlockingVariable blocked("1");
        const RenderResult result = engine_.render(input_, serviceOptions());
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_EQ(result.warnings[0].code, 104);
        EXPECT_EQ(result.warnings[0].message,
            "Scriptalizer failed: Unknown error (Live scriptalizer requests are blocked: endpoint is not "
            "loopback)");
        EXPECT_EQ(result.blocks.size(), 1u) << "the render goes on";

        RenderOptions quiet = serviceOptions();
        quiet.script_quiet = true;
        EXPECT_TRUE(engine_.render(input_, quiet).warnings.empty());
    }

    text_engine::sim::ScriptalizerSim sim;
    RenderOptions options = serviceOptions();
    options.script_url = sim.url();
    // The simulator answers with status 500. The text still counts as handwriting: a failed call
    // doesn't change handwriting_count.
    sim.setMode(text_engine::sim::ScriptalizerSim::Mode::ServerError);
    const RenderResult failed = engine_.render(input_, options);
    ASSERT_EQ(failed.warnings.size(), 1u);
    EXPECT_EQ(failed.warnings[0].code, 102);
    EXPECT_EQ(failed.warnings[0].message, "Scriptalizer failed: Server returned an error (HTTP 500)");
    EXPECT_EQ(failed.handwriting_count, 1);

    // The same options now get a real answer. The "A" in the warning isn't in the input "aaa", so
    // it can only come from the service's reply, which proves that the reply was the text that got
    // drawn.
    sim.setMode(text_engine::sim::ScriptalizerSim::Mode::Answer);
    const RenderResult answered = engine_.render(input_, options);
    // No service warning; the answer's capitals are letters the fixture lacks.
    ASSERT_EQ(answered.warnings.size(), 1u);
    EXPECT_EQ(answered.warnings[0].message, "1 character is not in HandFixture: A");
    EXPECT_EQ(answered.handwriting_count, 1);
}
