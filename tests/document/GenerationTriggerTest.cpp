// The debounced output trigger of the document controller, driven through
// its timer with the real generator, and the summaries its runs leave.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include "GenerationFixture.h"
#include "document/ControllerConcerns.h"
#include "document/FontSelection.h"
#include "document/JobSummaries.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "tools/IRvToolLibrary.h"

using rv::document::ControllerConcerns;
using rv::document::FontSelection;
using rv::document::JobSummaries;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// The real library, which asks the controller to cancel whenever the
// generator looks up a tool: a cancel made from inside a run.
class CancellingToolLibrary : public rv::tools::IRvToolLibrary
{
public:
    // Keeps references only, so the library and the controller must outlive this object.
    CancellingToolLibrary(rv::tools::IRvToolLibrary &library, svgConverter &converter)
        : m_library(library)
        , m_converter(converter)
    { }
    rv::tools::RvToolAssignmentManager *toolAssignmentManager() override
    {
        return m_library.toolAssignmentManager();
    }
    rv::tools::RvTool *getToolByID(const QString &id) override
    {
        // Cancels first and still returns the real tool, so the run ends because of the cancel and
        // not because a tool is missing.
        m_converter.cancelGeneration();
        return m_library.getToolByID(id);
    }
    rv::tools::RvPaletteWrapper *getSelectedPalette() const override
    {
        return m_library.getSelectedPalette();
    }

private:
    rv::tools::IRvToolLibrary &m_library;
    svgConverter &m_converter;
};

// The tests here wait in real time: the trigger starts its run about a second after the last call,
// and the end of a run shows as canExportChanged with canExport() true again.
class GenerationTriggerTest : public GenerationFixture
{
protected:
    // Waits for the end of the pending run, then a little longer so that a
    // second run, had one been armed, would have come too.
    void waitForRunsToEnd()
    {
        // Made after the trigger, whose own canExportChanged would otherwise be taken for the end
        // of the run. For the same reason this helper must be called while the run is still
        // pending.
        QSignalSpy ended(&converter, &svgConverter::canExportChanged);
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter.canExport() && !ended.isEmpty(); }, 10000));
        // Longer than the trigger's delay of one second, so a second armed run would fire within
        // it.
        QTest::qWait(1200);
    }
    // One G-code run through the trigger.
    void generateThroughTrigger()
    {
        converter.convertSvgOnTimer();
        waitForRunsToEnd();
    }
};

TEST_F(GenerationTriggerTest, TriggersWithinASecondMakeOneRunThatTheLastCallDecides)
{
    openTwoColoursAssigned();
    QSignalSpy exported(&converter, &svgConverter::renderedForExport);
    QSignalSpy generated(&converter, &svgConverter::gcodeGenerated);
    QSignalSpy canExport(&converter, &svgConverter::canExportChanged);
    ASSERT_TRUE(converter.canExport());

    converter.convertSvgOnTimer();
    EXPECT_FALSE(converter.canExport()) << "a pending run holds exports back without any blocking error";
    EXPECT_EQ(canExport.size(), 1);
    // Well inside the one-second delay. If the second trigger did not restart the timer, the run
    // would come about 400 ms after it and fail the 900 ms check below.
    QTest::qWait(600);
    ASSERT_TRUE(exported.isEmpty() && generated.isEmpty()) << "no run before the second trigger";

    QElapsedTimer sinceLast;
    // Started before the trigger, so the measured time can't come out shorter than the real delay.
    sinceLast.start();
    converter.convertSvgForExportOnTimer();
    // The signal comes again although canExport() was already false.
    EXPECT_EQ(canExport.size(), 2);
    ASSERT_TRUE(exported.wait(10000));
    // The second call moved the run: it comes a second after it, not after the first.
    EXPECT_GE(sinceLast.elapsed(), 900);
    EXPECT_TRUE(converter.canExport());
    // Leaves time for a leftover run of the first trigger to show up in the counts below.
    QTest::qWait(1200);

    EXPECT_EQ(exported.size(), 1);
    EXPECT_TRUE(generated.isEmpty());
    EXPECT_FALSE(converter.forExportPending());
    EXPECT_FALSE(QFileInfo::exists(converter.outputFile())) << "an export render writes no G-code";
    // Two triggers and the end of the one run.
    EXPECT_EQ(canExport.size(), 3);
}

TEST_F(GenerationTriggerTest, AGCodeRunWritesTheFileOnceAndSummarisesIt)
{
    openTwoColoursAssigned();
    QTemporaryDir outputs;
    const QString output = outputs.filePath("job.gcode");
    // Set before the triggers, so the run writes to this folder and the test knows the path to
    // look at.
    converter.setOutputFile(output);
    QSignalSpy exported(&converter, &svgConverter::renderedForExport);
    QSignalSpy generated(&converter, &svgConverter::gcodeGenerated);
    QSignalSpy cancelled(&converter, &svgConverter::generationCancelled);

    // A cancel made while nothing runs is forgotten; a G-code trigger after an
    // export trigger makes the one run a G-code run.
    converter.cancelGeneration();
    converter.convertSvgForExportOnTimer();
    converter.convertSvgOnTimer();
    EXPECT_FALSE(QFileInfo::exists(output)) << "nothing runs before the timer fires";
    waitForRunsToEnd();

    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_TRUE(exported.isEmpty());
    ASSERT_EQ(generated.size(), 1);
    ASSERT_TRUE(QFileInfo(output).size() > 0);
    EXPECT_TRUE(rv::test::readFileBytes(output).contains("G1"));

    const PageSnapshot &page = *converter.pages().front();
    double drawn = 0.0;
    double seconds = 0.0;
    // The summary has no figures of its own: its distance and time must be the sums over the
    // page's operations, added up here in the same way.
    for (const rv::gcode::OperationRecord &operation : page.operations) {
        drawn += operation.drawnDistance;
        seconds += operation.estimatedTime;
    }
    ASSERT_EQ(converter.batchSummaries().size(), 1);
    const QVariantMap summary = converter.batchSummaries().front().toMap();
    EXPECT_EQ(summary.value("outputFile").toString(), output);
    EXPECT_EQ(summary.value("fileName").toString(), "job.gcode");
    EXPECT_EQ(summary.value("toolCount").toInt(), 2);
    // The red stroke of 10 mm and the blue one of 1234 mm. The tolerance allows for rounding along
    // the way, while the next check compares two sums of the same records and can be strict.
    EXPECT_NEAR(summary.value("drawDistanceMM").toDouble(), 1244.0, 1e-3);
    EXPECT_DOUBLE_EQ(summary.value("drawDistanceMM").toDouble(), drawn);
    EXPECT_GT(summary.value("penUpDistanceMM").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(summary.value("penUpDistanceMM").toDouble(), converter.lastPenUpDistanceMM());
    EXPECT_GT(seconds, 0.0);
    EXPECT_DOUBLE_EQ(summary.value("estimatedSeconds").toDouble(), seconds);
    EXPECT_EQ(summary.value("estimatedTime").toString(), JobSummaries::compactDuration(seconds));
    EXPECT_EQ(summary.value("warnings").toStringList(), converter.getGenerationErrors());
    EXPECT_EQ(summary.value("warningCount").toInt(), converter.getGenerationErrors().size());
    // The drawing comes from no merge row and no text flow, and -1 says so in both fields.
    EXPECT_EQ(summary.value("mergeRowNumber").toInt(), -1);
    EXPECT_EQ(summary.value("flowStartWord").toInt(), -1);
}

TEST_F(GenerationTriggerTest, ACancelledRunKeepsThePreviousResults)
{
    openTwoColoursAssigned();
    // A complete first run, so that there are results, a summary and a file for the cancelled run
    // to leave alone.
    generateThroughTrigger();
    ASSERT_EQ(converter.batchSummaries().size(), 1);
    // Copied by value before the second run; comparing with the live list afterwards shows whether
    // the run touched it.
    const QVariantList summaries = converter.batchSummaries();
    const double drawn = converter.pages().front()->drawDistanceMM;
    const QByteArray program = rv::test::readFileBytes(converter.outputFile());
    ASSERT_FALSE(program.isEmpty());

    CancellingToolLibrary cancelling(library, converter);
    // The generator is given the wrapper only now, after the first run, so just the second run
    // cancels itself.
    ControllerConcerns::generator(converter).toolLibrary = &cancelling;
    // Attached after the first run, so the log holds the second run's signals alone.
    rv::test::SignalLog log(&converter);
    generateThroughTrigger();
    // Put back before the ASSERT below, which could return early and leave the generator with a
    // pointer to the destroyed local wrapper.
    ControllerConcerns::generator(converter).toolLibrary = &library;

    const QStringList names = log.names();
    ASSERT_TRUE(names.contains("generationCancelled")) << names.join(", ").toStdString();
    // The trigger emits canExportChanged too, hence the last one is looked up. It must come
    // directly after generationCancelled, so exports open again once the cancel has been told.
    EXPECT_EQ(names.indexOf("generationCancelled") + 1, names.lastIndexOf("canExportChanged"));
    EXPECT_FALSE(names.contains("gcodeGenerated"));
    EXPECT_EQ(converter.batchSummaries(), summaries);
    // An exact comparison is right here: the value must be untouched, not computed again.
    EXPECT_EQ(converter.pages().front()->drawDistanceMM, drawn);
    EXPECT_EQ(rv::test::readFileBytes(converter.outputFile()), program);
    EXPECT_TRUE(converter.canExport());
}

// A run the generator could not write ends as a refusal: no page results,
// no summary and no gcodeGenerated, so no caller takes it for done.
TEST_F(GenerationTriggerTest, ARunThatWroteNothingIsNoFinishedRun)
{
    openTwoColoursAssigned();
    generateThroughTrigger();
    const QVariantList summaries = converter.batchSummaries();
    ASSERT_EQ(summaries.size(), 1);
    const double drawn = converter.pages().front()->drawDistanceMM;

    // The output's folder can't be made: a regular file stands in its place.
    write("blocker", "a file, not a folder");
    const QString output = folder.filePath("blocker/job.gcode");
    // Redirected only after the first run, whose summary names the earlier output and must survive
    // unchanged.
    converter.setOutputFile(output);
    QSignalSpy blocked(&converter, &svgConverter::generationBlocked);
    QSignalSpy generated(&converter, &svgConverter::gcodeGenerated);
    generateThroughTrigger();

    // One refusal, whose first argument is the reason given to the user; it must not be empty.
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_FALSE(blocked.front().front().toString().isEmpty());
    EXPECT_TRUE(generated.isEmpty());
    EXPECT_EQ(converter.batchSummaries(), summaries);
    EXPECT_EQ(converter.pages().front()->drawDistanceMM, drawn);
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(converter.canExport());
}

TEST_F(GenerationTriggerTest, ARefusedRunLetsExportsGoAgain)
{
    QSignalSpy blocked(&converter, &svgConverter::generationBlocked);
    QSignalSpy canExport(&converter, &svgConverter::canExportChanged);
    converter.convertSvgOnTimer();
    // The trigger itself refuses nothing. The refusal comes when the timer fires, so it has to be
    // waited for.
    ASSERT_TRUE(blocked.wait(10000)) << "nothing is open";
    EXPECT_TRUE(converter.canExport());
    EXPECT_EQ(canExport.size(), 2) << "the trigger and the refusal";
}

TEST_F(GenerationTriggerTest, ABlockingErrorHoldsExportsBackAndSaysSo)
{
    QSignalSpy canExport(&converter, &svgConverter::canExportChanged);
    // No run is pending here, so the font error alone closes exports. Setting and clearing it each
    // send one signal.
    converter.fonts().setUnavailable(FontSelection::UnavailableFont {"Missing Sans", 0});
    EXPECT_EQ(canExport.size(), 1);
    EXPECT_FALSE(converter.canExport());
    converter.fonts().setUnavailable(std::nullopt);
    EXPECT_EQ(canExport.size(), 2);
    EXPECT_TRUE(converter.canExport());
}

TEST_F(GenerationTriggerTest, GeneratingPageZeroStartsANewSetOfSummaries)
{
    openTwoColoursAssigned();
    // The second page is blank and not active; generatePage() switches to it by index.
    GenProbe::addPage(converter);
    const auto generatePage = [&](int index, const QString &name) {
        GenProbe::setActive(converter, index);
        converter.setOutputFile(folder.filePath(name));
        // convertSvg() runs at once, without the timer, so the summary is there when it returns 0.
        ASSERT_EQ(converter.convertSvg(), 0);
    };
    const auto outputs = [&] {
        QStringList names;
        for (const QVariant &summary : converter.batchSummaries())
            names << summary.toMap().value("fileName").toString();
        return names;
    };

    generatePage(0, "page1.gcode");
    generatePage(1, "page2.gcode");
    EXPECT_EQ(outputs(), (QStringList {"page1.gcode", "page2.gcode"}));
    // Page 0 starts a new list, so the summary of page2.gcode goes as well, although that page was
    // not generated again.
    generatePage(0, "again1.gcode");
    EXPECT_EQ(outputs(), (QStringList {"again1.gcode"}));
    GenProbe::setActive(converter, 0);
}

// The summaries are the open document's: opening another one leaves none of
// the first behind, so its batch sheet can't list files it never made.
TEST_F(GenerationTriggerTest, OpeningAnotherDocumentLeavesNoSummaryOfTheFirst)
{
    openTwoColoursAssigned();
    // A path of its own, so the last check can tell whether the first document's output shows up
    // in the second one's sheet.
    converter.setOutputFile(folder.filePath("first.gcode"));
    generateThroughTrigger();
    ASSERT_EQ(converter.batchSummaries().size(), 1);

    ASSERT_TRUE(open("second.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" viewBox=\"0 0 50 50\">"
        "<path d=\"M5 5 H45\" stroke=\"#00ff00\" fill=\"none\"/></svg>"));
    EXPECT_TRUE(converter.batchSummaries().isEmpty());
    // The sheet still has a row when there are no summaries: batchSummaries() lists finished runs,
    // while this call also covers the open page that has not been generated.
    const QVariantList sheetRows = converter.getBatchSummaryData();
    ASSERT_EQ(sheetRows.size(), 1) << "one row, of the open page";
    EXPECT_NE(sheetRows.front().toMap().value("outputFile").toString(), folder.filePath("first.gcode"));
}

}  // namespace
