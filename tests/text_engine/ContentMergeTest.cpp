/*
 * Merges CSV rows and signature glyphs into paragraphs of text runs and compares the whole content
 * before and after. Merge::preflight() rewrites the run texts in place when every check passes,
 * and otherwise returns warnings and leaves the content alone, so the tests flatten it with
 * describe() or runTexts() to see any change. The fixture writes a four-row table to a scratch
 * folder, contentOf() builds the paragraphs, and Coverage supplies the glyph check. A tracker
 * remembers the fonts that failed, so each merge that uses one gets a fresh one.
 */
#include "MergeTestSupport.h"
#include "ScratchFolder.h"
#include "TextContentFixture.h"

#include "text_engine/CsvTable.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/Merge.h"
#include "text_engine/TextContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

// What {{sig}} and {{siginit}} turn into when the run's font has the glyph.
const std::string kSig = "\xE2\x88\x9E";  // U+221E
const std::string kInitials = "\xE2\x88\xAB";  // U+222B

// Row 1 is Ann's, the first below the header. Only her note has blanks around it, which makes
// trimming visible.
const char kFourRows[] = "Name,City,Note\n"
                         "Ann,Oslo,  padded  \n"
                         "Bob,Rome,b\n"
                         "Cid,Lima,c\n"
                         "Dee,Kyiv,d\n";

// Every field of the content, so a comparison shows any change at all.
std::string describe(const TextContent &content)
{
    std::ostringstream out;
    // Unset values print as - and -1, so that an unset family differs from an empty one.
    out << "family=" << content.fontFamily.value_or("-") << " size=" << content.fontSize.value_or(-1)
        << " gaps=";
    for (double gap : content.paragraphGaps)
        out << gap << ",";
    for (const TextParagraph &paragraph : content.paragraphs) {
        out << "\n[" << paragraph.alignment.value_or("-") << "]";
        for (const TextRun &run : paragraph.runs) {
            out << " {\"" << run.text << "\" " << run.fontFamily.value_or("-") << " "
                << run.fontSize.value_or(-1) << (run.underline ? " u" : "") << "}";
        }
    }
    return out.str();
}

// One paragraph per list of run texts.
TextContent contentOf(const std::vector<std::vector<std::string>> &paragraphs)
{
    TextContent content;
    for (const auto &texts : paragraphs) {
        TextParagraph paragraph;
        for (const std::string &text : texts)
            paragraph.runs.push_back(run(text));
        content.paragraphs.push_back(std::move(paragraph));
    }
    return content;
}

// The signature check of the engine's facade over the merge fixture fonts.
class Coverage
{
public:
    Coverage()
        : m_registry(std::string(RV_TEST_DATA_DIR) + "/merge/fonts")
    {
        m_registry.scan();
    }

    // The tracker's callback keeps a pointer to this object, so the Coverage must outlive every
    // tracker it hands out.
    SignatureCoverage tracker()
    {
        return SignatureCoverage([this](const SignatureSlot &slot, const std::string &family) {
            return checkSignatureGlyph(m_registry, slot, family, {}, {});
        });
    }

private:
    FontRegistry m_registry;
};

class ContentMergeTest : public ::testing::Test
{
protected:
    ContentMergeTest()
        : table(scratch.write("rows.csv", kFourRows))
    {
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and can't be used in a constructor.
        EXPECT_TRUE(table.isValid()) << table.problem();
    }

    // Must stay ahead of table, which is built from the file written here; members are initialised
    // in the order they are declared.
    ScratchFolder scratch;
    CsvTable table;
    Coverage fonts;
};

}  // namespace

TEST_F(ContentMergeTest, MergesTheRowIntoTheRunsAndKeepsEverythingElse)
{
    TextContent original;
    original.fontFamily = "Sig Fixture";
    original.fontSize = 11.0;
    original.paragraphGaps = {1.5};
    // Column names are matched without regard to case or to blanks inside the braces: {{ city }}
    // finds City. The runs also differ in font, size and underline, so a merge that mixed them up
    // would show.
    original.paragraphs.push_back(
        {{{"Dear {{Name}}, ", "Pen", 12.0, true}, {"from {{ city }}", {}, {}, false}}, "center"});
    // The bar after the field makes the blanks at the end of an untrimmed value visible.
    original.paragraphs.push_back({{{"Note: {{note}}|", {}, 9.0, true}}, {}});

    const struct Case
    {
        bool trim;
        std::string note;
    } cases[] = {{true, "padded"}, {false, "  padded  "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trim);
        // A merge changes its content in place, so each case starts from a fresh copy.
        TextContent content = original;
        SignatureCoverage coverage = fonts.tracker();
        const MergePreflightResult result = Merge::preflight(content, &table, 1, c.trim, &coverage, true);
        EXPECT_EQ(plain(result.warnings), std::vector<Warning> {});
        // Counts how many rows past the start row the fields reach; here they all read the start
        // row itself.
        EXPECT_EQ(result.rowsNeeded, 0);

        TextContent expected = original;
        expected.paragraphs[0].runs[0].text = "Dear Ann, ";
        expected.paragraphs[0].runs[1].text = "from Oslo";
        expected.paragraphs[1].runs[0].text = "Note: " + c.note + "|";
        EXPECT_EQ(describe(content), describe(expected));
    }
}

TEST_F(ContentMergeTest, AFieldSplitOverRunsGoesToTheRunHoldingItsEnd)
{
    // In the first case the field opens in "Hi {{na" and closes in "me}}!": the first run keeps
    // "Hi " and the second becomes "Ann!". Runs that lose all their text stay as empty runs, as
    // the second case shows. In the third each field lies within one run, and the empty run
    // between them changes nothing.
    const struct Case
    {
        std::vector<std::string> runs;
        std::vector<std::string> merged;
    } cases[] = {
        {{"Hi {{na", "me}}!"}, {"Hi ", "Ann!"}},
        {{"{{", "name", "}} x"}, {"", "", "Ann x"}},
        {{"a{{name}}", "", "{{city}}b"}, {"aAnn", "", "Oslob"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.runs.front());
        TextContent content = contentOf({c.runs});
        // Run attributes stay with their runs whatever the texts become.
        for (std::size_t i = 0; i < content.paragraphs[0].runs.size(); ++i) {
            content.paragraphs[0].runs[i].underline = i % 2 == 0;
            content.paragraphs[0].runs[i].fontSize = 10.0 + static_cast<double>(i);
        }
        // Copied after the attributes were set, so that only the texts differ from the input.
        TextContent expected = content;
        for (std::size_t i = 0; i < c.merged.size(); ++i)
            expected.paragraphs[0].runs[i].text = c.merged[i];

        const MergePreflightResult result = Merge::preflight(content, &table, 1, true, nullptr, true);
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_EQ(describe(content), describe(expected));
    }
}

TEST_F(ContentMergeTest, NextRowCarriesIntoTheFollowingParagraphs)
{
    // Starting at row 1, the first paragraph reads Ann and then steps to row 2, the second reads
    // Bob, and the third steps to row 3 before it reads Cid. The {{nextrow}} itself leaves no text
    // behind.
    const struct Case
    {
        int startRow;
        std::vector<std::string> merged;
    } cases[] = {
        {1, {"first Ann", "Bob", "Cid"}},
        {2, {"first Bob", "Cid", "Dee"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.startRow);
        TextContent content
            = contentOf({{"first {{name}}{{nextrow}}"}, {"{{name}}"}, {"{{nextrow}}{{name}}"}});
        const MergePreflightResult result
            = Merge::preflight(content, &table, c.startRow, true, nullptr, true);
        EXPECT_TRUE(result.warnings.empty());
        // Two steps forward, whatever the start row is.
        EXPECT_EQ(result.rowsNeeded, 2);
        EXPECT_EQ(runTexts(content), c.merged);
    }
}

TEST_F(ContentMergeTest, AFailedCheckLeavesTheContentByteForByte)
{
    enum class Csv { Rows, None, Unreadable };
    // rowsNeeded is a distance, not a row number: {{name++2}} from row 3 needs row 5 of a table
    // with 4, and 2 is reported. It is worked out even when the check fails for another reason, as
    // with the 9 beside a missing glyph.
    const struct Case
    {
        const char *what;
        std::vector<std::vector<std::string>> paragraphs;
        Csv csv;
        int startRow;
        std::vector<Warning> warnings;
        int rowsNeeded;
    } cases[] = {
        {"missing column", {{"{{name}} {{zip}}"}}, Csv::Rows, 1, {{10, "CSV missing column for field: zip"}},
            0},
        {"malformed field with a complete CSV", {{"{{name}}"}, {"{{ }}"}}, Csv::Rows, 1,
            {{13, "Malformed merge field: {{ }}"}}, 0},
        {"row beyond the table", {{"{{name++2}}"}}, Csv::Rows, 3,
            {{12, "CSV has 4 rows; this document needs row 5"}}, 2},
        {"fields without a table", {{"{{name}}{{nextrow}}"}, {"{{city}} {{note}}"}}, Csv::None, 1,
            {{11, "No usable CSV for a document with merge fields"}}, 1},
        {"an unreadable table counts as none", {{"{{name}}"}}, Csv::Unreadable, 1,
            {{11, "No usable CSV for a document with merge fields"}}, 0},
        {"a start row before the first gives no values", {{"{{name}}"}}, Csv::Rows, 0,
            {{10, "CSV missing column for field: name"}}, 0},
        {"a missing glyph hides the CSV checks", {{"{{sig}} {{zip}}"}, {"{{name++9}}"}}, Csv::Rows, 1,
            {{20, "{{sig}} needs a signature glyph; font PlainFixture has none."}}, 9},
        {"a missing glyph without a table", {{"{{sig}} {{name}}"}}, Csv::None, 1,
            {{20, "{{sig}} needs a signature glyph; font PlainFixture has none."}}, 0},
    };
    // This file is never written, so the table exists as an object but isn't valid, unlike the
    // null pointer used for Csv::None.
    const CsvTable unreadable(scratch.path("absent.csv"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TextContent content = contentOf(c.paragraphs);
        // This font has no signature glyph, which matters only to the cases that hold {{sig}}.
        content.fontFamily = "PlainFixture";
        // A character XML forbids, which only a passed merge drops.
        content.paragraphs[0].runs.push_back(run("\x01"));
        const std::string before = describe(content);

        const CsvTable *csv = c.csv == Csv::Rows ? &table : c.csv == Csv::Unreadable ? &unreadable : nullptr;
        SignatureCoverage coverage = fonts.tracker();
        const MergePreflightResult result = Merge::preflight(content, csv, c.startRow, true, &coverage, true);
        // The glyph check comes before the CSV checks: with {{sig}} failing, neither the unknown
        // column zip nor the row far past the end is mentioned.
        EXPECT_EQ(plain(result.warnings), c.warnings);
        EXPECT_EQ(result.rowsNeeded, c.rowsNeeded);
        EXPECT_EQ(describe(content), before);
    }
}

TEST_F(ContentMergeTest, ContentWithoutFieldsNeedsNoTable)
{
    // A {{nextrow}} with no column field reads nothing, so it needs no table and no rows and
    // simply disappears. The control character goes too, since this merge passes.
    TextContent content = contentOf({{"\x01keep{{nextrow}}", " me"}, {"{{sig}} {{ siginit }}"}});
    content.fontFamily = "Sig Fixture";
    SignatureCoverage coverage = fonts.tracker();
    const MergePreflightResult result = Merge::preflight(content, nullptr, 1, true, &coverage, true);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.rowsNeeded, 0);
    EXPECT_EQ(runTexts(content), (std::vector<std::string> {"keep", " me", kSig + " " + kInitials}));

    // With glyphs switched off the slot names are columns like any other.
    TextContent columns = contentOf({{"{{sig}}"}});
    // The last argument switches signature glyphs off; {{sig}} then asks for a column and fails
    // for want of a table.
    const MergePreflightResult refused = Merge::preflight(columns, nullptr, 1, true, nullptr, false);
    EXPECT_EQ(plain(refused.warnings),
        (std::vector<Warning> {{11, "No usable CSV for a document with merge fields"}}));
    EXPECT_EQ(runTexts(columns), std::vector<std::string> {"{{sig}}"});
}

TEST_F(ContentMergeTest, ASlotSpanningRunsIsCheckedInEachRunsFont)
{
    TextContent content;
    content.fontFamily = "PlainFixture";
    // The first slot begins in a run with the signature font and ends in one that falls back to
    // the content's PlainFixture, so it fails. {{sigalt}} lies wholly in the signature font and
    // draws no warning, but it isn't replaced either, because one failure holds back the whole
    // merge.
    content.paragraphs.push_back(
        {{run("{{s", "Sig Fixture"), run("ig}} "), run("{{sigalt}}", "Sig Fixture")}, {}});
    const std::string before = describe(content);
    SignatureCoverage coverage = fonts.tracker();
    const MergePreflightResult result = Merge::preflight(content, &table, 1, true, &coverage, true);
    EXPECT_EQ(plain(result.warnings),
        (std::vector<Warning> {{20, "{{sig}} needs a signature glyph; font PlainFixture has none."}}));
    EXPECT_EQ(describe(content), before);

    // The run's own family wins even when it is an empty string. The content's family is used only
    // if the run has none, and with neither the answer is empty.
    const struct Case
    {
        std::optional<std::string> runFamily;
        std::optional<std::string> contentFamily;
        std::string family;
    } cases[] = {{"A", "B", "A"}, {{}, "B", "B"}, {{}, {}, ""}, {"", "B", ""}};
    for (const Case &c : cases) {
        TextContent holder;
        holder.fontFamily = c.contentFamily;
        EXPECT_EQ(runFontFamily(run("x", c.runFamily), holder), c.family);
    }
}

TEST_F(ContentMergeTest, ThePassWithoutCsvPutsOnlyGlyphsInPlace)
{
    // Column fields, {{nextrow}} and the control character all have to survive this pass, which
    // replaces signature slots alone.
    const std::vector<std::vector<std::string>> paragraphs {
        {"{{name}}{{nextrow}} {{sig}}\x01"}, {"{{city}}"}};

    TextContent content = contentOf(paragraphs);
    content.fontFamily = "Sig Fixture";
    SignatureCoverage coverage = fonts.tracker();
    EXPECT_TRUE(Merge::preflightSignatures(content, &coverage, true));
    EXPECT_EQ(
        runTexts(content), (std::vector<std::string> {"{{name}}{{nextrow}} " + kSig + "\x01", "{{city}}"}));

    TextContent failing = contentOf(paragraphs);
    failing.fontFamily = "PlainFixture";
    SignatureCoverage failingCoverage = fonts.tracker();
    // True although no glyph was put in: the return value tells that there were slots, not that
    // they were filled. The failure shows only in the tracker, as one failing font.
    EXPECT_TRUE(Merge::preflightSignatures(failing, &failingCoverage, true));
    EXPECT_EQ(runTexts(failing), (std::vector<std::string> {paragraphs[0][0], paragraphs[1][0]}));
    EXPECT_EQ(failingCoverage.failingFonts().size(), 1u);

    // Without a tracker every glyph goes in; without slots nothing changes.
    TextContent unchecked = contentOf(paragraphs);
    EXPECT_TRUE(Merge::preflightSignatures(unchecked, nullptr, true));
    EXPECT_EQ(runTexts(unchecked)[0], "{{name}}{{nextrow}} " + kSig + "\x01");
    TextContent noSlots = contentOf({{"{{name}}"}, {"{{sig}}"}});
    // With glyphs off {{sig}} doesn't count as a slot, so the pass finds nothing to do and returns
    // false.
    EXPECT_FALSE(Merge::preflightSignatures(noSlots, nullptr, false));
    EXPECT_EQ(runTexts(noSlots), (std::vector<std::string> {"{{name}}", "{{sig}}"}));
}
