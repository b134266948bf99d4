#include "text_engine/Merge.h"

#include "MergeTestSupport.h"

#include "Errors.h"
#include "text_engine/CsvRowValues.h"
#include "text_engine/CsvTable.h"
#include "text_engine/Document.h"
#include "text_engine/FontRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

using Values = std::map<std::string, std::string>;

std::string dataPath(const std::string &name)
{
    return std::string(RV_TEST_DATA_DIR) + "/merge/" + name;
}

// The fixture fonts checked as the engine's facade checks them.
class SlotCheck
{
public:
    explicit SlotCheck(std::string defaultFace = {}, std::string userSignature = {})
        : m_registry(dataPath("fonts"))
        , m_defaultFace(std::move(defaultFace))
        , m_userSignature(std::move(userSignature))
    {
        m_registry.scan();
    }

    SignatureCheckFunction function()
    {
        return [this](const SignatureSlot &slot, const std::string &family) {
            return checkSignatureGlyph(m_registry, slot, family, m_defaultFace, m_userSignature);
        };
    }

private:
    FontRegistry m_registry;
    std::string m_defaultFace;
    std::string m_userSignature;
};

struct MergeOutcome
{
    std::string text;
    std::vector<Warning> warnings;
};

// One CSV row into a document, step by step as the engine's facade does it:
// any error warning gives back the input unchanged.
MergeOutcome mergeRow(const std::string &svg, const std::string &csvPath, int row,
    SignatureCheckFunction check, bool signaturesEnabled = true)
{
    Document document = Document::parse(svg);
    Merge merge(document);
    merge.signatureCheck = std::move(check);
    merge.signaturesEnabled = signaturesEnabled;
    const MergeAnalysis analysis = merge.prepare();
    std::vector<RenderWarning> warnings = analysis.warnings;
    RowValues values;
    if (analysis.hasFields) {
        const CsvTable table(csvPath);
        values = gatherRowValues(merge.fields, table, row, analysis.maxRowOffset, true);
        EXPECT_EQ(values.missingRow, 0);
    }
    for (RenderWarning &warning : Merge::missingColumnWarning(merge.fields, values.values))
        warnings.push_back(std::move(warning));
    for (const RenderWarning &warning : warnings) {
        if (warning.code >= 1 && warning.code <= 99)
            return {svg, plain(warnings)};
    }
    EXPECT_TRUE(merge.applyValues(values.values));
    return {document.to_string(), plain(warnings)};
}

// The text of the element with the id, tails of its children included.
std::string textOf(const Document &document, const std::string &id)
{
    const std::optional<Element> element = document.find_by_id(id);
    if (!element)
        return "(no element " + id + ")";
    std::vector<Merge::TextSegment> segments;
    return Merge::collectText(*element, segments);
}

TEST(MergeTest, MergesOneRowIntoTextTspanAndFlowText)
{
    const std::string svg = readFile(dataPath("letter.svg"));
    const MergeOutcome merged = mergeRow(svg, dataPath("letter.csv"), 1, SlotCheck().function());
    EXPECT_TRUE(merged.warnings.empty());
    EXPECT_EQ(merged.text, readFile(dataPath("letter-row1.svg")));
}

TEST(MergeTest, RefusedMergesReturnTheInputWithExactWarnings)
{
    const std::string svg = readFile(dataPath("letter.svg"));
    const MergeOutcome noCity = mergeRow(svg, dataPath("letter-town.csv"), 1, SlotCheck().function());
    EXPECT_EQ(noCity.text, svg);
    EXPECT_EQ(noCity.warnings, (std::vector<Warning> {{10, "CSV missing column for field: city"}}));

    const std::string malformed = "<svg><text>{{name}} {{ }} {{[[x]]}}</text><text>{{}}</text></svg>";
    const MergeOutcome refused = mergeRow(malformed, dataPath("letter.csv"), 1, SlotCheck().function());
    EXPECT_EQ(refused.text, malformed);
    EXPECT_EQ(refused.warnings,
        (std::vector<Warning> {{13, "Malformed merge field: {{ }}"}, {13, "Malformed merge field: {{[[x]]}}"},
            {13, "Malformed merge field: {{}}"}}));
}

TEST(MergeTest, AFieldSplitOverTwoTspansTakesTheStyleOfItsEnd)
{
    Document document = Document::parse("<svg><text id='t'><tspan id='a'>Dear {{na</tspan>"
                                        "<tspan id='b'>me}},</tspan></text></svg>");
    Merge merge(document);
    const MergeAnalysis analysis = merge.prepare();
    EXPECT_EQ(analysis.fields, std::vector<std::string> {"name"});
    EXPECT_TRUE(merge.applyValues({{"{{name}}", "Ann"}}));
    EXPECT_EQ(document.find_by_id("a")->text(), "Dear ");
    EXPECT_EQ(document.find_by_id("b")->text(), "Ann,");
}

TEST(MergeTest, LooseTextAfterAChildIsCollectedOnceAsItsTail)
{
    Document document = Document::parse(
        "<svg><text id='t'><tspan id='s'>Hello</tspan> {{name}}!<tspan>x</tspan></text></svg>");
    Merge merge(document);
    const MergeAnalysis analysis = merge.prepare();
    ASSERT_EQ(merge.textRecords.size(), 1u);
    EXPECT_EQ(merge.textRecords[0].id, "t");
    EXPECT_EQ(merge.textRecords[0].text, "Hello {{name}}!x");
    EXPECT_EQ(analysis.fields, std::vector<std::string> {"name"});
    merge.applyValues({{"{{name}}", "Ann"}});
    EXPECT_EQ(document.find_by_id("s")->tail(), " Ann!");
    EXPECT_EQ(textOf(document, "t"), "Hello Ann!x");
}

TEST(MergeTest, NextRowShiftsEveryLaterFieldExceptInThePassWithoutData)
{
    const std::string svg = "<svg><text id='one'>{{a}} {{nextrow}} {{a}}</text>"
                            "<text id='two'>{{b}} {{sig}}</text></svg>";
    Document document = Document::parse(svg);
    Merge merge(document);
    const MergeAnalysis analysis = merge.prepare();
    EXPECT_EQ(analysis.maxRowOffset, 1);
    EXPECT_EQ(analysis.fields, (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(textOf(document, "one"), "{{a}}  {{a++1}}");
    EXPECT_EQ(textOf(document, "two"), "{{b++1}} \xE2\x88\x9E");
    ASSERT_EQ(merge.fields.size(), 3u);
    EXPECT_EQ(merge.fields.at("{{a++1}}").rowOffset, 1);
    EXPECT_EQ(merge.fields.at("{{b++1}}").key, "b");

    Document withoutData = Document::parse(svg);
    Merge glyphsOnly(withoutData);
    EXPECT_TRUE(glyphsOnly.applyWithoutData());
    EXPECT_EQ(textOf(withoutData, "one"), "{{a}} {{nextrow}} {{a}}");
    EXPECT_EQ(textOf(withoutData, "two"), "{{b}} \xE2\x88\x9E");
    EXPECT_TRUE(glyphsOnly.fields.empty());
    EXPECT_TRUE(glyphsOnly.textRecords.empty());
}

TEST(MergeTest, OnlyShownUnexcludedTextsAreMerged)
{
    Document document = Document::load(dataPath("visibility.svg"));
    Merge merge(document);
    const MergeAnalysis analysis = merge.prepare();
    EXPECT_EQ(
        analysis.fields, (std::vector<std::string> {"hiddentspan", "labelcase", "shown", "visibleinhidden"}));
    EXPECT_TRUE(analysis.warnings.empty());
    EXPECT_EQ(merge.missingColumnWarning(merge.fields, {}).size(), 4u);
}

TEST(MergeTest, SlotsOnlyDocumentShowsItsGlyphsAfterPrepare)
{
    SlotCheck check;
    Document document = Document::parse("<svg><text id='t' font-family='Sig Fixture'>"
                                        "{{sig}}{{nextrow}} {{sigalt}} {{siginit}}</text></svg>");
    Merge merge(document);
    merge.signatureCheck = check.function();
    const MergeAnalysis analysis = merge.prepare();
    EXPECT_FALSE(analysis.hasFields);
    EXPECT_TRUE(analysis.hasSignatureSlots);
    EXPECT_TRUE(analysis.warnings.empty());
    EXPECT_EQ(textOf(document, "t"), "\xE2\x88\x9E \xE2\x88\x9A \xE2\x88\xAB");
}

TEST(MergeTest, ATextMissingASlotGlyphKeepsItsFieldsAndEachFontIsReportedOnce)
{
    struct Case
    {
        const char *what;
        std::string defaultFace;
        std::string userSignature;
        std::vector<Warning> warnings;
        std::string plainText;
        std::string splitText;
    };
    const std::string glyph = "\xE2\x88\x9E";
    const Case cases[] = {
        // The family declared on the root svg doesn't count: "rootonly" is
        // checked in "sans-serif".
        {"no default face", "", "",
            {{20, "{{sig}} needs a signature glyph; fonts PlainFixture, Nowhere, sans-serif have none."}},
            "{{sig}} for {{name}}", "{{sig}}"},
        {"unknown families fall back to the default face", "Sig Fixture", "",
            {{20, "{{sig}} needs a signature glyph; font PlainFixture has none."}}, "{{sig}} for {{name}}",
            glyph},
        {"a user signature passes whatever the font", "", "M0 0L10 10", {}, glyph + " for {{name}}", glyph},
    };
    const std::string svg = readFile(dataPath("slots.svg"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SlotCheck check(c.defaultFace, c.userSignature);
        Document document = Document::parse(svg);
        Merge merge(document);
        merge.signatureCheck = check.function();
        const MergeAnalysis analysis = merge.prepare();
        EXPECT_EQ(plain(analysis.warnings), c.warnings);
        EXPECT_TRUE(analysis.hasSignatureSlots);
        EXPECT_EQ(analysis.fields, std::vector<std::string> {"name"});
        EXPECT_EQ(textOf(document, "signed"), "Yours, \xE2\x88\x9E \xE2\x88\x9A \xE2\x88\xAB");
        EXPECT_EQ(textOf(document, "plain"), c.plainText);
        EXPECT_EQ(textOf(document, "split"), c.splitText);
    }
}

TEST(MergeTest, ThePassWithoutDataReportsSlotsAndLeavesFailingTextsAlone)
{
    SlotCheck check;
    Document document = Document::load(dataPath("slots.svg"));
    Merge merge(document);
    merge.signatureCheck = check.function();
    EXPECT_TRUE(merge.applyWithoutData());
    EXPECT_EQ(plain(fontCoverageWarnings(merge.coverage)),
        (std::vector<Warning> {
            {20, "{{sig}} needs a signature glyph; fonts PlainFixture, Nowhere, sans-serif have none."}}));
    EXPECT_EQ(textOf(document, "signed"), "Yours, \xE2\x88\x9E \xE2\x88\x9A \xE2\x88\xAB");
    EXPECT_EQ(textOf(document, "plain"), "{{sig}} for {{name}}");

    Document noSlots = Document::parse("<svg><text>{{a}}</text></svg>");
    Merge none(noSlots);
    EXPECT_FALSE(none.applyWithoutData());
}

TEST(MergeTest, WithSignaturesDisabledSlotNamesAreColumns)
{
    const std::string svg = "<svg><text font-family='Sig Fixture'>{{sig}} {{SigAlt}}</text></svg>";
    const MergeOutcome merged = mergeRow(svg, dataPath("letter.csv"), 1, SlotCheck().function(), false);
    EXPECT_EQ(merged.text, svg);
    // In token order: "{{sigalt}}" sorts before "{{sig}}".
    EXPECT_EQ(merged.warnings,
        (std::vector<Warning> {
            {10, "CSV missing column for field: sigalt"}, {10, "CSV missing column for field: sig"}}));
}

TEST(MergeTest, MissingColumnsAreReportedOncePerToken)
{
    const CanonicalFieldTable fields {
        {"{{a}}", {"a", "", "", 0}},
        {"{{a++1}}", {"a", "", "", 1}},
        {"{{b}}", {"b", "", "", 0}},
        {"{{c}}", {"c", "", "", 0}},
    };
    EXPECT_EQ(plain(Merge::missingColumnWarning(fields, {{"{{b}}", "x"}})),
        (std::vector<Warning> {{10, "CSV missing column for field: a"},
            {10, "CSV missing column for field: a"}, {10, "CSV missing column for field: c"}}));
}

TEST(MergeTest, ApplyingValues)
{
    Document document
        = Document::parse("<svg><text id='t'>{{{a}} {{a}} {{b}}</text><text id='u'>{{b}}</text></svg>");
    Merge merge(document);
    merge.prepare();
    EXPECT_TRUE(merge.applyValues({}));
    EXPECT_EQ(textOf(document, "t"), "{{{a}} {{a}} {{b}}");
    EXPECT_EQ(merge.rowValues({{"b", "Bee"}}, 0, false), (Values {{"{{b}}", "Bee"}}));

    // "{{a}}" also stands inside "{{{a}}": the overlapping occurrence is
    // skipped.
    EXPECT_TRUE(merge.applyValues({{"{{{a}}", "X"}, {"{{a}}", "Y"}, {"{{b}}", "Z&<"}}));
    EXPECT_EQ(textOf(document, "t"), "X Y Z&<");
    EXPECT_EQ(textOf(document, "u"), "Z&<");
    // Only the texts the last pass prepared are visited.
    document.find_by_id("u")->set_text("{{b}}");
    merge.prepare();
    document.find_by_id("t")->set_text("{{b}}");
    document.find_by_id("u")->set_text("{{b}} again");
    EXPECT_TRUE(merge.applyValues({{"{{b}}", "Z"}}));
    EXPECT_EQ(textOf(document, "u"), "Z again");
    EXPECT_EQ(textOf(document, "t"), "{{b}}");
}

TEST(MergeTest, FontFamilyAtAText)
{
    Document document = Document::parse("<svg font-family='Root'><g font-family='G'><text>in g "
                                        "<tspan style='font-family:F'>in tspan</tspan> tail</text></g>"
                                        "<text>only root</text></svg>");
    const Merge merge(document);
    EXPECT_EQ(merge.fontFamilyOfTextForTest("in tspan"), "F");
    EXPECT_EQ(merge.fontFamilyOfTextForTest("in g"), "G");
    EXPECT_EQ(merge.fontFamilyOfTextForTest(" tail"), "G");
    EXPECT_EQ(merge.fontFamilyOfTextForTest("only root"), "sans-serif");
    EXPECT_EQ(merge.fontFamilyOfTextForTest("nowhere"), "");
    EXPECT_EQ(merge.fontFamilyOfTextForTest(""), "");
}

TEST(MergeTest, DeepTemplatesEndInAClearErrorOrMergeWithoutRecursion)
{
    constexpr int kDepth = 100000;
    std::string deep = "<svg>";
    for (int i = 0; i < kDepth; ++i)
        deep += "<g>";
    deep += "<text>{{name}}</text>";
    for (int i = 0; i < kDepth; ++i)
        deep += "</g>";
    deep += "</svg>";
    try {
        mergeRow(deep, dataPath("letter.csv"), 1, SlotCheck().function());
        ADD_FAILURE() << "a template nested 100,000 levels deep was accepted";
    } catch (const ParseError &error) {
        EXPECT_STREQ(error.what(), "SVG parse error: element nesting is deeper than 512");
    }

    // A tree grown through the element API is not bounded: groups, then a
    // text whose field sits in the deepest of nested tspans.
    Document grown = Document::parse("<svg/>");
    Element at = grown.root();
    for (int i = 0; i < kDepth; ++i)
        at = at.append_child("g");
    at = at.append_child("text");
    Element text = at;
    for (int i = 0; i < kDepth; ++i)
        at = at.append_child("tspan");
    at.set_text("{{name}} {{sig}}");
    SlotCheck check;
    Merge merge(grown);
    merge.signatureCheck = check.function();
    const MergeAnalysis analysis = merge.prepare();
    EXPECT_EQ(analysis.fields, std::vector<std::string> {"name"});
    EXPECT_EQ(plain(analysis.warnings),
        (std::vector<Warning> {{20, "{{sig}} needs a signature glyph; font sans-serif has none."}}));
    text.children().front().set("font-family", "Sig Fixture");
    merge.prepare();
    EXPECT_TRUE(merge.applyValues({{"{{name}}", "Ann"}}));
    EXPECT_EQ(at.text(), "Ann \xE2\x88\x9E");
    EXPECT_EQ(merge.fontFamilyOfTextForTest("Ann"), "Sig Fixture");
}

}  // namespace
