/*
 * Drives the merge calls of TextEngine from template to result: SVG or styled text with {{...}}
 * fields goes in, with or without a CSV, and the tests compare the merged text, the numbered
 * warnings and the reported facts. Templates come from textPage() or the data folder, CSV files
 * are written to a scratch folder, and textOf() reads the merged text back. A refused merge shows
 * as unchanged input together with a warning, so both are checked. DocumentPreflightTest adds a
 * simulated handwriting service whose request count tells whether the engine stopped before
 * reaching it.
 */
#include "EngineFixture.h"
#include "MergeTestSupport.h"
#include "TextContentFixture.h"
#include "support/ScriptalizerSim.h"

#include "Errors.h"
#include "text_engine/Document.h"
#include "text_engine/Merge.h"
#include "text_engine/TextEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace text_engine;
using text_engine::sim::ScriptalizerSim;

namespace {

std::string dataPath(const std::string &name)
{
    return std::string(RV_TEST_DATA_DIR) + "/engine_merge/" + name;
}

// The text under the element with the id, tspans included.
std::string textOf(const std::string &svg, const std::string &id)
{
    const Document document = Document::parse(svg);
    const std::optional<Element> element = document.find_by_id(id);
    // A missing id fails the test here, and the empty string returned below keeps the empty
    // optional from being dereferenced.
    EXPECT_TRUE(element) << id;
    std::vector<Merge::TextSegment> segments;
    return element ? Merge::collectText(*element, segments) : std::string();
}

class TextEngineMergeTest : public EngineFixture
{
protected:
    // Returns the path of the written file. Writing the same name again replaces the contents,
    // which the cache test relies on.
    std::string csv(const std::string &name, const std::string &bytes) { return files_.write(name, bytes); }

    // The {{sig}} tests depend on the font being Alpha, which has no signature glyph.
    static std::string textPage(const std::string &text)
    {
        return page("<text id=\"t\" x=\"5\" y=\"10\" font-family=\"Alpha\">" + text + "</text>");
    }

    // GoogleTest builds a new fixture object for each test, so every test has its own folder
    // object.
    ScratchFolder files_;
};

}  // namespace

TEST_F(TextEngineMergeTest, MergesOneRowOrRefusesWithTheReason)
{
    const std::string letter = readFile(dataPath("letter.svg"));
    const std::string people = dataPath("people.csv");
    // Has columns for the name and the sender but none for the city, so exactly one field of the
    // letter is left without data.
    const std::string town = csv("town.csv", "Name,Town,Sender\nAnn,Oslo,Zed\n");
    const std::string missing = files_.path("absent.csv");
    // {{nextrow}} moves the fields after it one row down and leaves no text itself. Started at row
    // 5 of 5 this needs row 6 and is refused; started at row 4 it takes Dee from row 4 and Eve
    // from row 5.
    const std::string nextRow = textPage("{{Name}} {{nextrow}}and {{Name}}");
    // A refusal gives one reason: {{ }} is expected in the warnings, with nothing about the two
    // fields after it.
    const std::string malformed = textPage("{{ }} {{[[a]]}} {{Nobody}}");

    struct Case
    {
        const char *name;
        std::string svg;
        std::string path;
        int row;
        std::vector<Warning> warnings;
    };
    const std::vector<Case> refusals = {
        {"row 0", letter, people, 0, {{12, "Row 0 out of range (1-5)"}}},
        {"row 6", letter, people, 6, {{12, "Row 6 out of range (1-5)"}}},
        {"row past the table", nextRow, people, 5, {{12, "CSV has 5 rows; this document needs row 6"}}},
        {"no path", letter, "", 1, {{11, "No CSV path provided"}}},
        {"no file", letter, missing, 1, {{11, "CSV file not found: " + missing}}},
        {"malformed", malformed, people, 1, {{13, "Malformed merge field: {{ }}"}}},
        {"missing column", letter, town, 1, {{10, "CSV missing column for field: city"}}},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        const MergeResult result = engine_->mergeCsvRow(c.svg, c.path, c.row, true, options());
        // The input comes back byte for byte, not in the serialised form that a document without
        // fields gets.
        EXPECT_EQ(result.svg, c.svg);
        EXPECT_EQ(plain(result.warnings), c.warnings);
    }

    // Rows count from 1 and leave out the header, so row 3 is Cid, Lima, Xia.
    const MergeResult merged = engine_->mergeCsvRow(letter, people, 3, true, options());
    EXPECT_TRUE(merged.warnings.empty());
    EXPECT_EQ(textOf(merged.svg, "greeting"), "Dear Cid of Lima,");
    EXPECT_EQ(textOf(merged.svg, "closing"), "Kind regards, Xia");

    const MergeResult twoRows = engine_->mergeCsvRow(nextRow, people, 4, true);
    EXPECT_TRUE(twoRows.warnings.empty());
    EXPECT_EQ(textOf(twoRows.svg, "t"), "Dee and Eve");
}

TEST_F(TextEngineMergeTest, DocumentWithoutFieldsComesBackSerialisedWhateverThePath)
{
    const std::string svg = textPage("Plain  text");
    const std::string serialised = Document::parse(svg).to_string();
    for (const std::string &path : {std::string(), files_.path("absent.csv"), dataPath("people.csv")}) {
        SCOPED_TRACE(path);
        // Row 99 is beyond the table, one path is empty and one names no file, yet none of this
        // matters when there is no field to fill.
        const MergeResult result = engine_->mergeCsvRow(svg, path, 99, false, options());
        EXPECT_EQ(result.svg, serialised);
        EXPECT_TRUE(result.warnings.empty());
    }
    // Malformed XML throws instead of giving a warning, so a caller has to handle both kinds of
    // failure.
    EXPECT_THROW(engine_->mergeCsvRow("<svg><text>", "", 1, false, options()), ParseError);
}

TEST_F(TextEngineMergeTest, SignatureSlotsNeedAGlyphOrTheUsersSignature)
{
    const std::string svg = textPage("Yours, {{sig}}");

    const MergeResult lacking = engine_->mergeWithoutCsv(svg, options());
    EXPECT_EQ(lacking.svg, svg);
    EXPECT_EQ(plain(lacking.warnings),
        (std::vector<Warning> {{20, "{{sig}} needs a signature glyph; font Alpha has none."}}));
    // The row merge refuses on the same grounds, before the CSV is looked at.
    EXPECT_EQ(plain(engine_->mergeCsvRow(svg, "", 1, false, options()).warnings), plain(lacking.warnings));

    RenderOptions signing = options();
    // Path data supplied by the user makes up for the glyph the font lacks.
    signing.user_signature = "M 0 0 L 10 10";
    const MergeResult signed_ = engine_->mergeWithoutCsv(svg, signing);
    EXPECT_TRUE(signed_.warnings.empty());
    const std::string text = textOf(signed_.svg, "t");
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // What fills the slot is not spelled out; the next check just makes sure that no braces are
    // left.
    EXPECT_EQ(text.rfind("Yours, ", 0), 0u);
    EXPECT_EQ(text.find("{{"), std::string::npos);

    // Without font checks every slot is filled.
    const MergeResult unchecked = engine_->mergeWithoutFonts(svg);
    EXPECT_TRUE(unchecked.warnings.empty());
    EXPECT_EQ(textOf(unchecked.svg, "t"), text);
}

TEST_F(TextEngineMergeTest, PreflightOfSvgReportsFieldsAndCsvFacts)
{
    const MergePreflight noText = engine_->mergePreflight(page("<rect/>"), "", options());
    EXPECT_FALSE(noText.hasText);
    EXPECT_TRUE(noText.fieldNames.empty());
    EXPECT_THROW(engine_->mergePreflight("not xml", "", options()), ParseError);

    const std::string letter = readFile(dataPath("letter.svg"));
    const MergePreflight noCsv = engine_->mergePreflight(letter, "", "Alpha", "");
    EXPECT_TRUE(noCsv.hasText);
    EXPECT_TRUE(noCsv.hasFields);
    // Names are folded to lower case and listed alphabetically, not in the order of the letter,
    // where the name comes before the city.
    EXPECT_EQ(noCsv.fieldNames, (std::vector<std::string> {"city", "name", "sender"}));
    EXPECT_FALSE(noCsv.csvValid);
    EXPECT_TRUE(noCsv.csvColumns.empty());
    EXPECT_TRUE(noCsv.csvDigest.empty());
    // An empty path means that no CSV was chosen: csvValid is false, but unlike in mergeCsvRow()
    // there is no warning 11.
    EXPECT_TRUE(noCsv.warnings.empty());

    // Header names match folded, as the merge reads them.
    const std::string path = csv("mixed.csv", " NAME ,Sender,Town\nAnn,Zed,Oslo\n");
    const MergePreflight withCsv = engine_->mergePreflight(letter, path, options());
    EXPECT_TRUE(withCsv.csvValid);
    EXPECT_EQ(withCsv.rowCount, 1);
    // The reported columns are trimmed but keep their case.
    EXPECT_EQ(withCsv.csvColumns, (std::vector<std::string> {"NAME", "Sender", "Town"}));
    EXPECT_EQ(withCsv.missingFields, (std::vector<std::string> {"city"}));
    EXPECT_EQ(withCsv.csvDigest.size(), 8u);

    const std::string absent = files_.path("absent.csv");
    const MergePreflight badCsv = engine_->mergePreflight(letter, absent, options());
    EXPECT_FALSE(badCsv.csvValid);
    EXPECT_EQ(badCsv.csvProblem, "CSV file not found: " + absent);
    EXPECT_EQ(plain(badCsv.warnings), (std::vector<Warning> {{11, "CSV file not found: " + absent}}));
    // The same absent file draws no warning when the text has no fields.
    EXPECT_TRUE(engine_->mergePreflight(textPage("none"), absent, options()).warnings.empty());

    const MergePreflight slots
        = engine_->mergePreflight(textPage("{{nextrow}}{{a++2}} {{sig}}"), "", options());
    // The furthest row reached, counted from the first: {{nextrow}} moves down 1 and a++2 reaches
    // 2 beyond that, which makes 3.
    EXPECT_EQ(slots.lastRowOffset, 3);
    EXPECT_TRUE(slots.hasSignatureSlots);
    EXPECT_EQ(plain(slots.warnings),
        (std::vector<Warning> {{20, "{{sig}} needs a signature glyph; font Alpha has none."}}));
}

// The reference the cache's digest is checked against.
std::string fnv1a(const std::string &bytes)
{
    // The product has to wrap at 32 bits, which unsigned arithmetic guarantees. Reading the bytes
    // as unsigned char keeps values above 127 from being sign-extended before the xor.
    std::uint32_t hash = 2166136261u;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 16777619u;
    // Eight hex digits plus the terminating zero; the padding in %08x keeps leading zeros, so the
    // length is fixed.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

TEST_F(TextEngineMergeTest, DigestIsFnv1aOfTheFileBytes)
{
    // Published FNV-1a test values.
    ASSERT_EQ(fnv1a("foobar"), "bf9cf968");
    ASSERT_EQ(fnv1a("a"), "e40c292c");

    // A small file and one spanning several read chunks.
    for (const std::string &bytes :
        {std::string("x,y\n1,2\n"), "x,y\n" + std::string(200'000, 'x') + ",1\n"}) {
        // The size in the name gives each input its own path, so a table cached for the first
        // cannot answer for the second.
        const std::string path = csv("digest" + std::to_string(bytes.size()) + ".csv", bytes);
        const MergePreflight result = engine_->mergePreflight(textPage("{{x}}"), path, options());
        EXPECT_EQ(result.csvDigest, fnv1a(bytes)) << bytes.size();
    }
}

TEST_F(TextEngineMergeTest, PreflightOfStyledTextFollowsRowsAcrossParagraphs)
{
    TextContent content;
    content.fontFamily = "Alpha";
    // The first field is split over two runs, "{{Na" and "me}}", so it can be found only in the
    // joined text of the paragraph.
    content.paragraphs.push_back({{run("Dear {{Na"), run("me}}, {{nextrow}}")}, {}});
    content.paragraphs.push_back({{run("")}, {}});
    content.paragraphs.push_back({{run("{{City++1}} {{ }}"), run(" {{sig}}", "Beta")}, {}});

    const std::string path = csv("people.csv", "name,Town\nAnn,Oslo\n");
    const MergePreflight result = engine_->mergePreflight(content, path, "Alpha", "");
    EXPECT_TRUE(result.hasText);
    EXPECT_TRUE(result.hasFields);
    EXPECT_EQ(result.fieldNames, (std::vector<std::string> {"city", "name"}));
    // The row position carries over from one paragraph to the next: 1 from {{nextrow}} in the
    // first and 1 from City++1 in the third.
    EXPECT_EQ(result.lastRowOffset, 2);
    EXPECT_TRUE(result.hasSignatureSlots);
    EXPECT_EQ(result.missingFields, (std::vector<std::string> {"city"}));
    // The missing city column and the offset past the single data row are reported in their
    // fields, not as warnings. The glyph warning names Beta, the font of the run that holds the
    // slot, not the content's Alpha.
    EXPECT_EQ(plain(result.warnings),
        (std::vector<Warning> {{13, "Malformed merge field: {{ }}"},
            {20, "{{sig}} needs a signature glyph; font Beta has none."}}));

    TextContent empty;
    empty.paragraphs.push_back({{run("")}, {}});
    // A paragraph whose only run is empty does not count as text.
    EXPECT_FALSE(engine_->mergePreflight(empty, "", options()).hasText);
}

TEST_F(TextEngineMergeTest, TokensListEveryFieldWithItsKindAndRow)
{
    const std::string text = "{{a}} {{nextrow}} {{b++1}} {{sig}} {{ }}";
    const std::string svg = textPage(text) + "";
    const std::string path = csv("a.csv", " A ,c\n1,2\n");
    const MergeTokens result = engine_->mergeTokens(svg, path);

    struct Expected
    {
        std::string raw;
        std::string key;
        // Counted from the start of the segment: 5 for {{a}}, a space, 11 for {{nextrow}} and
        // another space put {{b++1}} at 18.
        std::uint64_t offset;
        // In this table 0 is a data field, 1 the row step, 2 a signature slot and 3 a malformed
        // field.
        int kind;
        int rowOffset;
        // Relative to the first merged row, which is 0. {{b++1}} lands on 2, one step from
        // {{nextrow}} and one of its own, while rowOffset holds just its own 1.
        int row;
    };
    const std::vector<Expected> expected = {
        {"{{a}}", "a", 0, 0, 0, 0},
        {"{{nextrow}}", "nextrow", 6, 1, 0, 0},
        {"{{b++1}}", "b", 18, 0, 1, 2},
        {"{{sig}}", "sig", 27, 2, 0, 0},
        {"{{ }}", "", 35, 3, 0, 0},
    };
    // ASSERT leaves the test on a mismatch, which keeps the loop from indexing past the end of a
    // shorter token list.
    ASSERT_EQ(result.tokens.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].raw);
        const MergeToken &token = result.tokens[i];
        EXPECT_EQ(token.segmentId, "t");
        EXPECT_EQ(token.raw, expected[i].raw);
        EXPECT_EQ(token.key, expected[i].key);
        EXPECT_EQ(token.offset, expected[i].offset);
        EXPECT_EQ(token.length, expected[i].raw.size());
        EXPECT_EQ(token.kind, expected[i].kind);
        EXPECT_EQ(token.rowOffset, expected[i].rowOffset);
        EXPECT_EQ(token.row, expected[i].row);
    }
    EXPECT_EQ(result.segments, (std::vector<std::pair<std::string, std::string>> {{"t", text}}));
    EXPECT_EQ(result.missingFields, (std::vector<std::string> {"b"}));
    EXPECT_EQ(plain(result.warnings), (std::vector<Warning> {{13, "Malformed merge field: {{ }}"}}));

    RenderOptions unsigned_ = options();
    // With signatures off, {{sig}} is read as an ordinary data field.
    unsigned_.sig_enable = false;
    const MergeTokens plainSig = engine_->mergeTokensWith(svg, files_.path("absent.csv"), unsigned_);
    ASSERT_EQ(plainSig.tokens.size(), 5u);
    EXPECT_EQ(plainSig.tokens[3].kind, MergeToken::DataField);
    // The ++1 applied to its own field alone, so this later one is back at 1, where {{nextrow}}
    // left the row.
    EXPECT_EQ(plainSig.tokens[3].row, 1);
    EXPECT_EQ(plain(plainSig.warnings).back().code, 11);
}

TEST_F(TextEngineMergeTest, CsvPreflightReadsRowsAroundTheAskedOnes)
{
    const std::string five = dataPath("people.csv");
    const std::string headerOnly = csv("header.csv", "Name,City\n");
    const std::string absent = files_.path("absent.csv");
    struct Case
    {
        const char *name;
        std::string path;
        // The asked range is widened by context on both sides and then cut to the table: row 4
        // with 2 around it means 2 to 6, but the table ends at 5, so four rows come back starting
        // at 2.
        int first, last, context;
        bool valid;
        std::string problem;
        // Stays 1 when no rows come back, even when row 9 was asked for, so check rows before
        // using it.
        int firstRow;
        std::vector<std::string> firstCells;
        std::size_t rows;
    };
    const std::vector<Case> cases = {
        {"context", five, 4, 4, 2, true, "", 2, {"Bob", "Rome", "Yul"}, 4},
        {"one row", five, 3, 3, 0, true, "", 3, {"Cid", "Lima", "Xia"}, 1},
        {"header only", headerOnly, 1, 1, 0, true, "", 1, {}, 0},
        {"past the table", five, 9, 9, 0, true, "", 1, {}, 0},
        {"no path", "", 1, 1, 0, false, "No CSV path provided", 1, {}, 0},
        {"no file", absent, 1, 1, 0, false, "CSV file not found: " + absent, 1, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CsvPreflight result = engine_->csvPreflight(c.path, c.first, c.last, c.context);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.firstRow, c.firstRow);
        ASSERT_EQ(result.rows.size(), c.rows);
        // front() on an empty vector is undefined, so the cells are compared only where rows are
        // expected.
        if (c.rows > 0)
            EXPECT_EQ(result.rows.front(), c.firstCells);
    }
    const CsvPreflight five5 = engine_->csvPreflight(five, 4, 4, 2);
    // The size of the whole table, not the number of rows returned, which is four here.
    EXPECT_EQ(five5.rowCount, 5);
    EXPECT_EQ(five5.header, (std::vector<std::string> {"Name", "City", "Sender"}));
    EXPECT_EQ(five5.rows.back(), (std::vector<std::string> {"Eve", "Bern", "Val"}));
}

TEST(InspectMergeFieldTest, ValidOnlyWithAKeyAndNoBraces)
{
    struct Case
    {
        std::string body;
        bool valid;
        std::string key;
        std::string prefix;
    };
    // The body is what stands between the braces, with a [[...]] part on either side of the name.
    // Affixes keep their inner spaces, while the key is trimmed and folded. A brace in an affix
    // makes the field invalid, but key and prefix are still filled in, so valid has to be checked
    // first.
    const std::vector<Case> cases = {
        {"", false, "", ""},
        {"   ", false, "", ""},
        {"Name[[ x}]]", false, "name", ""},
        {"[[{]]Name", false, "name", "{"},
        {" [[Dear ]] Name ", true, "name", "Dear "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const MergeFieldInfo info = inspectMergeField(c.body);
        EXPECT_EQ(info.valid, c.valid);
        EXPECT_EQ(info.key, c.key);
        EXPECT_EQ(info.prefix, c.prefix);
    }
    const MergeFieldInfo offset = inspectMergeField("Name++2[[!]]");
    EXPECT_EQ(offset.name, "Name");
    EXPECT_EQ(offset.suffix, "!");
    EXPECT_EQ(offset.rowOffset, 2);
}

TEST_F(TextEngineMergeTest, CsvTableIsCachedByPathAndModificationTime)
{
    namespace fs = std::filesystem;
    const std::string path = csv("cache.csv", "Name,Id\nAnn,1\n");
    const CsvTable *first = engine_->csvTable(path);
    ASSERT_NE(first, nullptr);
    const fs::file_time_type loaded = fs::last_write_time(path);

    // New bytes under the old time are not read.
    csv("cache.csv", "Town,Id\nOslo,1\n");
    // Rewriting the file changed its time, so the old one is put back to make it look untouched.
    fs::last_write_time(path, loaded);
    EXPECT_EQ(engine_->csvTable(path), first);
    EXPECT_EQ(engine_->csvTable(path)->header(), (std::vector<std::string> {"Name", "Id"}));

    // Two whole seconds show up even on file systems that store times coarsely. A reload may
    // replace the table, so the pointer in first is not used from here on.
    fs::last_write_time(path, loaded + std::chrono::seconds(2));
    EXPECT_EQ(engine_->csvTable(path)->header(), (std::vector<std::string> {"Town", "Id"}));

    // An empty path gives no table at all, whereas the path of a removed file gives one that says
    // it is not valid.
    EXPECT_EQ(engine_->csvTable(""), nullptr);
    // The digest must be empty here, not that of the table loaded before.
    EXPECT_EQ(engine_->mergePreflight(textPage("{{x}}"), "", options()).csvDigest, "");
    EXPECT_EQ(engine_->csvTable(path)->header(), (std::vector<std::string> {"Town", "Id"}));

    // A file that has gone is read again, not served from the cache.
    fs::remove(path);
    EXPECT_FALSE(engine_->csvTable(path)->isValid());
}

class DocumentPreflightTest : public TextEngineMergeTest
{
protected:
    void SetUp() override
    {
        TextEngineMergeTest::SetUp();
        // Replaces the engine of the base tests with one that is also given the handwriting data
        // folder.
        engine_
            = std::make_unique<TextEngine>(std::vector<std::string> {fonts_.path(""), HANDWRITING_DATA_DIR});
        serviceOptions = options();
        serviceOptions.script_enable = true;
        serviceOptions.script_url = sim.url();
        serviceOptions.script_quiet = false;
    }

    // The first run takes its font from the content and is the part meant for the service. The
    // second is in Alpha and has to come through unchanged.
    static TextContent handwritten(const std::string &text)
    {
        TextContent content;
        content.fontFamily = "Hand Fixture";
        content.paragraphs.push_back({{run(text), run(" typed", "Alpha")}, {}});
        return content;
    }

    ScriptalizerSim sim;
    RenderOptions serviceOptions;
};

TEST_F(DocumentPreflightTest, MergesThenSendsServiceText)
{
    TextContent content = handwritten("dear {{name}}");
    EXPECT_TRUE(engine_->usesServiceFont(content));
    EXPECT_FALSE(engine_->usesServiceFont(TextContent {{{{run("x", "Alpha")}, {}}}, {}, {}, {}}));

    const std::string path = csv("names.csv", "Name,Id\nann,1\n");
    // The content is changed in place, first by the merge and then by the service, so the expected
    // text is the rewrite of "dear ann" and not of the template.
    const DocumentPreflight result = engine_->preflight(content, serviceOptions, {path, 1, true, true});
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_TRUE(result.handwritingOk);
    EXPECT_EQ(result.requests, 1);
    EXPECT_EQ(runTexts(content), (std::vector<std::string> {ScriptalizerSim::rewrite("dear ann"), " typed"}));

    RenderOptions off = serviceOptions;
    off.script_mode = 0;
    TextContent again = handwritten("dear");
    EXPECT_EQ(engine_->preflight(again, off, {}).requests, 0);
    // The simulator keeps its requests for the whole test: the one here is from the first call,
    // and mode 0 added none.
    EXPECT_EQ(sim.requests().size(), 1u);
}

TEST_F(DocumentPreflightTest, StopsBeforeTheServiceOnMissingGlyphsOrDataProblems)
{
    TextContent signedContent = handwritten("{{sig}}");
    const DocumentPreflight lacking = engine_->preflight(signedContent, serviceOptions, {});
    EXPECT_EQ(plain(lacking.warnings),
        (std::vector<Warning> {{20, "{{sig}} needs a signature glyph; font Hand Fixture has none."}}));
    // When the preflight stops early, the caller's content is left as it was.
    EXPECT_EQ(runTexts(signedContent), (std::vector<std::string> {"{{sig}}", " typed"}));

    const std::string absent = files_.path("absent.csv");
    TextContent merged = handwritten("{{name}}");
    const DocumentPreflight noTable = engine_->preflight(merged, serviceOptions, {absent, 1, false, true});
    EXPECT_EQ(plain(noTable.warnings), (std::vector<Warning> {{11, "CSV file not found: " + absent}}));

    TextContent noPath = handwritten("{{name}}");
    EXPECT_EQ(plain(engine_->preflight(noPath, serviceOptions, {"", 1, false, true}).warnings),
        (std::vector<Warning> {{11, "No usable CSV for a document with merge fields"}}));

    TextContent twoRows = handwritten("{{name}} {{nextrow}}{{name}}");
    const DocumentPreflight shortTable
        = engine_->preflight(twoRows, serviceOptions, {csv("one.csv", "name,id\nann,1\n"), 1, false, true});
    // One data row, started at row 1 and followed by {{nextrow}}, means that row 2 is needed.
    // Unlike mergePreflight(), this call turns the shortfall into a warning.
    EXPECT_EQ(shortTable.lastRowOffset, 1);
    EXPECT_EQ(plain(shortTable.warnings),
        (std::vector<Warning> {{12, "CSV has 1 rows; this document needs row 2"}}));

    // Holds for all four calls above, since they share one simulator.
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(DocumentPreflightTest, ServiceFailureIsReportedUnlessQuiet)
{
    sim.setMode(ScriptalizerSim::Mode::ServerError);
    TextContent content = handwritten("hello");
    const DocumentPreflight loud = engine_->preflight(content, serviceOptions, {});
    EXPECT_FALSE(loud.handwritingOk);
    // A request that fails is counted as well.
    EXPECT_EQ(loud.requests, 1);
    EXPECT_EQ(plain(loud.warnings), (std::vector<Warning> {{102, "Scriptalizer failed (HTTP 500)"}}));
    EXPECT_EQ(runTexts(content), (std::vector<std::string> {"hello", " typed"}));

    RenderOptions quiet = serviceOptions;
    quiet.script_quiet = true;
    const DocumentPreflight silent = engine_->preflight(content, quiet, {});
    // Quiet drops the warning but not the failure, so handwritingOk is the value to check.
    EXPECT_FALSE(silent.handwritingOk);
    EXPECT_TRUE(silent.warnings.empty());
}
