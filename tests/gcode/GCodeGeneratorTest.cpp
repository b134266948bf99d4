/*
 * Checks how a generator takes its inputs, prepares a run, refuses to start one, passes text to
 * its output files and works out the box that bounds the artwork. The fixture's tests share a
 * fresh folder and a generator, while the bounds tests build their own generators and need no
 * folder. Steps such as reset(), emitText() and computeArtworkBounds() are called directly on
 * public state set by hand, so they can be checked without a complete run.
 */
#include "gcode/GCodeGenerator.h"

#include "GCodeTestFolder.h"
#include "rvtest/MessageCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace fs = std::filesystem;
using rv::test::folderEntries;
using rv::test::readText;
using testing::ElementsAre;

namespace {

// The image comes back as a raw pointer that owns its shapes and paths, so the shared pointer is
// given nsvgDelete; a plain delete would leave those behind.
std::shared_ptr<rvsvgcore::NSVGimage> parseSvg(const std::string &text)
{
    return std::shared_ptr<rvsvgcore::NSVGimage>(rvsvgcore::nsvgParse(text, "mm", 96), rvsvgcore::nsvgDelete);
}

const char *const kSquareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm"
 viewBox="0 0 100 50"><path d="M10 10 H60 V40 H10 Z" stroke="#ff0000" fill="none"/></svg>)";

// GoogleTest builds a new fixture object for each test, so settings, state and open files do not
// carry over from one test to the next.
class GCodeGeneratorTest : public testing::Test
{
protected:
    fs::path folder = rv::test::freshTestFolder();
    rv::gcode::GCodeGenerator generator;
};

TEST_F(GCodeGeneratorTest, ARunThatCannotStartReturnsOneAndLeavesTheOutputAlone)
{
    const fs::path target = folder / "out.gcode";
    rv::test::writeText(target, "good old program\n");
    generator.settings.outputPath = target.string();

    // No document.
    EXPECT_EQ(generator.run(), rv::gcode::GCodeGenerator::kNotRun);

    // No tool library: the earlier program stays, no temporary is left behind.
    generator.setDocument(parseSvg(kSquareSvg));
    // run() has to use up a pending cancel even when it cannot start, or the request would still
    // be set for the next run. reset() does not do this: it keeps the flag.
    generator.cancelRequested = true;
    EXPECT_EQ(generator.run(), rv::gcode::GCodeGenerator::kNotRun);
    EXPECT_FALSE(generator.cancelRequested);
    EXPECT_EQ(readText(target), "good old program\n");
    EXPECT_THAT(folderEntries(folder), ElementsAre("out.gcode"));

    // An output path that cannot be opened.
    rv::test::writeText(folder / "blocker", "");
    // blocker is a regular file, so no folder can be made beneath it.
    generator.settings.outputPath = (folder / "blocker" / "sub" / "out.gcode").string();
    rv::test::MessageCapture capture;
    EXPECT_EQ(generator.run(), rv::gcode::GCodeGenerator::kNotRun);
    EXPECT_TRUE(capture.contains("rivvel.vantor: Filesystem error: "))
        << capture.lines().join('\n').toStdString();
}

// M2 is given two keys: it stands once in the main file and once in each of the two split files.
// The saved header starts the split files only.
TEST_F(GCodeGeneratorTest, EmittedTextReachesTheMainAndTheSplitFiles)
{
    rv::gcode::GCodeOutputFiles &files = generator.outputFiles;
    ASSERT_TRUE(files.openMain((folder / "out.gcode").string()));
    files.splitMode = true;
    files.splitFolder = (folder / "split").string();
    files.savedHeader = "(Rivvel)\n";
    generator.emitText("G0 X1\n", {"Pens"});
    generator.emitText("G0 X2\n", {"Brushes"});
    generator.emitText("M2\n", {"Pens", "Brushes"});
    generator.emitText("", {"Empty"});
    ASSERT_TRUE(files.commitAll());
    EXPECT_EQ(readText(folder / "out.gcode"), "G0 X1\nG0 X2\nM2\n");
    EXPECT_EQ(readText(folder / "split" / "1-Pens.gcode"), "(Rivvel)\nG0 X1\nM2\n");
    EXPECT_EQ(readText(folder / "split" / "2-Brushes.gcode"), "(Rivvel)\nG0 X2\nM2\n");
}

TEST_F(GCodeGeneratorTest, ResetPreparesARunAndKeepsTheInputs)
{
    auto document = parseSvg(kSquareSvg);
    // shapes holds plain pointers, and the fixture's generator outlives this local, so the
    // generator must neither delete them nor follow them after the body ends.
    rvsvgcore::NSVGshape shape {};
    generator.setDocument(document);
    generator.shapes = {&shape};
    generator.settings.outputPath = "/somewhere/out.gcode";
    generator.cancelRequested = true;
    generator.state.penDown = true;
    generator.state.totalDrawn = 12.5;
    generator.operations.resize(2);
    generator.currentOperation = 1;
    generator.currentOperationKey = "FF0000";
    generator.currentKeys = {"Pens"};
    generator.allKeys = {"Pens", "Brushes"};
    generator.mediaBox = rv::gcode::MediaBox {1, 2, 3, 4};
    generator.resultFlags = 0xFF;
    generator.clippedLength = 3.0;
    generator.errorText = "X 500 beyond travel";
    generator.startTimeText = "Tuesday";
    generator.missingGlyphs = {"1 character is not in HersheySans1: \u00E9"};
    generator.skippedText = {"Text on path is not supported. Text-on-path elements were skipped."};

    generator.reset();
    EXPECT_FALSE(generator.state.penDown);
    EXPECT_EQ(generator.state.totalDrawn, 0.0);
    EXPECT_TRUE(generator.operations.empty());
    EXPECT_EQ(generator.currentOperation, -1);
    EXPECT_TRUE(generator.currentOperationKey.empty());
    EXPECT_TRUE(generator.currentKeys.empty());
    EXPECT_TRUE(generator.allKeys.empty());
    // lowest() is the most negative float; min() would be the smallest positive one. With max() on
    // the other two sides the box excludes nothing until computeArtworkBounds() narrows it.
    EXPECT_EQ(generator.mediaBox.left, std::numeric_limits<float>::lowest());
    EXPECT_EQ(generator.mediaBox.bottom, std::numeric_limits<float>::lowest());
    EXPECT_EQ(generator.mediaBox.right, std::numeric_limits<float>::max());
    EXPECT_EQ(generator.mediaBox.top, std::numeric_limits<float>::max());
    // Every bit is a problem of a run.
    EXPECT_EQ(generator.resultFlags, 0);
    EXPECT_EQ(generator.clippedLength, 0.0);
    EXPECT_TRUE(generator.errorText.empty());

    // What was handed to the generator has to survive, and so does a cancel that may already be
    // pending.
    EXPECT_EQ(generator.document, document);
    EXPECT_THAT(generator.shapes, ElementsAre(&shape));
    EXPECT_EQ(generator.settings.outputPath, "/somewhere/out.gcode");
    EXPECT_TRUE(generator.cancelRequested);
    EXPECT_EQ(generator.startTimeText, "Tuesday");
    EXPECT_EQ(generator.missingGlyphs.size(), 1u);
    EXPECT_EQ(generator.skippedText.size(), 1u);
}

// Identity decides, not content: setting the same pointer again keeps the shapes, while a second
// parse of the same text counts as another document and clears them.
TEST_F(GCodeGeneratorTest, ADifferentDocumentDropsTheShapes)
{
    rvsvgcore::NSVGshape shape {};
    auto first = parseSvg(kSquareSvg);
    generator.setDocument(first);
    generator.shapes = {&shape};
    generator.setDocument(first);
    EXPECT_EQ(generator.shapes.size(), 1u);
    generator.setDocument(parseSvg(kSquareSvg));
    EXPECT_TRUE(generator.shapes.empty());

    // Nothing held before: shapes taken in advance stay.
    rv::gcode::GCodeGenerator fresh;
    fresh.shapes = {&shape};
    fresh.setDocument(first);
    EXPECT_EQ(fresh.shapes.size(), 1u);
}

TEST_F(GCodeGeneratorTest, ConstructionStartsUnbounded)
{
    EXPECT_EQ(generator.settings.machineConfig->machineType, 0);
    EXPECT_EQ(generator.mediaBox, rv::gcode::MediaBox {});
    EXPECT_EQ(generator.mediaBox.left, std::numeric_limits<float>::lowest());
    EXPECT_EQ(generator.currentOperation, -1);
    EXPECT_EQ(generator.subdivisionCount, 18);
    EXPECT_EQ(generator.resultFlags, 0);
    EXPECT_FALSE(generator.cancelRequested);
}

TEST(GCodeGeneratorBounds, MediaBoxFromPlacementAndPrintableArea)
{
    // expected lists left, right, top, bottom, with top the larger Y. The first case puts 100 x 50
    // round (100, 100): X 50..150, Y 75..125. A quarter turn makes it 50 x 100, so X is 75..125
    // and Y 50..150. With the centre at (260, 190) the box would be X 210..310, Y 165..215 and is
    // cut to 280 and 195.
    struct Case
    {
        const char *name;
        int rotation;
        bool useDocumentBounds;
        float centreX, centreY, offsetX, offsetY;
        rv::gcode::MediaBox expected;
    };
    // Paper 300 x 200, margins left 10, right 20, top 5, bottom 15: printable
    // X 10..280, Y 15..195. Document 100 x 50 at scale 1.
    const Case cases[] = {
        {"unrotated", -180, true, 100, 100, 0, 0, {50, 150, 125, 75}},
        {"rotation 0", 0, true, 100, 100, 0, 0, {50, 150, 125, 75}},
        {"quarter turn swaps extents", -90, true, 100, 100, 0, 0, {75, 125, 150, 50}},
        {"three quarter turns swap extents", -270, true, 100, 100, 0, 0, {75, 125, 150, 50}},
        {"offsets move the box", -180, true, 100, 100, 20, -10, {70, 170, 115, 65}},
        {"clamped right and top", -180, true, 260, 190, 0, 0, {210, 280, 195, 165}},
        {"clamped left and bottom", -180, true, 20, 10, 0, 0, {10, 70, 35, 15}},
        {"printable area without document bounds", -90, false, 100, 100, 20, 20, {10, 280, 195, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rv::gcode::GCodeGenerator generator;
        rv::gcode::GenerationSettings &s = generator.settings;
        s.paperWidth = 300;
        s.paperHeight = 200;
        s.leftMargin = 10;
        s.rightMargin = 20;
        s.topMargin = 5;
        s.bottomMargin = 15;
        s.setDocumentSize(100, 50);
        s.setRotation(c.rotation);
        // When this is off, the box is the printable area itself; size, turn, centre and offsets
        // have no part in it.
        s.useDocumentBounds = c.useDocumentBounds;
        s.placementCentre = {c.centreX, c.centreY};
        s.svgXoffset = c.offsetX;
        s.svgYoffset = c.offsetY;
        generator.computeArtworkBounds();
        EXPECT_EQ(generator.mediaBox, c.expected);
    }
}

// Scaling gives 200 x 100 and the quarter turn 100 x 200, so round (500, 500) the box is X
// 450..550, Y 400..600. The paper is large enough that clamping does not change the result.
TEST(GCodeGeneratorBounds, ScaleMultipliesTheExtents)
{
    rv::gcode::GCodeGenerator generator;
    rv::gcode::GenerationSettings &s = generator.settings;
    s.paperWidth = 1000;
    s.paperHeight = 1000;
    s.setDocumentSize(100, 50);
    s.setRotation(-90);
    s.artworkScale = 2;
    s.placementCentre = {500, 500};
    generator.computeArtworkBounds();
    EXPECT_EQ(generator.mediaBox, (rv::gcode::MediaBox {450, 550, 600, 400}));
}

}  // namespace
