#include "DrawingFixtures.h"
#include "GCodeTestFolder.h"
#include "StandaloneGeneration.h"
#include "gcode/MachineProfile.h"
#include "gcode/checker/GCodeChecker.h"
#include "rvtest/FileSizeLimit.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/PenDownMoves.h"
#include "rvtest/RefusingFolder.h"
#include "rvtest/TestFiles.h"
#include "settings/MachineID.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRectF>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include <sys/wait.h>

namespace fs = std::filesystem;
using rv::test::folderEntries;
using rv::test::readText;
using rv::test::StandaloneGeneration;
using testing::ElementsAre;

namespace {

const char *const kTwoColourSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm"
 viewBox="0 0 100 50">
 <path d="M10 10 H60" stroke="#ff0000" fill="none"/>
 <path d="M10 20 H60" stroke="#0000ff" fill="none"/>
 <path d="M10 30 H60" stroke="#ff0000" fill="none"/>
</svg>)";

TEST(GCodeGeneratorRun, ADoneRunReplacesTheEarlierProgramAndLeavesNoTemporary)
{
    const fs::path folder = rv::test::freshTestFolder();
    const fs::path target = folder / "out.gcode";
    rv::test::writeText(target, "good old program\n");
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));

    EXPECT_EQ(driver.generate(target.string()), rv::gcode::GCodeGenerator::kDone);
    EXPECT_NE(readText(target), "good old program\n");
    EXPECT_THAT(folderEntries(folder), ElementsAre("out.gcode"));
    // Three 50 mm strokes on the settings' paper: a drawing without problems.
    EXPECT_EQ(driver.generator.resultFlags, 0);
    EXPECT_NE(driver.generator.mediaBox, rv::gcode::MediaBox {});
}

// A program without one drawing move would only take the place of a good one.
TEST(GCodeGeneratorRun, ARunWithNothingToDrawWritesNothing)
{
    const fs::path folder = rv::test::freshTestFolder();
    const fs::path kept = folder / "mine.gcode";
    rv::test::writeText(kept, "good old program\n");
    const auto keptTime = fs::last_write_time(kept);
    const fs::path fresh = folder / "new.gcode";
    // Nothing at all, and strokes whose colour has no tool (an unknown key).
    for (const char *elements : {"", R"(<path d="M10 10 H60" stroke="#123456"/>)"}) {
        SCOPED_TRACE(elements);
        StandaloneGeneration driver(1);
        ASSERT_TRUE(driver.loadSvgText(rv::test::drawingSvg(elements)));
        const auto noTools = [](rv::gcode::GenerationSettings &s) { s.toolGroups.clear(); };
        EXPECT_EQ(driver.generate(kept.string(), noTools), rv::gcode::GCodeGenerator::kNothingToDraw);
        EXPECT_EQ(driver.generate(fresh.string(), noTools), rv::gcode::GCodeGenerator::kNothingToDraw);
    }
    EXPECT_EQ(readText(kept), "good old program\n");
    EXPECT_EQ(fs::last_write_time(kept), keptTime);
    EXPECT_THAT(folderEntries(folder), ElementsAre("mine.gcode"));
}

// Strokes past the drawable area are cut there, and the run says how much it
// cut, on either extraction route: 20 mm off the left of a 100 mm line, 10 mm
// off its right, and a 10 mm line wholly in the bottom margin.
TEST(GCodeGeneratorRun, TheClipToTheMarginsSaysHowMuchItCut)
{
    const fs::path folder = rv::test::freshTestFolder();
    const std::string drawing = rv::test::drawingSvg(
        R"(<path d="M0 10 H100" stroke="#ff0000" fill="none"/><path d="M30 45 H40" stroke="#ff0000" fill="none"/>)");
    struct Case
    {
        bool hiddenLines;
        bool margins;
        double cut;
    };
    const Case cases[] = {{false, true, 40.0}, {true, true, 40.0}, {false, false, 0.0}, {true, false, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "hidden lines " << c.hiddenLines << ", margins " << c.margins);
        StandaloneGeneration driver(1);
        ASSERT_TRUE(driver.loadSvgText(drawing));
        const fs::path target = folder / "out.gcode";
        ASSERT_EQ(driver.generate(target.string(),
                      [&](rv::gcode::GenerationSettings &s) {
                          rv::test::placeOnPaper(s);
                          s.hiddenLineRemoval = c.hiddenLines;
                          if (!c.margins)
                              return;
                          s.leftMargin = 20.0f;
                          s.rightMargin = 210.0f;
                          s.bottomMargin = 8.0f;
                          s.updateDrawableSize();
                      }),
            rv::gcode::GCodeGenerator::kDone);
        EXPECT_EQ((driver.generator.resultFlags & rv::gcode::DrawingClipped) != 0, c.margins);
        EXPECT_NEAR(driver.generator.clippedLength, c.cut, 0.05);
        const PenDownTrace trace = penDownTrace(QByteArray::fromStdString(readText(target)));
        EXPECT_NEAR(trace.length, 110.0 - c.cut, 0.05);
    }
}

// Letters the text render drew with a missing glyph flag the run, which still writes its program.
TEST(GCodeGeneratorRun, LettersTheFontLacksFlagTheRun)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    driver.missingGlyphs = {"1 character is not in HersheySans1: \u00E9"};
    ASSERT_EQ(driver.generate((folder / "out.gcode").string()), rv::gcode::GCodeGenerator::kDone);
    EXPECT_TRUE(driver.generator.resultFlags & rv::gcode::GlyphsMissing);
    driver.missingGlyphs.clear();
    ASSERT_EQ(driver.generate((folder / "out.gcode").string()), rv::gcode::GCodeGenerator::kDone);
    EXPECT_FALSE(driver.generator.resultFlags & rv::gcode::GlyphsMissing);
}

TEST(GCodeGeneratorRun, TheDriverBuildsTheControllersRecord)
{
    StandaloneGeneration driver(8);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    const rv::gcode::GenerationSettings s = driver.makeSettings("/tmp/x/out.gcode");
    EXPECT_EQ(s.machineType, 8);
    EXPECT_EQ(s.startMacroId, 2);
    EXPECT_EQ(s.rotation, -180);
    EXPECT_EQ(s.curveTolerance, 0.01f);
    EXPECT_FLOAT_EQ(s.documentWidth, 100.0f);
    EXPECT_FLOAT_EQ(s.halfDocumentHeight, 25.0f);
    EXPECT_FLOAT_EQ(s.placementCentre.x, 50.0f);
    EXPECT_FLOAT_EQ(s.placementCentre.y, 25.0f);
    EXPECT_EQ(s.splitFolder, "/tmp/x");
    // Paper and margins are the user's settings, not the machine's empty defaults.
    driver.settings.setPaperX(300.0f);
    driver.settings.setXMarginRight(7.0f);
    const rv::gcode::GenerationSettings onPaper = driver.makeSettings("/tmp/x/out.gcode");
    EXPECT_FLOAT_EQ(onPaper.paperWidth, 300.0f);
    EXPECT_FLOAT_EQ(onPaper.rightMargin, 7.0f);
    EXPECT_FLOAT_EQ(onPaper.paperHeight, driver.settings.paperY());
    // Red is drawn first; each colour's tool is one pen, numbered in order of first use.
    ASSERT_FALSE(s.toolGroups.empty());
    EXPECT_EQ(s.toolGroups.front().penNumber, 1);
    EXPECT_EQ(s.toolGroups.front().keys.front(), 0xFF0000);
    int keyCount = 0;
    for (const rv::gcode::ToolGroup &pen : s.toolGroups)
        keyCount += static_cast<int>(pen.keys.size());
    EXPECT_EQ(keyCount, 2);
}

TEST(GCodeGeneratorRun, OnlyTheEggMachineSetsTheRotaryFlags)
{
    const fs::path folder = rv::test::freshTestFolder();
    for (int type : {1, 4, 5, 11}) {
        SCOPED_TRACE(type);
        StandaloneGeneration driver(type);
        ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
        // Machine 5 has no built-in toolset: its run draws nothing, but sets the flags all the same.
        ASSERT_EQ(driver.generate((folder / "out.gcode").string()),
            type == 5 ? rv::gcode::GCodeGenerator::kNothingToDraw : rv::gcode::GCodeGenerator::kDone);
        EXPECT_EQ(driver.generator.rotaryDegrees, type == 4);
        EXPECT_EQ(driver.generator.rotaryWrap, type == 4);
    }
}

TEST(GCodeGeneratorRun, TheEggMachinesProgramPassesItsOwnChecker)
{
    const fs::path folder = rv::test::freshTestFolder();
    const fs::path target = folder / "out.gcode";
    StandaloneGeneration driver(rv::settings::Machine::Ovoline);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    ASSERT_EQ(driver.generate(target.string()), rv::gcode::GCodeGenerator::kDone);
    const std::string program = readText(target);
    ASSERT_NE(program.find(" A"), std::string::npos);
    ASSERT_NE(program.find(" B"), std::string::npos);

    rv::gcode::GCodeChecker checker(rv::gcode::machineProfileForType(rv::settings::Machine::Ovoline),
        rv::gcode::GCodeCheckerOptions {true});
    checker.process(program);
    for (const rv::gcode::GCodeDiagnostic &diagnostic : checker.finish().diagnostics) {
        SCOPED_TRACE(diagnostic.message);
        EXPECT_NE(diagnostic.ruleId, std::string("axis-not-configured"));
    }
}

TEST(GCodeGeneratorRun, SplitModeAndFolderComeFromTheSettings)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    const std::string output = (folder / "out.gcode").string();

    ASSERT_EQ(driver.generate(output,
                  [&](rv::gcode::GenerationSettings &s) {
                      s.splitByToolset = true;
                      s.splitFolder = (folder / "split").string();
                  }),
        rv::gcode::GCodeGenerator::kDone);
    EXPECT_TRUE(driver.generator.outputFiles.splitMode);
    EXPECT_EQ(driver.generator.outputFiles.splitFolder, (folder / "split").string());

    // Off: the folder keeps its last value.
    ASSERT_EQ(driver.generate(output,
                  [&](rv::gcode::GenerationSettings &s) {
                      s.splitByToolset = false;
                      s.splitFolder = "/elsewhere";
                  }),
        rv::gcode::GCodeGenerator::kDone);
    EXPECT_FALSE(driver.generator.outputFiles.splitMode);
    EXPECT_EQ(driver.generator.outputFiles.splitFolder, (folder / "split").string());
}

TEST(GCodeGeneratorRun, TenMillimetresIsEnoughDrawing)
{
    const fs::path folder = rv::test::freshTestFolder();
    struct Case
    {
        const char *elements;
        bool littleContent;
    };
    const Case cases[] = {
        {R"(<path d="M10 10 h4.9" stroke="#ff0000"/><path d="M10 20 h5" stroke="#0000ff"/>)", true},
        {R"(<path d="M10 10 h5" stroke="#ff0000"/><path d="M10 20 h5" stroke="#0000ff"/>)", false},
        {R"(<path d="M10 10 h10" stroke="#ff0000"/>)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elements);
        StandaloneGeneration driver(1);
        ASSERT_TRUE(driver.loadSvgText(rv::test::drawingSvg(c.elements)));
        ASSERT_EQ(driver.generate((folder / "out.gcode").string(), rv::test::placeOnPaper),
            rv::gcode::GCodeGenerator::kDone);
        EXPECT_EQ((driver.generator.resultFlags & rv::gcode::LittleDrawingContent) != 0, c.littleContent);
    }
}

TEST(GCodeGeneratorRun, AProgramThatCannotReplaceItsTargetIsNotDone)
{
    const fs::path folder = rv::test::freshTestFolder();
    fs::create_directories(folder / "out.gcode");  // a folder in the file's place
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    rv::test::MessageCapture capture;
    EXPECT_EQ(driver.generate((folder / "out.gcode").string()), rv::gcode::GCodeGenerator::kNotRun);
    EXPECT_TRUE(capture.contains("rivvel.vantor: Could not replace "))
        << capture.lines().join('\n').toStdString();
    EXPECT_THAT(driver.generator.errorText, testing::StartsWith("Could not replace "));
    EXPECT_THAT(folderEntries(folder), ElementsAre("out.gcode"));
}

// An output that can't be opened: not run, and the message the interface shows
// names the path and the reason; nothing appears at the path.
TEST(GCodeGeneratorRun, AnOutputThatCannotBeOpenedIsNamedWithItsReason)
{
    const fs::path folder = rv::test::freshTestFolder();
    rv::test::writeText(folder / "blocker", "a file, not a folder");
    rv::test::RefusingFolder readOnly(QString::fromStdString((folder / "read-only").string()));
    const bool mounted = readOnly.isReady() && readOnly.refuse(rv::test::RefusingFolder::Refusal::ReadOnly);
    struct Case
    {
        fs::path path;
        const char *reason;
    };
    const Case cases[] = {
        {folder / "blocker" / "out.gcode", "Not a directory"},
        {folder / "read-only" / "out.gcode", "Read-only file system"},
    };
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.string());
        if (c.path.parent_path().filename() == "read-only" && !mounted) {
            std::printf("read-only case skipped: %s\n", qPrintable(readOnly.skipReason()));
            continue;
        }
        rv::test::MessageCapture capture;
        EXPECT_EQ(driver.generate(c.path.string()), rv::gcode::GCodeGenerator::kNotRun);
        const std::string message = "Could not write " + c.path.string() + ": " + c.reason;
        EXPECT_EQ(driver.generator.errorText, message);
        EXPECT_TRUE(capture.contains(QtWarningMsg, QString::fromStdString(message)))
            << capture.lines().join('\n').toStdString();
        EXPECT_FALSE(fs::exists(c.path));
    }
}

// A full disk ends the run at its first failed write (the header), before any
// operation is drawn, and the earlier program stays whole.
TEST(GCodeGeneratorRun, AFullDiskStopsTheRunAtTheFirstFailedWrite)
{
    const fs::path folder = rv::test::freshTestFolder();
    const fs::path target = folder / "out.gcode";
    rv::test::writeText(target, "good old program\n");
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    int result = 0;
    {
        rv::test::FileSizeLimit limit(100);
        result = driver.generate(target.string());
    }
    EXPECT_EQ(result, rv::gcode::GCodeGenerator::kNotRun);
    EXPECT_EQ(driver.generator.errorText, "Could not write " + target.string() + ": File too large");
    EXPECT_TRUE(driver.generator.operations.empty());
    EXPECT_EQ(readText(target), "good old program\n");
    EXPECT_THAT(folderEntries(folder), ElementsAre("out.gcode"));
}

// Every machine's program is checked against that machine's own travel: a
// small drawing passes on each, the desktop plotters' pen rising to their
// escape height of 14.5 mm included. Machines without a built-in toolset take
// the fixture's.
TEST(GCodeGeneratorRun, EveryMachinesProgramPassesItsOwnChecks)
{
    const fs::path folder = rv::test::freshTestFolder();
    const std::string errors = (folder / "errors.txt").string();
    const std::string toolsets = RV_TEST_DATA("toolsets").toStdString();
    for (int machine = rv::settings::Machine::kFirstMachineId;
         machine <= rv::settings::Machine::kLastMachineId; ++machine) {
        SCOPED_TRACE(machine);
        StandaloneGeneration builtIn(machine);
        const std::string fixture
            = builtIn.library->getSelectedGrouping() ? "" : " --toolsets '" + toolsets + "'";
        const std::string command = std::string("'") + RV_GCODE_GENERATE + "' --machine "
            + std::to_string(machine) + fixture + " '" + RV_TEST_DATA("two-layers.svg").toStdString() + "' '"
            + (folder / "out.gcode").string() + "' >/dev/null 2>'" + errors + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        const std::string told = readText(errors);
        // A machine's own margins may take in the drawing at the page's corner,
        // as they do in the window; nothing else may be wrong with the program.
        if (told.find(" in the margins") != std::string::npos) {
            EXPECT_EQ(told.find("travel"), std::string::npos) << told;
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << told;
    }
}

// A name whose bytes are not UTF-8 reaches the driver as text that can't
// stand for it: the run refuses it by name instead of writing another file.
// A name the encoding carries is written under exactly that name.
TEST(GCodeGeneratorRun, OutputNamesKeepTheirBytesOrAreRefused)
{
    const fs::path folder = rv::test::freshTestFolder();
    const std::string errors = (folder / "errors.txt").string();
    const auto generate = [&](const std::string &output) {
        const std::string command = std::string("'") + RV_GCODE_GENERATE + "' '"
            + RV_TEST_DATA("two-layers.svg").toStdString() + "' '" + output + "' >/dev/null 2>'" + errors
            + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    const std::string utf8 = (folder / "Zeichnung-\xc3\xbc.gcode").string();
    EXPECT_EQ(generate(utf8), 0);
    EXPECT_TRUE(fs::exists(utf8));

    const std::string latin1 = (folder / "Zeichnung-\xfc.gcode").string();
    EXPECT_EQ(generate(latin1), 1);
    const std::string message = readText(errors);
    EXPECT_NE(message.find("Could not write "), std::string::npos) << message;
    EXPECT_NE(message.find("the name can't be represented in the file system's encoding"), std::string::npos)
        << message;
    EXPECT_THAT(folderEntries(folder), ElementsAre("Zeichnung-\xc3\xbc.gcode", "errors.txt"));
}

// Runs killed at random instants leave their temporaries beside the output;
// the next run into that folder sweeps them and changes nothing else there.
TEST(GCodeGeneratorRun, TemporariesOfKilledRunsGoWithTheNextRun)
{
    const fs::path folder = rv::test::freshTestFolder();
    const fs::path drawing = folder.parent_path() / "killed-runs.svg";
    std::string svg
        = R"(<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="300mm" viewBox="0 0 300 300">)";
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(0, 300);
    for (int k = 0; k < 20000; ++k) {
        svg += "<path d=\"M" + std::to_string(coordinate(random)) + " " + std::to_string(coordinate(random))
            + " L" + std::to_string(coordinate(random)) + " " + std::to_string(coordinate(random))
            + "\" stroke=\"#ff0000\" fill=\"none\"/>";
    }
    rv::test::writeText(drawing, svg + "</svg>");
    rv::test::writeText(folder / "notes.txt", "kept");
    const fs::path target = folder / "out.gcode";

    const auto temporaries = [&] {
        std::vector<std::string> names;
        for (const std::string &name : folderEntries(folder)) {
            if (name.rfind("out.gcode.tmp-", 0) == 0)
                names.push_back(name);
        }
        return names;
    };
    const auto hasNewName = [](const std::vector<std::string> &now, const std::vector<std::string> &before) {
        return std::any_of(now.begin(), now.end(), [&](const std::string &name) {
            return std::find(before.begin(), before.end(), name) == before.end();
        });
    };
    std::uniform_int_distribution<int> pause(0, 30);
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE(kill);
        const std::vector<std::string> before = temporaries();
        QProcess child;
        child.start(QStringLiteral(RV_GCODE_GENERATE),
            {QString::fromStdString(drawing.string()), QString::fromStdString(target.string())});
        ASSERT_TRUE(child.waitForStarted());
        // Killed while it writes: once its own temporary stands beside the output.
        QDeadlineTimer deadline(60000);
        while (!hasNewName(temporaries(), before) && child.state() == QProcess::Running
            && !deadline.hasExpired())
            QThread::msleep(2);
        QThread::msleep(static_cast<unsigned long>(pause(random)));
        child.kill();
        child.waitForFinished();
        // Each run swept what the one before left and left its own.
        ASSERT_EQ(temporaries().size(), 1u);
    }

    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    ASSERT_EQ(driver.generate(target.string()), rv::gcode::GCodeGenerator::kDone);
    EXPECT_THAT(folderEntries(folder), ElementsAre("notes.txt", "out.gcode"));
    EXPECT_EQ(readText(folder / "notes.txt"), "kept");
}

TEST(GCodeGeneratorRun, ToolsetFixturesGiveOnePenPerTool)
{
    StandaloneGeneration driver(1, RV_TEST_DATA("toolsets"));
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    const rv::gcode::GenerationSettings s = driver.makeSettings("/tmp/out.gcode");
    EXPECT_EQ(s.toolsetName, "Driver pens");
    // Red shapes go to the red pen, drawn first; blue to the blue pen.
    EXPECT_THAT(s.toolGroups,
        ElementsAre(rv::gcode::ToolGroup {{0xFF0000}, 1}, rv::gcode::ToolGroup {{0x0000FF}, 2}));
}

// Every line of a program, with the first the checker refuses (empty when none).
std::string firstRefusedLine(const std::string &program)
{
    rv::gcode::GCodeChecker checker(rv::gcode::machineProfileForType(1));
    checker.process(program);
    for (const rv::gcode::GCodeDiagnostic &d : checker.finish().diagnostics) {
        if (d.severity == rv::gcode::kGCodeError)
            return std::string(d.ruleId) + ": " + d.message;
    }
    return {};
}

std::size_t longestLine(const std::string &program)
{
    std::size_t longest = 0;
    std::size_t start = 0;
    for (std::size_t end = program.find('\n'); end != std::string::npos; end = program.find('\n', start)) {
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

// A tool name of ten thousand characters, from a toolset file or typed into
// the editor, makes no line the machine would refuse: the file's is cut
// where it is read, and any name is cut where it goes into a comment.
TEST(GCodeGeneratorRun, AnOverlongToolNameMakesNoLineTheCheckerRefuses)
{
    const fs::path folder = rv::test::freshTestFolder();
    const QString fixtures = QString::fromStdString((folder / "toolsets").string());
    QDir().mkpath(fixtures);
    QJsonObject toolset = QJsonDocument::fromJson(
        QByteArray::fromStdString(readText(RV_TEST_DATA("toolsets/driver-pens.json").toStdString())))
                              .object();
    QJsonArray tools = toolset.value("tools").toArray();
    QJsonObject first = tools.at(0).toObject();
    first.insert("name", QString(10'000, u'N'));
    tools.replace(0, first);
    toolset.insert("tools", tools);
    rv::test::writeText(folder / "toolsets" / "long.json", QJsonDocument(toolset).toJson().toStdString());

    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed into the editor" : "read from a toolset file");
        StandaloneGeneration driver(1, fixtures);
        rv::tools::RvToolGrouping *pens = driver.library->groupingModel()->getGroupingAt(0);
        rv::tools::RvTool *named = pens->toolModel()->getTools().at(0);
        EXPECT_EQ(named->name(), QString(200, u'N'));
        if (typed)
            named->setName(QString(10'000, QChar(0x20ac)));
        ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
        const fs::path target = folder / "out.gcode";
        ASSERT_EQ(driver.generate(target.string()), rv::gcode::GCodeGenerator::kDone)
            << driver.generator.errorText;
        const std::string program = readText(target);
        EXPECT_NE(program.find(typed ? "\u20ac\u20ac\u20ac" : "NNNNNNNN"), std::string::npos);
        EXPECT_LT(longestLine(program), 255u);
        EXPECT_EQ(firstRefusedLine(program), "");
    }
}

// A line the checker refuses (here the controller's firmware text, far too
// long for a line) fails the run with the checker's reason, and leaves the
// program that stood at the output path.
TEST(GCodeGeneratorRun, ALineTheCheckerRefusesFailsTheRunWithItsReason)
{
    const fs::path folder = rv::test::freshTestFolder();
    const fs::path target = folder / "out.gcode";
    rv::test::writeText(target, "good old program\n");
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kTwoColourSvg));
    const int result = driver.generate(target.string(),
        [](rv::gcode::GenerationSettings &s) { s.firmwareVersion = "v" + std::string(300, '7'); });
    EXPECT_EQ(result, rv::gcode::GCodeGenerator::kNotRun);
    EXPECT_THAT(driver.generator.errorText,
        testing::MatchesRegex("The generated G-code fails its check at line [0-9]+: line exceeds maximum "
                              "length of 255 characters"));
    EXPECT_EQ(readText(target), "good old program\n");
    EXPECT_THAT(folderEntries(folder), ElementsAre("out.gcode"));
}

// Many strokes in several colours, seeded: several operations, tool changes
// with their acceleration comments, and a program of some thousand lines.
std::string randomStrokesSvg(int strokes, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const char *const colours[] = {"#ff0000", "#0000ff", "#00aa00"};
    std::string body;
    for (int i = 0; i < strokes; ++i) {
        const float x = 5.0f + 90.0f * unit(random), y = 5.0f + 40.0f * unit(random);
        body += "<path d=\"M" + std::to_string(x) + " " + std::to_string(y) + " l"
            + std::to_string(4.0f * unit(random) - 2.0f) + " " + std::to_string(4.0f * unit(random) - 2.0f)
            + " l1 " + std::to_string(unit(random)) + "\" stroke=\"" + colours[i % 3] + "\" fill=\"none\"/>";
    }
    return rv::test::drawingSvg(body);
}

TEST(GCodeGeneratorRun, TheRunEstimatesItsProgramAsReadingItBackWould)
{
    for (const int machine : {1, int(rv::settings::Machine::Ovoline)}) {
        SCOPED_TRACE(machine);
        const fs::path folder = rv::test::freshTestFolder();
        StandaloneGeneration driver(machine);
        ASSERT_TRUE(driver.loadSvgText(randomStrokesSvg(1500, 11)));
        ASSERT_EQ(driver.generate((folder / "out.gcode").string(), rv::test::placeOnPaper),
            rv::gcode::GCodeGenerator::kDone);
        std::vector<rv::gcode::OperationRecord> streamed = driver.generator.operations;
        const double streamedTravel = driver.generator.totalTravelDistance;
        ASSERT_GE(streamed.size(), 3u);

        // The program as it stood before the summary blocks were added.
        const std::string text = readText(folder / "out.gcode");
        const std::size_t summary
            = text.rfind("\n;  ----------------------------\n;       FILE STATISTICS\n");
        ASSERT_NE(summary, std::string::npos);
        rv::test::writeText(folder / "program.gcode", text.substr(0, summary));
        driver.generator.estimateTimes((folder / "program.gcode").string(), machine);
        ASSERT_EQ(driver.generator.operations.size(), streamed.size());
        for (std::size_t k = 0; k < streamed.size(); ++k)
            EXPECT_EQ(driver.generator.operations[k].estimatedTime, streamed[k].estimatedTime) << k;
        EXPECT_EQ(driver.generator.totalTravelDistance, streamedTravel);
    }
}

// Parts of a drawing that show nothing are not drawn: each fixture draws one
// 60 mm red bar beside things that can't be seen (machine 2 flips Y on a
// 200 mm page).
TEST(GCodeGeneratorRun, OnlyWhatTheDrawingShowsIsDrawn)
{
    struct Case
    {
        const char *fixture;
        QRectF box;
    };
    const Case cases[] = {
        // Lines and outlines without a stroke that shows, and no fill that can.
        {"invisible-strokes.svg", QRectF(QPointF(20, 170), QPointF(80, 170))},
        // A use kept in defs; only the use outside draws the bar.
        {"use-in-defs.svg", QRectF(QPointF(20, 130), QPointF(80, 130))},
    };
    const fs::path folder = rv::test::freshTestFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        StandaloneGeneration driver(2);
        ASSERT_TRUE(driver.loadSvgFile(RV_TEST_DATA(c.fixture)));
        const fs::path target = folder / "out.gcode";
        ASSERT_EQ(driver.generate(target.string()), rv::gcode::GCodeGenerator::kDone);
        const PenDownTrace trace = penDownTrace(QByteArray::fromStdString(readText(target)));
        EXPECT_NEAR(trace.length, 60.0, 1e-3);
        EXPECT_NEAR(trace.box.left(), c.box.left(), 1e-3);
        EXPECT_NEAR(trace.box.right(), c.box.right(), 1e-3);
        EXPECT_NEAR(trace.box.top(), c.box.top(), 1e-3);
        EXPECT_NEAR(trace.box.bottom(), c.box.bottom(), 1e-3);
    }
}

// The developer command succeeds only with a program worth running; otherwise
// it says why and exits non-zero, leaving no program when none was made.
TEST(GCodeGeneratorRun, TheCommandFailsRunsThatGiveNoUsableProgram)
{
    const fs::path folder = rv::test::freshTestFolder();
    const fs::path nothing = folder.parent_path() / "nothing-to-draw.svg";
    rv::test::writeText(nothing, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm"/>)");
    // A 40 mm line drawn, and a use of an element the drawing doesn't hold.
    const fs::path unresolved = folder.parent_path() / "unresolved.svg";
    rv::test::writeText(unresolved,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="50mm" viewBox="0 0 50 50">)"
        R"(<path d="M5 5 H45" stroke="#ff0000"/><use href="#nowhere"/></svg>)");
    // A view box that fills its page by slicing off what the program must not draw either.
    const fs::path sliced = folder.parent_path() / "sliced.svg";
    rv::test::writeText(sliced,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 100")"
        R"( preserveAspectRatio="xMidYMid slice"><rect x="10" y="10" width="80" height="80" stroke="#ff0000")"
        R"( fill="none"/></svg>)");
    const fs::path accents = folder.parent_path() / "accents.svg";
    rv::test::writeText(accents,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)"
        "<text x=\"5\" y=\"30\" style=\"font-size:12px\">Zo\u00EB Smith</text></svg>");
    // A line with an arrowhead the program doesn't draw: a flag past the first eight.
    const fs::path marked = folder.parent_path() / "marked.svg";
    rv::test::writeText(marked,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="50mm" viewBox="0 0 50 50">)"
        R"(<defs><marker id="arrow"><path d="M0 0 L4 2 L0 4" stroke="#000000"/></marker></defs>)"
        R"svg(<path d="M5 5 H45" stroke="#ff0000" style="marker-end: url(#arrow)"/></svg>)svg");
    const std::string twoLayers = RV_TEST_DATA("two-layers.svg").toStdString();
    struct Case
    {
        const char *machine;
        std::string drawing;
        int exitCode;
        const char *reason;  // in the error output; empty: none
        bool programWritten;
    };
    const Case cases[] = {
        {"2", twoLayers, 0, "", true},
        // Machine 5 has no built-in toolset.
        {"5", twoLayers, 1, "machine 5 has no built-in toolset", false},
        {"13", twoLayers, 2, "unknown machine 13", false},
        {"none", twoLayers, 2, "unknown machine 0", false},
        {"2", nothing.string(), 1, "Nothing to draw: no color, layer or group of the document has a tool",
            false},
        // The program is written, but what the drawing lost is flagged.
        {"2", unresolved.string(), 1, "References that can't be resolved draw nothing: #nowhere (missing)",
            true},
        {"2", marked.string(), 1,
            "The drawing uses SVG features the plotter doesn't follow: markers are not drawn", true},
        {"2", sliced.string(), 0,
            "Parts of the drawing lie outside its page, where no viewer shows them, and are not drawn (220.0 "
            "mm)",
            true},
        // The text is set in the font given; the letter it lacks is flagged.
        {"2 --font HersheySans1", accents.string(), 1, "1 character is not in HersheySans1: \u00EB", true},
    };
    const std::string errors = (folder.parent_path() / "errors.txt").string();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.drawing);
        const fs::path target = folder / "out.gcode";
        fs::remove(target);
        const std::string command = std::string("'") + RV_GCODE_GENERATE + "' --machine " + c.machine + " '"
            + c.drawing + "' '" + target.string() + "' >/dev/null 2>'" + errors + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string message = readText(errors);
        if (*c.reason == '\0')
            EXPECT_EQ(message, "");
        else
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(fs::exists(target), c.programWritten);
    }
}

}  // namespace
