// The checker takes a recorded line from its writer's record only where the
// record says what the text says: it checks what was written either way.
#include "CheckerTestSupport.h"
#include "gcode/checker/GCodeChecker.h"
#include "gcode/checker/LineChunks.h"
#include "gcodecore/gcode/WrittenLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rv::gcode::GCodeBlock;
using rv::gcode::GCodeChecker;
using rvsvgcore::WrittenLines;

// What a check leaves: the written text, the report and every written line
// as handed on, with the block's words.
struct Checked
{
    std::string written;
    rv::gcode::GCodeCheckReport report;
    std::vector<std::string> handedOn;
};

std::string describe(std::string_view line, const GCodeBlock *block)
{
    std::string text(line);
    if (!block)
        return text + " | unread";
    for (const rv::gcode::GCodeWord &word : block->words) {
        text += " | ";
        text += word.letter;
        text += word.text;
        text += '=' + std::to_string(word.value) + (word.valid ? "" : "?");
    }
    return text;
}

// The text in pieces of `linesPerPiece` lines, each with the record of the whole text.
Checked check(const std::string &text, const WrittenLines *record, std::size_t linesPerPiece = 1'000)
{
    GCodeChecker checker(rv::test::profileWithTravel(610, 610, 100), rv::gcode::GCodeCheckerOptions {true});
    Checked result;
    const GCodeChecker::WrittenLineSink sink = [&result](std::string_view line, const GCodeBlock *block) {
        result.handedOn.push_back(describe(line, block));
    };
    for (const std::string_view piece : rv::gcode::splitAfterLineFeeds(text, linesPerPiece)) {
        const auto offset = static_cast<std::size_t>(piece.data() - text.data());
        checker.process(piece, result.written, sink, {record, offset});
    }
    result.report = checker.finish();
    return result;
}

void expectSame(const Checked &expected, const Checked &actual)
{
    EXPECT_EQ(actual.written, expected.written);
    EXPECT_EQ(actual.handedOn, expected.handedOn);
    EXPECT_EQ(actual.report.droppedLines, expected.report.droppedLines);
    EXPECT_EQ(actual.report.boundsViolations, expected.report.boundsViolations);
    EXPECT_EQ(actual.report.emittedMotionLines, expected.report.emittedMotionLines);
    ASSERT_EQ(actual.report.diagnostics.size(), expected.report.diagnostics.size());
    for (std::size_t i = 0; i < expected.report.diagnostics.size(); ++i) {
        EXPECT_EQ(actual.report.diagnostics[i].ruleId, expected.report.diagnostics[i].ruleId);
        EXPECT_EQ(actual.report.diagnostics[i].line, expected.report.diagnostics[i].line);
        EXPECT_EQ(actual.report.diagnostics[i].message, expected.report.diagnostics[i].message);
    }
}

}  // namespace

// Plain lines among awkward ones, repeated moves the filter drops, moves
// beyond the travel and numbers the rules refuse: with its record the text
// is checked, filtered and handed on exactly as without, also in pieces.
TEST(CheckerRecord, RecordedLinesAreCheckedAsTheirText)
{
    const std::string text = "G90\nG1 X10 Y20 F500\nG1 X10 Y20 F800\nG1 X30\nG0 X700 Y5\n(note)\n"
                             "G1 X1.2.3 Y4\nG1 X-5 Y0.00001\nG2 X20 Y3 R5\nG53 G0 X-1\nG1 Z-2 F0\n"
                             "G1 X5 Y5 ; done\nM0\nG4 P0.1\nG91\nG1 X1 Y1\nG90\nG1 X1 Y1\n";
    const WrittenLines record = rvsvgcore::recordPlainLines(text);
    ASSERT_GE(record.lines().size(), 12u);
    const Checked unrecorded = check(text, nullptr);
    EXPECT_GE(unrecorded.report.boundsViolations, 2);
    expectSame(unrecorded, check(text, &record));
    expectSame(unrecorded, check(text, &record, 3));
}

// A writer that wrote other text than it recorded: a lost or extra digit, a
// changed letter, two blanks, a trailing comment, a line moved. The checker
// then reads the line from its text, and finds the move beyond the travel.
TEST(CheckerRecord, ARecordThatDisagreesWithTheTextLeavesTheTextToBeRead)
{
    struct Case
    {
        const char *written;
        const char *recorded;
    };
    for (const Case c : {Case {"G1 X700 Y5\n", "G1 X7 Y5\n"}, Case {"G1 X7 Y5\n", "G1 X700 Y5\n"},
             Case {"G1 X700 Y5\n", "G1 Z700 Y5\n"}, Case {"G1 X700  Y5\n", "G1 X700 Y5\n"},
             Case {"G1 X700 Y5 (x)\n", "G1 X700 Y5\n"}, Case {"G1 X700 Y5\n", "\nG1 X700 Y5\n"},
             Case {"G1 X700 Y5\n", "G1 X700 Y5 F1\n"}}) {
        SCOPED_TRACE(c.written);
        const std::string text = std::string("G1 X1 Y1\n") + c.written;
        const WrittenLines wrong = rvsvgcore::recordPlainLines(std::string("G1 X1 Y1\n") + c.recorded);
        const Checked unrecorded = check(text, nullptr);
        expectSame(unrecorded, check(text, &wrong));
        EXPECT_EQ(check(text, &wrong).report.boundsViolations,
            std::string_view(c.written).find("X700") != std::string_view::npos ? 1 : 0);
    }
}
