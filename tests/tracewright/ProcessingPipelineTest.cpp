/*
 * Runs the pipeline with small scripted stages and checks its bookkeeping: order, early end on
 * failure or cancel, skipping, timings, log lines and the text summary. The stages write into the
 * render context that the pipeline holds, and the tests read it back through get_context() or the
 * summary. A plain run() keeps what earlier runs produced, while reset_and_run() empties the
 * products first but keeps the inputs and the caller's hooks. Tests that read the console create
 * their ConsoleCapture before the pipeline, so lines logged while stages are added are caught too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "rvtest/CommaLocale.h"
#include "tracewright/pipeline/ProcessingPipeline.h"

#include <atomic>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <utility>

using namespace tracewright;
using testing::ElementsAre;

namespace {

// A stage whose behaviour a test writes; counts its runs and skip tests.
class ScriptedStage : public IProcessingStage
{
public:
    using Action = std::function<bool(RenderContext &)>;

    // Without an action, process() succeeds and leaves the context alone.
    ScriptedStage(std::string name, Action action = {})
        : name_(std::move(name))
        , action_(std::move(action))
    { }

    bool process(RenderContext &context) const override
    {
        // Counted before the action, so a run that fails or throws counts as well. The counters
        // are mutable because the interface methods are const.
        ++runs;
        return action_ ? action_(context) : true;
    }
    std::string get_name() const override { return name_; }
    std::string get_description() const override { return "test stage " + name_; }
    bool can_skip(const RenderContext &) const override
    {
        // Counting the question itself shows whether the pipeline asked at all, which the answer
        // alone would not.
        ++skipTests;
        return skippable;
    }

    // Public, so a test can change the answer through the pointer it keeps.
    bool skippable = false;
    mutable int runs = 0;
    mutable int skipTests = 0;

private:
    std::string name_;
    Action action_;
};

// Shared ownership lets a test hand the stage to the pipeline and still read its counters after
// the run.
std::shared_ptr<ScriptedStage> stage(std::string name, ScriptedStage::Action action = {})
{
    return std::make_shared<ScriptedStage>(std::move(name), std::move(action));
}

// A stage that times itself, so the summary's figures are known.
std::shared_ptr<ScriptedStage> timedStage(const std::string &name, double milliseconds, bool result = true)
{
    // Captured by value, because the action outlives this call. The time is recorded under the
    // stage's own name and before the result is returned, so a failing stage has a figure too.
    return stage(name, [name, milliseconds, result](RenderContext &context) {
        context.record_stage_timing(name, milliseconds);
        return result;
    });
}

// The page size is the default of an empty document. The timings block is missing altogether when
// no stage has recorded a time.
const char kEmptySummary[] = "=== Processing Summary ===\n"
                             "Input: 0x0 (0 colors in palette)\n"
                             "Document: 210.00x297.00 mm\n"
                             "Generated Paths: 0\n"
                             "\n"
                             "Status: SUCCESS\n";

// Draws one path and appends to the SVG, so repeated runs show what they keep.
std::shared_ptr<ScriptedStage> drawingStage()
{
    // Each step adds to what is already there, so anything left over from an earlier run shows up:
    // a second path, a doubled SVG, a wider image, or "paths=2" in the metadata.
    return stage("Draw", [](RenderContext &context) {
        context.generated_paths.emplace_back();
        context.final_svg += "<svg/>";
        context.working_image.width += 1;
        context.record_stage_metadata("Draw", "paths=" + std::to_string(context.generated_paths.size()));
        return true;
    });
}

}  // namespace

TEST(ProcessingPipeline, RunsWithoutStages)
{
    ProcessingPipeline pipeline;
    EXPECT_TRUE(pipeline.run());
    EXPECT_TRUE(pipeline.get_context().success);
    EXPECT_EQ(pipeline.get_final_svg(), "");
    EXPECT_EQ(pipeline.get_processing_summary(), kEmptySummary);
}

TEST(ProcessingPipeline, FailingStageEndsTheRun)
{
    ProcessingPipeline pipeline;
    // Records a note besides its time; the summary prints it indented below the timing line of the
    // same stage.
    auto a = stage("A", [](RenderContext &context) {
        context.record_stage_timing("A", 1.5);
        context.record_stage_metadata("A", "a did its part");
        return true;
    });
    auto b = timedStage("B", 2.25, false);
    auto c = stage("C");
    pipeline.add_stages({a, b, c});

    std::vector<std::pair<std::size_t, std::size_t>> calls;
    // Progress is reported after a stage has succeeded. Only A gets that far, so the single call
    // is (1, 3) and the failing B adds none.
    EXPECT_FALSE(pipeline.run([&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); }));
    EXPECT_EQ(c->runs, 0);
    EXPECT_THAT(calls, ElementsAre(std::pair<std::size_t, std::size_t>(1, 3)));
    EXPECT_FALSE(pipeline.get_context().success);
    EXPECT_EQ(pipeline.get_context().error_message, "Stage 'B' failed");
    // The failed stage is listed with its time and counts towards the total: 1.50 + 2.25 = 3.75. C
    // never ran and does not appear.
    EXPECT_EQ(pipeline.get_processing_summary(),
        "=== Processing Summary ===\n"
        "Input: 0x0 (0 colors in palette)\n"
        "Document: 210.00x297.00 mm\n"
        "Generated Paths: 0\n"
        "\n"
        "--- Stage Timings ---\n"
        "  A: 1.50 ms\n"
        "    a did its part\n"
        "  B: 2.25 ms\n"
        "  TOTAL: 3.75 ms\n"
        "\n"
        "Status: FAILED (Stage 'B' failed)\n");
}

// Most stages never look at the flag, so the loop stops a cancelled run
// before its next stage.
TEST(ProcessingPipeline, ACancelStopsTheRunBeforeTheNextStage)
{
    // Declared before the pipeline and so destroyed after it, since the context keeps only the
    // address of the flag.
    std::atomic<bool> cancel {false};
    ProcessingPipeline pipeline;
    // A raises the flag in the middle of the run and still returns true, so the run can fail only
    // through the check ahead of B.
    auto a = stage("A", [&cancel](RenderContext &) {
        cancel = true;
        return true;
    });
    auto b = stage("B");
    pipeline.add_stages({a, b});
    pipeline.get_context().cancel_flag = &cancel;

    std::vector<std::pair<std::size_t, std::size_t>> calls;
    EXPECT_FALSE(pipeline.run([&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); }));
    EXPECT_EQ(a->runs, 1);
    EXPECT_EQ(b->runs, 0);
    // A finished properly and is reported, although the run as a whole fails.
    EXPECT_THAT(calls, ElementsAre(std::pair<std::size_t, std::size_t>(1, 2)));
    EXPECT_FALSE(pipeline.get_context().success);
    // The message names the stage that was about to start, not the one during which the cancel
    // came.
    EXPECT_EQ(pipeline.get_context().error_message, "Cancelled before stage 'B'");

    // Asked for before the run: no stage runs at all.
    EXPECT_FALSE(pipeline.reset_and_run());
    // The flag is still raised and the reset keeps the pointer to it, so A is stopped before its
    // second run and its count stays at 1.
    EXPECT_EQ(a->runs, 1);
    EXPECT_EQ(pipeline.get_context().error_message, "Cancelled before stage 'A'");
}

TEST(ProcessingPipeline, TimingsAreListedByName)
{
    ProcessingPipeline pipeline;
    // Added in an order that differs from the alphabetical one, so the summary cannot pass by
    // listing stages as they ran. The times 4 + 3 + 2 + 1 give the total of 10.
    pipeline.add_stage(timedStage("Path Smoothing", 4))
        .add_stage(timedStage("Path Culling", 3))
        .add_stage(timedStage("Path Optimization (TSP)", 2))
        .add_stage(timedStage("SVG Generation", 1));
    ASSERT_TRUE(pipeline.run());
    const std::string summary = pipeline.get_processing_summary();
    EXPECT_NE(summary.find("--- Stage Timings ---\n"
                           "  Path Culling: 3.00 ms\n"
                           "  Path Optimization (TSP): 2.00 ms\n"
                           "  Path Smoothing: 4.00 ms\n"
                           "  SVG Generation: 1.00 ms\n"
                           "  TOTAL: 10.00 ms\n"),
        std::string::npos)
        << summary;
}

TEST(ProcessingPipeline, StageTimingsOwnOrMeasured)
{
    ProcessingPipeline pipeline;
    pipeline.add_stage(timedStage("Own", 123.0)).add_stage(stage("Measured"));
    ASSERT_TRUE(pipeline.run());
    const RenderContext &context = pipeline.get_context();
    // A time the stage recorded itself is kept; the pipeline's own measurement would be far below
    // 123.
    EXPECT_EQ(context.stage_timings.at("Own"), 123.0);
    ASSERT_TRUE(context.stage_timings.contains("Measured"));
    // The stage does next to nothing, so its measured time may be as low as 0 and no tighter bound
    // holds.
    EXPECT_GE(context.stage_timings.at("Measured"), 0.0);
    EXPECT_DOUBLE_EQ(context.get_total_processing_time(), 123.0 + context.stage_timings.at("Measured"));
}

TEST(ProcessingPipeline, CanSkipIsAskedOnlyWhileSkippingIsOn)
{
    ProcessingPipeline pipeline;
    auto skippable = stage("Skippable");
    skippable->skippable = true;
    pipeline.add_stage(skippable).add_stage(stage("After"));

    std::vector<std::size_t> done;
    // Only the count of finished stages is kept; the total is ignored here.
    ASSERT_TRUE(pipeline.run([&](std::size_t stagesDone, std::size_t) { done.push_back(stagesDone); }));
    EXPECT_EQ(skippable->skipTests, 1);
    EXPECT_EQ(skippable->runs, 0);
    // A skipped stage leaves no timing, not even one of 0, so the summary would not list it.
    EXPECT_FALSE(pipeline.get_context().stage_timings.contains("Skippable"));
    // A skipped stage still counts as done.
    EXPECT_THAT(done, ElementsAre(1u, 2u));

    pipeline.set_skip_enabled(false);
    ASSERT_TRUE(pipeline.reset_and_run());
    // The count stays at 1 from the first run: with skipping off, the stage is not asked and runs
    // although it would still answer true.
    EXPECT_EQ(skippable->skipTests, 1);
    EXPECT_EQ(skippable->runs, 1);
    EXPECT_TRUE(pipeline.get_context().stage_timings.contains("Skippable"));
}

TEST(ProcessingPipeline, NullStageIsIgnoredSilently)
{
    ConsoleCapture console;
    ProcessingPipeline pipeline;
    // Verbose output has to be on, or the empty console below would prove nothing about the null
    // stage.
    pipeline.set_verbose(true);
    pipeline.add_stage(nullptr);
    EXPECT_TRUE(pipeline.get_stage_names().empty());
    EXPECT_TRUE(console.out.empty());

    // The null entry sits between two real ones to show that the stages after it are still added.
    // It is neither stored nor logged.
    pipeline.add_stages({stage("One"), nullptr, stage("Two")});
    EXPECT_THAT(pipeline.get_stage_names(), ElementsAre("One", "Two"));
    EXPECT_THAT(console.out, ElementsAre("[Pipeline] Added stage: One", "[Pipeline] Added stage: Two"));

    pipeline.clear_stages();
    EXPECT_TRUE(pipeline.get_stage_names().empty());
    EXPECT_EQ(console.out.back(), "[Pipeline] Cleared all stages");
}

TEST(ProcessingPipeline, QuietUnlessVerbose)
{
    ConsoleCapture console;
    ProcessingPipeline pipeline;
    // The second stage fails, so the quiet run covers the failure messages as well as the normal
    // ones.
    pipeline.add_stage(stage("A")).add_stage(timedStage("B", 1.0, false));
    pipeline.run();
    pipeline.reset_and_run();
    // Direct calls to log() obey the same switch.
    pipeline.log("nothing");
    EXPECT_TRUE(console.out.empty());
    EXPECT_TRUE(console.err.empty());
}

TEST(ProcessingPipeline, ThrowingStageLeavesTheRunUnfinished)
{
    ProcessingPipeline pipeline;
    // One stage plays both parts: it first returns false to leave an error message behind, then
    // throws, which shows whether the next run clears that message.
    bool fail = true;
    auto thrower = stage("Thrower", [&fail](RenderContext &) {
        if (fail)
            return false;
        throw std::logic_error("broken stage");
    });
    auto after = stage("After");
    pipeline.add_stage(thrower).add_stage(after);
    EXPECT_FALSE(pipeline.run());
    ASSERT_EQ(pipeline.get_context().error_message, "Stage 'Thrower' failed");

    fail = false;
    // The exception passes through run() to the caller and is not turned into a failed result. The
    // old message is gone by then and success is false, so the context does not look like a
    // finished run.
    EXPECT_THROW(pipeline.run(), std::logic_error);
    EXPECT_FALSE(pipeline.get_context().success);
    EXPECT_EQ(pipeline.get_context().error_message, "");
    EXPECT_EQ(after->runs, 0);
    // The line break directly after FAILED shows that no reason in brackets follows when the
    // message is empty.
    EXPECT_NE(pipeline.get_processing_summary().find("Status: FAILED\n"), std::string::npos);
}

TEST(ProcessingPipeline, ResetAndRunGivesTheOutputsOfAFreshRun)
{
    Image image;
    image.width = 2;
    image.height = 1;
    image.pixels = {{1, 2, 3, 255}, {4, 5, 6, 255}};
    const DocumentMetadata metadata {"doc", 0, 100.0, 50.0, 1};
    const std::vector<Color> palette {{0, 0, 0, 255}, {255, 255, 255, 255}};

    ProcessingPipeline fresh(image, metadata, palette);
    fresh.add_stage(drawingStage());
    ASSERT_TRUE(fresh.run());

    ProcessingPipeline repeated(image, metadata, palette);
    repeated.add_stage(drawingStage());
    bool cancel = false;
    std::atomic<bool> cancelFlag {false};
    // Both hooks are set on the context by the caller and belong to no stage, so they have to
    // outlast the reset.
    repeated.get_context().progress_callback
        = [&cancel](double, const std::string &, const std::string &) { cancel = true; };
    repeated.get_context().cancel_flag = &cancelFlag;
    ASSERT_TRUE(repeated.run());
    // A plain second run keeps what the first produced.
    ASSERT_TRUE(repeated.run());
    // One path from each of the two runs.
    EXPECT_EQ(repeated.get_context().generated_paths.size(), 2u);

    ASSERT_TRUE(repeated.reset_and_run());
    const RenderContext &again = repeated.get_context();
    const RenderContext &first = fresh.get_context();
    EXPECT_EQ(again.generated_paths.size(), first.generated_paths.size());
    EXPECT_EQ(again.final_svg, first.final_svg);
    // The drawing stage widens the working image from 2 to 3. Without the reset the third run
    // would have reached 5.
    EXPECT_EQ(again.working_image.width, first.working_image.width);
    EXPECT_EQ(again.stage_metadata, first.stage_metadata);
    // Only the number of timings is compared, because measured durations differ from run to run.
    EXPECT_EQ(again.stage_timings.size(), first.stage_timings.size());
    EXPECT_EQ(repeated.get_final_svg(), "<svg/>");
    // The inputs and the caller's hooks survive the reset.
    EXPECT_EQ(again.input_image.width, 2);
    EXPECT_EQ(again.metadata.title, "doc");
    EXPECT_EQ(again.physical_palette, palette);
    EXPECT_TRUE(again.progress_callback);
    EXPECT_EQ(again.cancel_flag, &cancelFlag);
}

TEST(RenderContext, ResetEmptiesEveryProduct)
{
    Image image;
    image.width = 1;
    image.height = 1;
    image.pixels = {{9, 9, 9, 255}};
    RenderContext context(image, DocumentMetadata(), {});
    // Emptied on purpose: the reset must bring the working image back from the input image, not
    // merely leave it untouched.
    context.working_image = Image();
    context.virtual_palette[{1, 2, 3, 255}] = VirtualPaletteEntry();
    context.mixing_opportunities.required_colors.push_back({1, 2, 3, 255});
    // A count next to the list of colours, so a reset that cleared only the containers would be
    // noticed.
    context.mixing_opportunities.direct_match_count = 4;
    context.generated_paths.emplace_back();
    context.paths_by_brush[2.0].emplace_back();
    context.planned_strokes.emplace_back();
    context.final_svg = "x";
    context.svgs_by_brush[2.0] = "y";
    context.record_stage_timing("S", 1.0);
    context.record_stage_metadata("S", "m");
    // Both outcome fields get values they do not have on a fresh context, so clearing them is
    // visible.
    context.success = true;
    context.error_message = "e";

    context.reset_working_data();
    EXPECT_EQ(context.working_image.width, 1);
    EXPECT_EQ(context.working_image.pixels, image.pixels);
    EXPECT_TRUE(context.virtual_palette.empty());
    EXPECT_TRUE(context.mixing_opportunities.required_colors.empty());
    EXPECT_EQ(context.mixing_opportunities.direct_match_count, 0);
    EXPECT_TRUE(context.generated_paths.empty());
    EXPECT_TRUE(context.paths_by_brush.empty());
    EXPECT_TRUE(context.planned_strokes.empty());
    EXPECT_TRUE(context.final_svg.empty());
    EXPECT_TRUE(context.svgs_by_brush.empty());
    EXPECT_TRUE(context.stage_timings.empty());
    EXPECT_TRUE(context.stage_metadata.empty());
    EXPECT_FALSE(context.success);
    EXPECT_TRUE(context.error_message.empty());
}

TEST(RenderContext, SummaryShowsStrokesAndVirtualPaletteWhenPresent)
{
    Image image;
    // A size without pixels is enough, since the summary prints the dimensions alone.
    image.width = 640;
    image.height = 480;
    RenderContext context(image, {"", 0, 100.5, 50.126, 1}, {{0, 0, 0, 255}, {9, 9, 9, 255}, {1, 1, 1, 255}});
    // These counts all differ, so a figure printed on the wrong line would be noticed. The strokes
    // and virtual palette lines appear only when there is something to count; the summary of an
    // empty run has neither.
    context.generated_paths.resize(7);
    context.planned_strokes.resize(3);
    context.virtual_palette[{1, 2, 3, 255}] = VirtualPaletteEntry();
    context.virtual_palette[{3, 2, 1, 255}] = VirtualPaletteEntry();
    // Rounds to 0.00 with two decimals, yet the stage is still listed. In the same way the page
    // height 50.126 is printed as 50.13.
    context.record_stage_timing("Only", 0.004);
    context.success = true;
    EXPECT_EQ(context.get_processing_summary(),
        "=== Processing Summary ===\n"
        "Input: 640x480 (3 colors in palette)\n"
        "Document: 100.50x50.13 mm\n"
        "Generated Paths: 7\n"
        "Planned Strokes: 3\n"
        "Virtual Palette: 2 mixed colors\n"
        "\n"
        "--- Stage Timings ---\n"
        "  Only: 0.00 ms\n"
        "  TOTAL: 0.00 ms\n"
        "\n"
        "Status: SUCCESS\n");
}

// The host application sets LC_NUMERIC from the environment; texts keep the point.
TEST_F(CommaLocale, PipelineTextsKeepTheDecimalPoint)
{
    ConsoleCapture console;
    ProcessingPipeline pipeline;
    pipeline.set_verbose(true);
    pipeline.add_stage(timedStage("A", 1.5)).add_stage(timedStage("B", 2.0, false));
    EXPECT_FALSE(pipeline.run());
    EXPECT_NE(pipeline.get_processing_summary().find("  A: 1.50 ms\n"), std::string::npos);
    EXPECT_NE(pipeline.get_processing_summary().find("Document: 210.00x297.00 mm\n"), std::string::npos);

    // The pattern must match the whole line and demands a point before exactly six digits, so a
    // line whose figure has a decimal comma is not counted.
    const std::regex sixDecimals(R"(\[Pipeline\] (Stage completed in|Total time:) \d+\.\d{6} ms)");
    int timed = 0;
    for (const std::string &line : console.out)
        timed += std::regex_match(line, sixDecimals) ? 1 : 0;
    // Both stages (the failed one too) and the run's total.
    EXPECT_EQ(timed, 3);
    EXPECT_THAT(console.out, testing::Contains("[Pipeline] \n=== Pipeline Failed ==="));
}

TEST(ProcessingPipeline, VerboseLogOfASuccessfulRun)
{
    ConsoleCapture console;
    ProcessingPipeline pipeline;
    pipeline.set_verbose(true);
    auto skipped = stage("Skipped");
    // The first stage is skipped, so the log shows its heading and the reason but no completion
    // line, and it still takes number 1 of 2.
    skipped->skippable = true;
    pipeline.add_stage(skipped).add_stage(stage("Ran", [](RenderContext &context) {
        context.generated_paths.resize(2);
        return true;
    }));
    // Drops the lines logged while the stages were added, so the comparison starts with the run.
    console.out.clear();
    ASSERT_TRUE(pipeline.run());

    // Durations vary: compare the lines with their figures masked.
    std::vector<std::string> masked;
    const std::regex figure(R"(\d+\.\d{6} ms)");
    for (const std::string &line : console.out)
        masked.push_back(std::regex_replace(line, figure, "# ms"));
    // The complete list in order, so an extra or missing line fails the test. A heading that
    // begins with a line break is captured as one entry together with its prefix.
    EXPECT_THAT(masked,
        ElementsAre("[Pipeline] \n=== Starting Processing Pipeline ===", "[Pipeline] Stages to execute: 2",
            "[Pipeline] \n--- Stage 1/2: Skipped ---", "[Pipeline] Skipping stage (can_skip returned true)",
            "[Pipeline] \n--- Stage 2/2: Ran ---", "[Pipeline] Stage completed in # ms",
            "[Pipeline] \n=== Pipeline Completed Successfully ===", "[Pipeline] Total pipeline time: # ms",
            "[Pipeline] Total processing time (sum of stages): # ms", "[Pipeline] Generated paths: 2"));
}
