// What the writers record of their lines is what lexing the lines reads: the
// program's checker and its estimate take a recorded line from the record.
#include <gtest/gtest.h>

#include "GCodeTestSupport.h"
#include "WorkingPathFixtures.h"
#include "gcodecore/gcode/GCodeLexer.h"
#include "gcodecore/gcode/ToolPass.h"
#include "gcodecore/gcode/WrittenLines.h"

#include <memory>
#include <string>
#include <vector>

using namespace rvsvgcore;
using namespace rvsvgcore::test;

namespace {

std::string_view lineAt(std::string_view text, std::size_t start)
{
    return text.substr(start, text.find('\n', start) - start);
}

// Every recorded line holds exactly its recorded words, as the lexer reads them.
void expectRecordReadsAsTheText(std::string_view text, const WrittenLines &record)
{
    for (const WrittenLines::Line &recorded : record.lines()) {
        ASSERT_LT(recorded.start, text.size());
        ASSERT_TRUE(recorded.start == 0 || text[recorded.start - 1] == '\n');
        const std::string_view line = lineAt(text, recorded.start);
        SCOPED_TRACE(std::string(line));
        GCodeLexer lexer(line);
        for (const WrittenWord &word : record.wordsOf(recorded)) {
            const GCodeToken token = lexer.next();
            ASSERT_EQ(token.kind, GCodeToken::Word);
            EXPECT_EQ(token.letter, word.letter);
            EXPECT_EQ(token.text, line.substr(word.at, word.length));
            EXPECT_EQ(token.position + 1, word.at);
            ASSERT_TRUE(token.hasValue);
            EXPECT_EQ(token.value, word.value);
        }
        EXPECT_EQ(lexer.next().kind, GCodeToken::End);
    }
}

// The starts of the lines that begin with one of `prefixes`.
std::vector<std::size_t> startsOf(std::string_view text, const std::vector<std::string> &prefixes)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        for (const std::string &prefix : prefixes) {
            if (text.substr(at).starts_with(prefix))
                starts.push_back(at);
        }
    }
    return starts;
}

std::vector<std::size_t> recordedStarts(const WrittenLines &record)
{
    std::vector<std::size_t> starts;
    for (const WrittenLines::Line &line : record.lines())
        starts.push_back(line.start);
    return starts;
}

std::vector<std::vector<float>> someStrokes()
{
    std::vector<std::vector<float>> strokes;
    for (int i = 0; i < 40; ++i) {
        const float x = 3.0f + static_cast<float>(i % 9) * 7.25f;
        const float y = 2.0f + static_cast<float>(i / 9) * 11.5f;
        strokes.push_back({x, y, x + 2.5f, y + 1.125f, x + 4.75f, y - 0.333f});
    }
    return strokes;
}

}  // namespace

// A pass with travels, feeds, pen moves, refills and parks: its moves and pen
// moves are recorded, the refill blocks are not, and every recorded line
// reads as its text does.
TEST(WrittenLines, ToolPassRecordsItsMovesAsTheyRead)
{
    struct Case
    {
        const char *name;
        int rapidMode;
        bool twoStageLift;
    };
    for (const Case c :
        {Case {"rapid", 0, false}, Case {"no rapid moves", 2, false}, Case {"two-stage lift", 1, true}}) {
        SCOPED_TRACE(c.name);
        ToolPassConfig config = paperConfig(c.rapidMode);
        config.parkPosition = {5.0f, 0.0f, true};
        ToolParams pen = plainPen();
        pen.enableTwoStageLift = c.twoStageLift;
        pen.liftApproachHeight = 1.5f;
        pen.liftTouchdownSpeed = 250.0;
        RefillPlan refills;
        refills.mode = 1;
        refills.refillDistance = 60.0f;
        GCodeState state = stateAt(0, 0);
        const ToolPassResult result = generateToolPass(
            polylineGroup(someStrokes()), SubdivisionParams {}, pen, config, refills, 0.01f, false, state);
        ASSERT_GT(result.refillCount, 1);
        expectRecordReadsAsTheText(result.text, result.lines);
        // Pen moves after a park carry "G53 ", the moves in work coordinates don't.
        EXPECT_EQ(recordedStarts(result.lines),
            startsOf(result.text, {"G0 X", "G1 X", "G1 Z", "G0 Z", "G53 G1 Z", "G53 G0 Z"}));
    }
}

TEST(WrittenLines, ArcsAndFeedsAreRecorded)
{
    const ArcCommand arc({50, 0, false}, {0, 50, false}, 0.0, 0.0, 50.0000123, false);
    const LineCommand line({1, 2, false}, {-3.000004f, 123.456789f, false});
    std::string text;
    WrittenLines record;
    appendCommandMove(text, arc, true, true, "X", "Y", 1234.5, 0, false, &record);
    appendCommandMove(text, arc, false, false, "X", "Y", 0.0, 0, false, &record);
    appendCommandMove(text, line, true, false, "A", "B", 0.0, 2, true, &record);
    EXPECT_EQ(text, "G3 X0 Y50 R50.0000123 F1234.5\nG2 X50 Y0 R50.0000123\nG1 A-3 B123.45679\n");
    expectRecordReadsAsTheText(text, record);
    EXPECT_EQ(recordedStarts(record), startsOf(text, {"G"}));
}

// An axis name of more than one letter, or a number the lexer would read
// otherwise than as a plain decimal, leaves its line to be read from the text.
TEST(WrittenLines, LinesWithoutOneLetterPerWordAreNotRecorded)
{
    const LineCommand line({1, 2, false}, {3, 4, false});
    std::string text;
    WrittenLines record;
    appendCommandMove(text, line, true, true, "XX", "Y", 3000.0, 0, false, &record);
    appendTravelMove(text, {5, 6, false}, true, plainPen(), paperConfig(), {}, &record);
    appendCommandMove(text, line, true, true, "X", "Y", 1e21, 0, false, &record);
    EXPECT_EQ(text, "G1 XX3 Y4 F3000\nG0 X5 Y6\nG1 X3 Y4 F1e+21\n");
    EXPECT_EQ(recordedStarts(record), std::vector<std::size_t> {16});
    expectRecordReadsAsTheText(text, record);

    // Nor is a line with anything after its last word: the record would not be all of it.
    for (const char *rest : {" ", " ; note"}) {
        SCOPED_TRACE(rest);
        std::string written = "G0 X5\n";
        WrittenLines tail;
        tail.beginLine(written);
        written += "G0 X";
        const std::size_t numberStart = written.size();
        written += "6";
        tail.word(written, numberStart, 'X', 6.0);
        written += std::string(rest) + "\n";
        tail.endLine(written);
        EXPECT_TRUE(tail.lines().empty());
    }
}

TEST(WrittenLines, PlainLinesOfATextAreRecordedOthersNot)
{
    const std::string text
        = "G53 G1 Z5 F300\nG1 Z2 ; down\nG1  X2\nG1 X-.5\ng1 X2\nG4 P0.1\nM0\nG1 X1e2\nG0 X3 \nG0 X1";
    const WrittenLines record = recordPlainLines(text);
    EXPECT_EQ(recordedStarts(record), (std::vector<std::size_t> {0, 35, 49, 57}));
    expectRecordReadsAsTheText(text, record);

    // Beyond the places a record holds, a line is read from its text.
    std::string longLine = "G1";
    while (longLine.size() <= 70'000)
        longLine += " X1.5";
    EXPECT_EQ(recordPlainLines(longLine + "\nG0 X1\n").lines().size(), 1u);
    std::string written;
    WrittenLines recorded;
    recorded.beginLine(written);
    written = longLine + " X";
    const std::size_t numberStart = written.size();
    written += "1";
    recorded.word(written, numberStart, 'X', 1.0);
    written += "\n";
    recorded.endLine(written);
    EXPECT_TRUE(recorded.lines().empty());
}
