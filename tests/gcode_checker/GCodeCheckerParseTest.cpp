/*
 * Checks the steps that turn a line of text into meaning: splitting it into words, comments and
 * stray characters, finding the code of a word, classifying the line for the filter, and carrying
 * modes, feed and position from line to line. A parsed block holds views into the text it was read
 * from, so that text has to outlive the block wherever a word's text is read. Classification works
 * on the text itself and differs from block parsing in places, for example after a comment.
 */
#include "base/NumberText.h"
#include "gcode/checker/GCodeChecker.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace rv {
namespace {

// The line number 7 is passed to be found again in `block.line`. The words point into `text`,
// which the caller must keep alive while reading them.
gcode::GCodeBlock parse(std::string_view text)
{
    gcode::GCodeBlock block;
    gcode::GCodeChecker::parseBlock(text, 7, block);
    return block;
}

TEST(BlockParse, WordsCommentsAndStrayCharacters)
{
    // Lower case is raised, a blank may stand between letter and number, and an F without a number
    // stays as an invalid word with empty text. The semicolon takes the rest of the line, so `(x)`
    // is no third comment.
    const std::string text = "g1 X 10 (lift) Y-2.5 # F ;rest (x)";
    const gcode::GCodeBlock block = parse(text);
    EXPECT_EQ(block.line, 7);
    EXPECT_EQ(block.length, text.size());
    ASSERT_EQ(block.words.size(), 4u);
    EXPECT_EQ(block.words[0].letter, 'G');
    EXPECT_EQ(block.words[0].text, "1");
    EXPECT_TRUE(block.words[0].valid);
    EXPECT_EQ(block.words[1].letter, 'X');
    EXPECT_EQ(block.words[1].text, "10");
    EXPECT_DOUBLE_EQ(block.words[1].value, 10.0);
    EXPECT_DOUBLE_EQ(block.words[2].value, -2.5);
    EXPECT_EQ(block.words[3].letter, 'F');
    EXPECT_EQ(block.words[3].text, "");
    EXPECT_FALSE(block.words[3].valid);
    ASSERT_EQ(block.comments.size(), 2u);
    EXPECT_EQ(block.comments[0].kind, gcode::kParenthesisedComment);
    EXPECT_EQ(block.comments[0].text, "lift");
    EXPECT_EQ(block.comments[1].kind, gcode::kSemicolonComment);
    EXPECT_EQ(block.comments[1].text, "rest (x)");
    ASSERT_EQ(block.strayChars.size(), 1u);
    EXPECT_EQ(block.strayChars[0].ch, '#');
    // Columns count from 1: the `#` stands at index 21.
    EXPECT_EQ(block.strayChars[0].column, 22);
    // Views, not copies.
    EXPECT_EQ(block.words[1].text.data(), text.data() + 5);
}

TEST(BlockParse, NumbersValidOnlyWhenFullyConsumed)
{
    struct Case
    {
        const char *text;
        bool valid;
        double value;
    };
    // A number run is kept as one word even when it is malformed; such a word is marked invalid
    // and its value is 0. A point needs a digit on at least one side.
    const Case cases[] = {{"X1.2.3", false, 0.0}, {"X+-1", false, 0.0}, {"X-.5", true, -0.5},
        {"X5.", true, 5.0}, {"X.", false, 0.0}, {"X+7", true, 7.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const gcode::GCodeBlock block = parse(c.text);
        ASSERT_EQ(block.words.size(), 1u);
        EXPECT_EQ(block.words[0].valid, c.valid);
        EXPECT_DOUBLE_EQ(block.words[0].value, c.value);
    }
}

// The short decimals a program is made of are read without the general
// parser, to the same bits: signs, leading and trailing zeros, a bare point
// at either end, and up to 15 digits (more go the general way).
TEST(BlockParse, DecimalsReadToTheGeneralParsersBits)
{
    std::mt19937 random(161);
    std::vector<std::string> texts = {"0", "-0", "+0.0", "-0.000", "5.", ".5", "-.5", "007.2500",
        "123456789012345", "1234567890.12345", "0.000000000000001", "9999999999999999", "1.0000000000000001",
        "-12.34568", "615.5", "0.1", "0.3", "2.675"};
    for (int k = 0; k < 3000; ++k) {
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = random() % 3 == 0 ? "-" : "";
        // Ranges from -1 to `digits`, and both ends mean no point, since `d` reaches neither. With
        // three digits, 0 gives `.123` and 2 gives `12.3`; a point after the last digit comes from
        // the fixed `5.` above.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        // The joined string is gone after this statement, so the checks below read just the flag
        // and the value, not the word's text.
        const gcode::GCodeBlock block = parse("X" + text);
        ASSERT_EQ(block.words.size(), 1u);
        const base::NumberPrefix expected = base::parseNumberPrefix(text);
        ASSERT_EQ(expected.consumed, text.size());
        EXPECT_TRUE(block.words[0].valid);
        // Comparing bits tells -0 from 0, which `==` would call equal; `-0` and `-0.000` are in
        // the list for that.
        EXPECT_EQ(
            std::bit_cast<std::uint64_t>(block.words[0].value), std::bit_cast<std::uint64_t>(expected.value));
    }
}

TEST(BlockParse, UnclosedCommentRunsToTheEnd)
{
    const gcode::GCodeBlock block = parse("G1 (open X5");
    ASSERT_EQ(block.words.size(), 1u);
    ASSERT_EQ(block.comments.size(), 1u);
    EXPECT_EQ(block.comments[0].text, "open X5");
}

TEST(CodeIdTable, ValueTimesTenRounded)
{
    struct Case
    {
        const char *text;
        gcode::CodeId code;
    };
    // The value picks the code, not its spelling, so G1, G01 and G1.0 are one. The letter counts
    // too: X1 has the number of G1 but no code.
    const Case cases[] = {{"G1", gcode::CodeId::G1}, {"G01", gcode::CodeId::G1}, {"G1.0", gcode::CodeId::G1},
        {"G38.2", gcode::CodeId::G38_2}, {"G43.1", gcode::CodeId::G43_1}, {"M30", gcode::CodeId::M30},
        {"G1.5", gcode::CodeId::Unknown}, {"G-1", gcode::CodeId::Unknown}, {"G", gcode::CodeId::Unknown},
        {"G999", gcode::CodeId::Unknown}, {"X1", gcode::CodeId::Unknown}, {"M06", gcode::CodeId::M6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const gcode::GCodeBlock block = parse(c.text);
        ASSERT_EQ(block.words.size(), 1u);
        EXPECT_EQ(gcode::codeOf(block.words[0]), c.code);
    }
}

TEST(CodeIdTable, GroupsCategoriesAndConsumedLetters)
{
    // The axis consumer is kept apart from the consumed letters: G43 takes axis letters without
    // being a consumer, while G49 is one, and the rule tests expect `G1 G49` to conflict even
    // without an axis word.
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G10).modalGroup, 1);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G10).consumer, gcode::AxisConsumer::CoordinateCommand);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G10).consumedLetters, "LPXYZABCR");
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G53).consumer, gcode::AxisConsumer::None);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G80).modalGroup, 2);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G80).consumer, gcode::AxisConsumer::None);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G2).consumedLetters, "XYZIJKRPF");
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G43).consumer, gcode::AxisConsumer::None);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G43).consumedLetters, "XYZABC");
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G49).consumer, gcode::AxisConsumer::ToolLengthCommand);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::G94).consumedLetters, "F");
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::M6).modalGroup, 12);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::M9).modalGroup, 14);
    EXPECT_EQ(gcode::codeInfo(gcode::CodeId::Unknown).modalGroup, 0);
}

TEST(LineClassifier, KindsByFirstWord)
{
    struct Case
    {
        const char *line;
        gcode::GCodeLineKind kind;
        int gNumber;
        bool resetsFilter;
    };
    // A leading axis word or `$` line resets the filter, because it may move the machine without a
    // motion code. Up to four digits are read as a G number: G0003 gives 3, while G00001 gives -1
    // and a reset. The number is cut at the point, so G38.2 gives 38. L2 makes G10 a work offset
    // line; L20 does not.
    const Case cases[] = {
        {"", gcode::GCodeLineKind::Other, -1, false},
        {"  ; note X1", gcode::GCodeLineKind::Other, -1, false},
        {"(X1)", gcode::GCodeLineKind::Other, -1, false},
        {"%", gcode::GCodeLineKind::Other, -1, false},
        {"X5", gcode::GCodeLineKind::Other, -1, true},
        {"$H", gcode::GCodeLineKind::Other, -1, true},
        {"G1 X5", gcode::GCodeLineKind::Motion, 1, false},
        {"\tg0 x5", gcode::GCodeLineKind::Motion, 0, false},
        {"G0003 X5", gcode::GCodeLineKind::Motion, 3, false},
        {"G00001 X5", gcode::GCodeLineKind::Other, -1, true},
        {"G X5", gcode::GCodeLineKind::Other, -1, true},
        {"G53 G0 X1", gcode::GCodeLineKind::MachineMotion, 53, false},
        {"G54", gcode::GCodeLineKind::SelectWorkOffset, 54, false},
        {"G59", gcode::GCodeLineKind::SelectWorkOffset, 59, false},
        {"G90", gcode::GCodeLineKind::AbsoluteMode, 90, false},
        {"G91", gcode::GCodeLineKind::RelativeMode, 91, false},
        {"G28", gcode::GCodeLineKind::Other, 28, true},
        {"G38.2 Z-1", gcode::GCodeLineKind::Other, 38, true},
        {"G92 X0", gcode::GCodeLineKind::Other, 92, true},
        {"G10 L2 P1 X1", gcode::GCodeLineKind::SetWorkOffset, 10, true},
        {"G10 L20 P1", gcode::GCodeLineKind::Other, 10, false},
        {"G10 L2.0 P1", gcode::GCodeLineKind::Other, 10, false},
        {"M3 S1000", gcode::GCodeLineKind::Other, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const gcode::GCodeLineClass cls = gcode::GCodeChecker::classifyLine(c.line);
        EXPECT_EQ(cls.kind, c.kind);
        EXPECT_EQ(cls.gNumber, c.gNumber);
        EXPECT_EQ(cls.resetsFilter, c.resetsFilter);
    }
}

TEST(LineClassifier, MotionWordScan)
{
    // The later X wins, whatever its case. Z1 stands after the closed comment and is still not
    // read, unlike in `parseBlock`, which goes on behind a comment.
    const gcode::GCodeLineClass cls = gcode::GCodeChecker::classifyLine("G2 X1 x-2.5 Y.5 I3 F1200 (Z9) Z1");
    ASSERT_TRUE(cls.axes[0]);
    EXPECT_EQ(cls.axes[0]->text, "-2.5");
    EXPECT_FLOAT_EQ(cls.axes[0]->value, -2.5f);
    ASSERT_TRUE(cls.axes[1]);
    EXPECT_FLOAT_EQ(cls.axes[1]->value, 0.5f);
    EXPECT_FALSE(cls.axes[2]);  // the comment ends the scan
    ASSERT_TRUE(cls.feedText);
    EXPECT_EQ(*cls.feedText, "1200");
    EXPECT_TRUE(cls.hasArcOffset);
}

TEST(LineClassifier, HugeNumbersBecomeInfinity)
{
    // X is -1e60, beyond the range of a float, and becomes minus infinity with its sign kept. Y is
    // 1e-61, too small for a float, and may end as zero but not below it.
    const std::string huge = "G1 X-1" + std::string(60, '0') + " Y0." + std::string(60, '0') + "1";
    const gcode::GCodeLineClass cls = gcode::GCodeChecker::classifyLine(huge);
    ASSERT_TRUE(cls.axes[0] && cls.axes[1]);
    EXPECT_TRUE(std::isinf(cls.axes[0]->value));
    EXPECT_LT(cls.axes[0]->value, 0.0f);
    EXPECT_FALSE(std::isinf(cls.axes[1]->value));
    EXPECT_GE(cls.axes[1]->value, 0.0f);
}

TEST(LineClassifier, WorkOffsetWords)
{
    // The fraction of P is cut off, not rounded: 2.9 selects offset 2.
    const gcode::GCodeLineClass cls = gcode::GCodeChecker::classifyLine("G10 L2 P2.9 X100 Z-5");
    EXPECT_EQ(cls.kind, gcode::GCodeLineKind::SetWorkOffset);
    EXPECT_EQ(cls.workOffsetNumber, 2);
    ASSERT_TRUE(cls.workOffsetAxes[0]);
    EXPECT_FLOAT_EQ(*cls.workOffsetAxes[0], 100.0f);
    EXPECT_FALSE(cls.workOffsetAxes[1]);
    EXPECT_FLOAT_EQ(*cls.workOffsetAxes[2], -5.0f);
}

// Applies the lines in order to a fresh state, so the fields ending in `Before` describe the state
// ahead of the last line. The block is reused, and each parse must replace the words of the line
// before.
gcode::GCodeModalState applyLines(std::initializer_list<std::string_view> lines)
{
    gcode::GCodeModalState modal;
    gcode::GCodeBlock block;
    for (const std::string_view line : lines) {
        gcode::GCodeChecker::parseBlock(line, 1, block);
        gcode::GCodeChecker::applyBlock(block, modal);
    }
    return modal;
}

TEST(ModalUpdate, FeedPositionsAndModes)
{
    // F0 does not overwrite the feed, which stays at 1000.
    gcode::GCodeModalState modal = applyLines({"G1 X10 Y5 F1000", "F0"});
    EXPECT_DOUBLE_EQ(modal.feed, 1000.0);
    EXPECT_TRUE(modal.feedKnown);
    EXPECT_TRUE(modal.motionSeen);

    // G91 already governs the move in its own block, 10 + 5 = 15. Y has no known start, so adding
    // 3 to it gives no position.
    modal = applyLines({"G0 X10", "G91 G1 X5 Y3"});
    EXPECT_DOUBLE_EQ(modal.position[0].value, 15.0);
    EXPECT_FALSE(modal.position[1].known);  // unknown stays unknown
    EXPECT_DOUBLE_EQ(modal.positionBefore[0].value, 10.0);
    EXPECT_FALSE(modal.absolute);
    EXPECT_TRUE(modal.absoluteBefore);

    modal = applyLines({"G0 X10", "X20"});  // no motion code: no move
    EXPECT_DOUBLE_EQ(modal.position[0].value, 10.0);

    modal = applyLines({"G18 G20", "M3 S0"});
    EXPECT_EQ(modal.plane, gcode::kPlaneZX);
    EXPECT_TRUE(modal.inch);
    EXPECT_EQ(modal.spindle, gcode::kSpindleOff);

    // The flag belongs to the last line: G54 sets it, while the M4 line before it did not.
    modal = applyLines({"M4", "G54"});
    EXPECT_EQ(modal.spindle, gcode::kSpindleCounterClockwise);
    EXPECT_TRUE(modal.nonMotionCommand);
    EXPECT_FALSE(modal.nonMotionCommandBefore);
}

TEST(ModalUpdate, FeedUndefinedAfterLeavingInverseTime)
{
    gcode::GCodeModalState modal = applyLines({"G93", "G1 X1 F2", "G94"});
    EXPECT_TRUE(modal.feedUndefined);
    modal = applyLines({"G93", "G94 F100"});
    EXPECT_FALSE(modal.feedUndefined);
    // An F word without a number is enough to clear the flag.
    modal = applyLines({"G93", "G94", "G1 X1 F"});
    EXPECT_FALSE(modal.feedUndefined);
}

}  // namespace
}  // namespace rv
