// The generation entry of the document controller: key groups, the settings
// record, the run with its published results, export runs and failures.
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "GenerationFixture.h"
#include "StandaloneGeneration.h"
#include "document/ControllerConcerns.h"
#include "document/LoadProgressHelper.h"
#include "document/SetupSheet.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"

using rv::document::CollectionModelManager;
using rv::document::ControllerConcerns;
using rv::document::GenerationResults;
using rv::document::PageSnapshot;
using rv::document::SetupSheet;
using rv::document::svgConverter;

namespace {

// Adds to the generation fixture a way to see which tool groups a set of model keys turns into.
class GenerationEntryTest : public GenerationFixture
{
protected:
    // Puts the keys into the model of the given grouping, 0 for colours, 1 for layers and 2 for
    // groups, and returns a copy of the tool groups that the run builds. The number indexes a
    // fixed array, so it must be 0, 1 or 2.
    std::vector<rv::gcode::ToolGroup> groupsForKeys(int group, const QStringList &keys)
    {
        converter.setGroupingInt(group);
        CollectionModelManager *models[] = {converter.camodel(), converter.lamodel(), converter.gamodel()};
        models[group]->replaceIfDifferent(keys);
        // An export run builds the settings record but writes no program. The flag is used up by
        // the run, so it is set again on each call.
        converter.setForExportPending(true);
        EXPECT_EQ(converter.convertSvg(), 0);
        return ControllerConcerns::generator(converter).settings.toolGroups;
    }
};

TEST_F(GenerationEntryTest, TwoToolsWriteTheProgramAndPublishDistancesPerTool)
{
    settings.setUnitsInMM(true);
    openTwoColoursAssigned();
    const QString output = folder.filePath("drawing.gcode");
    // The output path follows from the opened drawing's name. Checking it first keeps a wrong path
    // from looking like a failed run.
    ASSERT_EQ(converter.outputFile(), output);
    // Attached after the drawing is open, so the signals of loading don't mix with those of the
    // run.
    rv::test::SignalLog log(&converter);

    ASSERT_EQ(converter.convertSvg(), 0);

    EXPECT_TRUE(QFileInfo(output).size() > 0);
    EXPECT_TRUE(rv::test::readFileBytes(output).contains("G1"));
    EXPECT_EQ(converter.lastNumPens(), 2);
    EXPECT_EQ(converter.lastToolDists(), "  Tool 1, distance 0.010 m\n  Tool 2, distance 1.234 m\n");
    EXPECT_EQ(converter.lastToolDistsHtml(),
        "<ul>\n   <li>Tool 1: distance 0.010 m</li>\n   <li>Tool 2: distance 1.234 m</li>\n</ul>\n");
    // The total is the sum of the two tools, 0.010 m + 1.234 m = 1.244 m, held here in
    // millimetres. Pen-up travel is counted apart from it.
    EXPECT_NEAR(converter.lastGCodeWriteDistanceMM(), 1244.0, 1e-3);
    EXPECT_GT(converter.lastPenUpDistanceMM(), 0.0);
    EXPECT_EQ(converter.lastGCodeWriteDistance(), "1.244 m");
    EXPECT_FALSE(converter.lastStartTime().isEmpty());

    // The run also copies its results into the page, so they stay with that page besides being the
    // controller's last results.
    const PageSnapshot &page = *converter.pages().front();
    EXPECT_NEAR(page.drawDistanceMM, 1244.0, 1e-3);
    EXPECT_EQ(page.toolCount, 2);
    EXPECT_EQ(page.operations.size(), ControllerConcerns::generator(converter).operations.size());
    EXPECT_EQ(page.warningCount, page.warnings.size());

    const QStringList names = log.names();
    ASSERT_TRUE(names.contains("gcodeGenerated"));
    // The results signal comes directly before the change of export state. As indexOf finds the
    // first occurrence, this also rules out an earlier canExportChanged in the run.
    EXPECT_EQ(names.indexOf("gcodeGenerated") + 1, names.indexOf("canExportChanged"));
    EXPECT_FALSE(names.contains("generationBlocked"));
}

TEST_F(GenerationEntryTest, AnExportRunPreparesTheRecordWithoutRunningTheGenerator)
{
    openTwoColoursAssigned();
    rv::test::SignalLog log(&converter);
    converter.setForExportPending(true);

    EXPECT_EQ(converter.convertSvg(), 0);

    // The run clears the request itself; otherwise the next ordinary generation would be taken for
    // an export and write nothing.
    EXPECT_FALSE(converter.forExportPending());
    EXPECT_FALSE(QFileInfo::exists(converter.outputFile()));
    const QStringList names = log.names();
    EXPECT_TRUE(names.contains("renderedForExport"));
    // An export run ends with the same pair as a generation, with renderedForExport in the place
    // of gcodeGenerated.
    EXPECT_EQ(names.indexOf("renderedForExport") + 1, names.indexOf("canExportChanged"));
    EXPECT_FALSE(names.contains("gcodeGenerated"));
    // The record is complete although no program was made, with one tool group for each of the two
    // colours.
    EXPECT_EQ(ControllerConcerns::generator(converter).settings.toolGroups.size(), 2u);
}

TEST_F(GenerationEntryTest, AFailedRunIsReportedAsBlockedAndPublishesNothing)
{
    openTwoColoursAssigned();
    // The output's folder can't be made: a file stands in its place.
    write("blocker", "a file, not a folder");
    // A path that leads through a regular file fails whatever rights the user has, unlike a folder
    // that is merely write-protected.
    converter.setOutputFile(folder.filePath("blocker/drawing.gcode"));
    QSignalSpy blocked(&converter, &svgConverter::generationBlocked);
    QSignalSpy canExport(&converter, &svgConverter::canExportChanged);
    QSignalSpy generated(&converter, &svgConverter::gcodeGenerated);

    EXPECT_EQ(converter.convertSvg(), 1);

    ASSERT_EQ(blocked.size(), 1);
    EXPECT_FALSE(blocked.front().front().toString().isEmpty());
    // The export state is announced after a failure too, so listeners update in either case.
    EXPECT_EQ(canExport.size(), 1);
    EXPECT_EQ(generated.size(), 0);
    EXPECT_TRUE(converter.lastToolDists().isEmpty());
    // The page keeps its initial zero: results are copied to it after success, not while the run
    // goes on.
    EXPECT_EQ(converter.pages().front()->drawDistanceMM, 0.0);
    EXPECT_FALSE(QFileInfo::exists(converter.outputFile()));
}

TEST_F(GenerationEntryTest, ABatchShowsTheGenerationStage)
{
    openTwoColoursAssigned();
    rv::document::LoadProgressHelper progress;
    // The controller is given the address of a local object and outlives it, so the pointer is
    // taken back at the end of the test.
    converter.setLoadProgressHelper(&progress);
    progress.configureBatch(2);
    progress.setStages(svgConverter::loadStages(true));
    ASSERT_EQ(converter.convertSvg(), 0);
    // Generation is stage 6, counted from 0, in the list that loadStages(true) returns. The run
    // moves to that stage and leaves the list as it is.
    EXPECT_EQ(progress.currentStage(), 6);
    EXPECT_EQ(progress.stageText(), "Generating G-Code...");

    // A bare batch of generations gets a stage list of its own.
    rv::document::LoadProgressHelper bare;
    converter.setLoadProgressHelper(&bare);
    bare.configureBatch(2);
    ASSERT_EQ(converter.convertSvg(), 0);
    // No stages were set on this helper, so the run supplies a list with a single entry, and the
    // current stage is its index 0.
    EXPECT_EQ(bare.stageCount(), 1);
    EXPECT_EQ(bare.currentStage(), 0);
    converter.setLoadProgressHelper(nullptr);
}

TEST_F(GenerationEntryTest, AnUnknownGroupingFailsWithASignalInsteadOfSilence)
{
    openTwoColoursAssigned();
    // Set through the probe, as 5 lies outside the three groupings that have a model (0 to 2).
    GenProbe::setGroup(converter, 5);
    rv::test::MessageCapture messages;
    QSignalSpy blocked(&converter, &svgConverter::generationBlocked);
    QSignalSpy canExport(&converter, &svgConverter::canExportChanged);

    EXPECT_EQ(converter.convertSvg(), 1);

    EXPECT_TRUE(messages.contains("Current color/layer model assignment failed"));
    ASSERT_EQ(blocked.size(), 1);
    // The signal carries a general text, while the cause goes to the log. The caller gets both a
    // return value of 1 and a reason to show.
    EXPECT_EQ(blocked.front().front().toString(), "G-code generation failed.");
    EXPECT_EQ(canExport.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(converter.outputFile()));
}

TEST_F(GenerationEntryTest, RefusalsNameTheirReason)
{
    QSignalSpy blocked(&converter, &svgConverter::generationBlocked);
    EXPECT_EQ(converter.convertSvg(), 1) << "nothing is open";
    ASSERT_EQ(blocked.size(), 1);
    // takeFirst also removes the entry, so the spy is empty again and each later refusal can be
    // checked as a count of one.
    EXPECT_EQ(blocked.takeFirst().front().toString(),
        "The page preview isn't loaded, so there is nothing to generate.");

    // A text page that could not be prepared latches the failure.
    PageSnapshot &page = GenProbe::addPage(converter);
    // The page is marked as text but nothing was laid out for it, which the run treats as a failed
    // preparation and not as an empty drawing.
    page.documentText = svgConverter::TextDocument;
    GenProbe::setActive(converter, 0);
    QSignalSpy blockingChanged(&converter, &svgConverter::blockingErrorChanged);
    EXPECT_EQ(converter.convertSvg(), 1);
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked.takeFirst().front().toString(), "Document preparation failed.");
    // Both flags stay set after the call returns, so the failure outlasts this attempt and becomes
    // a blocking error, announced once.
    EXPECT_TRUE(converter.generationGuard().state().mergeErrorStored);
    EXPECT_TRUE(converter.generationGuard().state().preparationFailed);
    EXPECT_EQ(blockingChanged.size(), 1);

    // A stored merge message is kept and becomes the reason.
    GenProbe::guard(converter).mergeErrorMessage = "merge failed: this page was not merged";
    // The second run meets the latched failure and must not write the general preparation text
    // over the more exact message.
    EXPECT_EQ(converter.convertSvg(), 1);
    EXPECT_EQ(blocked.takeFirst().front().toString(), "merge failed: this page was not merged");

    // Substituted typed text may be generated.
    GenProbe::guard(converter) = {};
    // The state was replaced by an empty one just before, which drops the latched failure and the
    // stored message; otherwise they would still decide the answer.
    GenProbe::guard(converter).lastTextContentSource = 1;
    // The guard is asked directly, so the answer doesn't depend on whether the bare page could be
    // generated.
    EXPECT_TRUE(converter.generationGuard().admit());
}

TEST_F(GenerationEntryTest, KeyGroupsFollowTheModelAndSkipWhatCannotBeDrawn)
{
    openTwoColoursAssigned();
    // The fixture has assigned tools to the drawing's colours. They are removed so that a key has
    // a tool only if this test gives it one.
    manager().clearToolAssignments();
    rv::test::MessageCapture messages;

    // Colours: hexadecimal, two keys on one tool make one group; the overflow row and a key without a tool
    // drop out.
    manager().createToolAssignment("FF0000", toolset()[0]);
    manager().createToolAssignment("0000FF", toolset()[0]);
    // Red and blue share a tool and become one group in key order. Green has no assignment and the
    // last key is no hexadecimal number, so neither leaves a trace in the groups.
    EXPECT_EQ(groupsForKeys(0, {"FF0000", "00FF00", "0000FF", "Other (3 more)"}),
        (std::vector<rv::gcode::ToolGroup> {{{0xFF0000, 0x0000FF}, 1}}));
    // The pen count follows the groups and not the keys, and it is set in an export run as well.
    EXPECT_EQ(converter.lastNumPens(), 1);
    EXPECT_TRUE(messages.contains("Str to int conversion err for \"Other (3 more)\""));

    // Layers: signed decimal, found by the key text.
    converter.setGroupingInt(1);
    manager().createToolAssignment("-2", toolset()[1]);
    manager().createToolAssignment("3", toolset()[0]);
    // Tool numbers are given in the order of the keys, not by place in the toolset: layer -2 is on
    // the second tool but comes first and gets number 1, and layer 3 on the first tool gets 2. The
    // key "x" is no number and drops out.
    EXPECT_EQ(groupsForKeys(1, {"-2", "3", "x"}), (std::vector<rv::gcode::ToolGroup> {{{-2}, 1}, {{3}, 2}}));

    // Groups: unsigned decimal, found through the shape's group number.
    converter.setGroupingInt(2);
    manager().createToolAssignment("7", toolset()[2]);
    manager().createToolAssignment("4", toolset()[2]);
    // The third tool of the set is the sole one in use, so it is number 1. A negative key can't be
    // a group number and is left out.
    EXPECT_EQ(groupsForKeys(2, {"7", "4", "-1"}), (std::vector<rv::gcode::ToolGroup> {{{7, 4}, 1}}));
    // The record carries the same number for the grouping as the controller's setter takes.
    EXPECT_EQ(ControllerConcerns::generator(converter).settings.groupingMode, 2);
}

TEST_F(GenerationEntryTest, TheSettingsRecordTranslatesTheUsersSettings)
{
    // One row of the table: the rotation and precision the user sets, with the degrees and curve
    // tolerance expected in the record.
    struct Case
    {
        int quarterTurns;
        int degrees;
        float precision;
        float tolerance;
    };
    // The degrees are minus 90 times (turns + 2) modulo 4: one turn gives -(3 x 90) = -270, and
    // three turns give 5 modulo 4 = 1, so -90. The tolerance is the precision capped at 0.01, so
    // 0.05 becomes 0.01 while 0.005 stays.
    const Case cases[]
        = {{0, -180, 0.05f, 0.01f}, {1, -270, 0.005f, 0.005f}, {2, 0, 0.01f, 0.01f}, {3, -90, 0.02f, 0.01f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quarterTurns);
        settings.setSvgRotation(c.quarterTurns);
        settings.setPrecision(c.precision);
        converter.updateGenerationSettings();
        const rv::gcode::GenerationSettings &s = ControllerConcerns::generator(converter).settings;
        EXPECT_EQ(s.rotation, c.degrees);
        EXPECT_FLOAT_EQ(s.curveTolerance, c.tolerance);
    }

    settings.setNoRapids(true);
    // With rapids off altogether the separate Z option makes no difference, so both of its values
    // must lead to the same mode.
    for (const bool z : {false, true}) {
        settings.setNoRapidsZ(z);
        converter.updateGenerationSettings();
        EXPECT_EQ(ControllerConcerns::generator(converter).settings.rapidMode, 2);
    }
    settings.setNoRapids(false);
    converter.updateGenerationSettings();
    // The loop left the Z option on, so this is the mode for that option alone.
    EXPECT_EQ(ControllerConcerns::generator(converter).settings.rapidMode, 1);

    settings.setRandomizeClosedStarts(false);
    converter.updateGenerationSettings();
    // A seed of 0 is what the record holds when closed shapes keep their starting points.
    EXPECT_EQ(ControllerConcerns::generator(converter).settings.randomSeed, 0u);

    // Nothing has been generated in this test, so these values come from the settings, the tool
    // library and the machine alone; tool groups are added later, by a run.
    const rv::gcode::GenerationSettings &s = ControllerConcerns::generator(converter).settings;
    EXPECT_EQ(s.machineType, kMachine);
    EXPECT_EQ(s.toolsetName, library.getSelectedGrouping()->name().toStdString());
    EXPECT_EQ(s.firmwareVersion, rv::settings::minimumProvisioningFirmwareVersion().toStdString());
    EXPECT_FALSE(s.mediaSizeText.empty());
    EXPECT_TRUE(s.toolGroups.empty()) << "a fresh record drops the previous groups";

    library.setSelectedGroupingID(QString());
    converter.updateGenerationSettings();
    // Without a selected toolset the record gets a fallback name, not an empty one.
    EXPECT_EQ(ControllerConcerns::generator(converter).settings.toolsetName, "Ungrouped Tools");
}

TEST_F(GenerationEntryTest, CurvesFollowTheMachine)
{
    // The user's wish is on throughout, so a false value in the record can come from the machine
    // alone.
    settings.setUseCurves(true);
    // The egg machine and the bottle machine draw no arcs.
    for (const int machine : {1, 4, 5, 6}) {
        SCOPED_TRACE(machine);
        // The machine is saved and then read anew by each update, so one controller can be taken
        // through several machines.
        rv::settings::savePlotterVersion(machine);
        converter.updateGenerationSettings();
        const rv::gcode::GenerationSettings &s = ControllerConcerns::generator(converter).settings;
        EXPECT_EQ(s.useCurves, machine != 4 && machine != 5);
    }
}

TEST_F(GenerationEntryTest, PaperMarginsAndTravelMatchTheStandaloneGeneration)
{
    // A second way to build the record, with its own settings object. Comparing the two catches a
    // field that one side fills differently.
    rv::test::StandaloneGeneration driver(kMachine);
    for (rv::settings::JSettings *target : {&settings, &driver.settings}) {
        target->setPaperX(300.0f);
        target->setPaperY(210.0f);
        target->setPaperXmax(320.0f);
        target->setPaperYmax(230.0f);
        // Four different margins, so that a swapped pair would show. The paper size also differs
        // from its maximum, so taking one for the other would too.
        target->setXMargin(5.0f);
        target->setXMarginRight(7.0f);
        target->setYMargin(11.0f);
        target->setYMarginBottom(13.0f);
    }
    converter.updateGenerationSettings();
    const rv::gcode::GenerationSettings &mine = ControllerConcerns::generator(converter).settings;
    const rv::gcode::GenerationSettings theirs = driver.makeSettings("x.gcode");
    EXPECT_EQ(mine.paperWidth, theirs.paperWidth);
    EXPECT_EQ(mine.paperHeight, theirs.paperHeight);
    EXPECT_EQ(mine.paperXmax, theirs.paperXmax);
    EXPECT_EQ(mine.paperYmax, theirs.paperYmax);
    EXPECT_EQ(mine.leftMargin, theirs.leftMargin);
    EXPECT_EQ(mine.rightMargin, theirs.rightMargin);
    EXPECT_EQ(mine.topMargin, theirs.topMargin);
    EXPECT_EQ(mine.bottomMargin, theirs.bottomMargin);
    // Given as a number, since two equal mistakes would pass a comparison: 300 - 5 - 7 = 288. The
    // maximum of 320 would give 308.
    EXPECT_EQ(mine.drawableWidth, 288.0f);
    EXPECT_EQ(mine.drawableHeight, theirs.drawableHeight);
}

TEST_F(GenerationEntryTest, ErrorTextsAndOptionsBlock)
{
    rv::gcode::GCodeGenerator generator;
    // The flags are set by hand, because the texts depend on the result fields and need no real
    // run.
    generator.resultFlags
        = rv::gcode::MacroOutOfBounds | rv::gcode::LittleDrawingContent | rv::gcode::TravelLimitExceeded;
    generator.errorText = "X 500.000 beyond 457.200";
    // One text for each flag that is set. The detail in brackets goes with the travel limit and
    // not with the other two.
    EXPECT_EQ(GenerationResults::errorTexts(generator),
        (QList<QByteArray> {"Generated macro traverses out of acceptable bounds\n",
            "Generated output contains very little drawing content (< 10mm)\n",
            "A move exceeds the machine's travel limits (X 500.000 beyond 457.200)\n"}));
    // Without a detail the brackets are left out as well, so no empty pair is shown.
    generator.resultFlags = rv::gcode::TravelLimitExceeded;
    generator.errorText.clear();
    EXPECT_EQ(GenerationResults::errorTexts(generator),
        (QList<QByteArray> {"A move exceeds the machine's travel limits\n"}));
    // What the drawing lost, each kind once in the table's order, with its detail.
    generator.resultFlags = 0;
    // The kinds are noted as references, margins, references, yet the margin text comes first
    // below. The second note on references replaces the detail of the first, so #b is shown and #a
    // is not.
    generator.noteUndrawn(rv::gcode::UndrawnKind::UnresolvedReferences, "#a (missing)");
    generator.noteUndrawn(rv::gcode::UndrawnKind::MarginCut, "12.3");
    generator.noteUndrawn(rv::gcode::UndrawnKind::UnresolvedReferences, "#b (missing)");
    // Noting a loss also sets its result flag, so nothing has to be set by hand here.
    EXPECT_EQ(generator.resultFlags, rv::gcode::DrawingClipped | rv::gcode::ReferencesUnresolved);
    EXPECT_EQ(GenerationResults::errorTexts(generator),
        (QList<QByteArray> {"Parts of the drawing lie in the margins and will not be drawn (12.3 mm)\n",
            "References that can't be resolved draw nothing: #b (missing)\n"}));
    generator.resultFlags = 0;
    // The details are kept apart from the flags, so both are emptied before the next case.
    generator.undrawn.clear();
    // The entries of the two fonts are joined with a semicolon into one detail. For this kind the
    // detail is the whole message, with no sentence before it.
    generator.noteUndrawn(rv::gcode::UndrawnKind::MissingGlyphs,
        rv::gcode::missingGlyphsDetail(
            {"2 characters are not in HersheySans1: \u00E9 \u00DF", "1 character is not in EMSTech: x"}));
    EXPECT_EQ(generator.resultFlags, rv::gcode::GlyphsMissing);
    EXPECT_EQ(GenerationResults::errorTexts(generator),
        (QList<QByteArray> {
            "2 characters are not in HersheySans1: \u00E9 \u00DF; 1 character is not in EMSTech: x\n"}));

    // The arguments appear in the order given: toolchanges, curves, toolset. Each line ends in a
    // break tag and a newline, the last one too.
    EXPECT_EQ(SetupSheet::generationOptionsHtml(true, false, true),
        "<b>G-Code Generation Options:</b><br>\n&nbsp;&nbsp;Minimize toolchanges: true<br>\n"
        "&nbsp;&nbsp;Use curves: false<br>\n&nbsp;&nbsp;Split by toolset: true<br>\n");
}

}  // namespace
