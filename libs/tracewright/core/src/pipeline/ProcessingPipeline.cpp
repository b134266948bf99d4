/*
 * Holds an ordered list of stages and runs them one after another on a shared context, through
 * which a stage can pass its results to later ones. A run stops at the first failure or at a
 * cancel request seen between stages, and leaves the reason in the context's error_message. The
 * plain run() itself clears just the success flag and the message before it starts;
 * reset_and_run() resets the working data first.
 */
#include "tracewright/pipeline/ProcessingPipeline.h"

#include "base/NumberText.h"
#include "console/Console.h"
#include "support/Elapsed.h"

namespace tracewright {

namespace {

using Clock = support::SteadyClock;
using support::milliseconds_since;

std::string sixDecimals(double value)
{
    return rv::base::formatFixedDecimals(6, value);
}

}  // namespace

ProcessingPipeline::ProcessingPipeline()
    : ProcessingPipeline(Image(), DocumentMetadata(), {})
{ }

ProcessingPipeline::ProcessingPipeline(
    const Image &image, const DocumentMetadata &metadata, const std::vector<Color> &physical_palette)
    : context(image, metadata, physical_palette)
{ }

ProcessingPipeline &ProcessingPipeline::add_stage(std::shared_ptr<IProcessingStage> stage)
{
    if (!stage)
        return *this;
    // The name is read before the move, which leaves stage null.
    const std::string name = stage->get_name();
    stages.push_back(std::move(stage));
    log("Added stage: " + name);
    return *this;
}

ProcessingPipeline &ProcessingPipeline::add_stages(
    const std::vector<std::shared_ptr<IProcessingStage>> &newStages)
{
    // Null entries are dropped by add_stage, so the list may grow by less than newStages.size().
    for (const auto &stage : newStages)
        add_stage(stage);
    return *this;
}

void ProcessingPipeline::clear_stages()
{
    stages.clear();
    log("Cleared all stages");
}

std::vector<std::string> ProcessingPipeline::get_stage_names() const
{
    std::vector<std::string> names;
    names.reserve(stages.size());
    for (const auto &stage : stages)
        names.push_back(stage->get_name());
    return names;
}

bool ProcessingPipeline::run()
{
    // An empty callback tests false, so no progress is reported.
    return run(StageProgressCallback());
}

bool ProcessingPipeline::run(const StageProgressCallback &progress)
{
    log("\n=== Starting Processing Pipeline ===");
    log("Stages to execute: " + std::to_string(stages.size()));
    const Clock::time_point runStart = Clock::now();
    context.success = false;
    context.error_message.clear();

    // The count is read again after every stage: a stage may change the list.
    for (std::size_t index = 0; index < stages.size(); ++index) {
        const std::size_t total = stages.size();
        const std::size_t number = index + 1;
        // Held here so the stage outlives its own run even if the list changes.
        const std::shared_ptr<IProcessingStage> stage = stages[index];
        const std::string name = stage->get_name();
        // Most stages never look at the cancel flag: a cancelled run stops here.
        if (context.cancel_requested()) {
            // A stage already running is not interrupted from here; it has to look at the flag
            // itself.
            context.success = false;
            context.error_message = "Cancelled before stage '" + name + "'";
            log(context.error_message);
            return false;
        }
        log("\n--- Stage " + std::to_string(number) + "/" + std::to_string(total) + ": " + name + " ---");

        if (skip_enabled && stage->can_skip(context)) {
            log("Skipping stage (can_skip returned true)");
            // A skipped stage still counts as done: if the third of five is skipped, the callback
            // gets (3, 5). This loop records no timing for it.
            if (progress)
                progress(number, total);
            continue;
        }

        const Clock::time_point stageStart = Clock::now();
        const bool succeeded = stage->process(context);
        const double elapsed = milliseconds_since(stageStart);
        // A stage that timed itself keeps its own figure.
        if (!context.stage_timings.contains(name))
            context.record_stage_timing(name, elapsed);
        log("Stage completed in " + sixDecimals(elapsed) + " ms");

        if (!succeeded) {
            context.success = false;
            // This replaces any message the stage left in the context. Results of earlier stages
            // stay there, and no progress is reported for the failed one.
            context.error_message = "Stage '" + name + "' failed";
            log("ERROR: " + context.error_message);
            log("\n=== Pipeline Failed ===");
            log("Total time: " + sixDecimals(milliseconds_since(runStart)) + " ms");
            return false;
        }
        if (progress)
            progress(number, total);
    }

    context.success = true;
    log("\n=== Pipeline Completed Successfully ===");
    log("Total pipeline time: " + sixDecimals(milliseconds_since(runStart)) + " ms");
    // This sum can differ from the total above, which also covers the work between stages, and a
    // stage may have recorded its own figure.
    log("Total processing time (sum of stages): " + sixDecimals(context.get_total_processing_time()) + " ms");
    log("Generated paths: " + std::to_string(context.generated_paths.size()));
    return true;
}

bool ProcessingPipeline::reset_and_run()
{
    log("Resetting context and re-running pipeline");
    // run() alone would start on the data left by the previous run.
    context.reset_working_data();
    return run();
}

std::string ProcessingPipeline::get_final_svg() const
{
    return context.final_svg;
}

std::string ProcessingPipeline::get_processing_summary() const
{
    return context.get_processing_summary();
}

void ProcessingPipeline::log(const std::string &message) const
{
    if (verbose)
        console::write_out("[Pipeline] " + message);
}

}  // namespace tracewright
