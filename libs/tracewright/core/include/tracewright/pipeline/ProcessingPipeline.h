#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tracewright/export.h"
#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright {

struct PipelineConfig;

// Runs an ordered list of stages over one render context, with timing, skip
// tests and failure reporting. Runs on the caller's thread; one caller at a time.
class TRACEWRIGHT_API ProcessingPipeline
{
public:
    // (stages done, total stages)
    using StageProgressCallback = std::function<void(std::size_t, std::size_t)>;

    // Empty image and palette, an untitled 210 × 297 mm document.
    ProcessingPipeline();
    ProcessingPipeline(
        const Image &image, const DocumentMetadata &metadata, const std::vector<Color> &physical_palette);

    // A null stage is ignored.
    ProcessingPipeline &add_stage(std::shared_ptr<IProcessingStage> stage);
    ProcessingPipeline &add_stages(const std::vector<std::shared_ptr<IProcessingStage>> &stages);
    void clear_stages();
    std::vector<std::string> get_stage_names() const;

    // True when every stage succeeded. A stage that returns false ends the run
    // with the context's error_message "Stage '<name>' failed"; an exception
    // from a stage passes through with success false. Products of an earlier
    // run are kept: use reset_and_run to run again from scratch.
    bool run();
    bool run(const StageProgressCallback &progress);
    bool reset_and_run();

    std::string get_final_svg() const;
    std::string get_processing_summary() const;

    // Writes "[Pipeline] <message>" to standard output while verbose.
    void log(const std::string &message) const;

    const std::vector<std::shared_ptr<IProcessingStage>> &get_stages() const { return stages; }

    // Keeps a configuration alive, at its own address, for as long as the
    // pipeline or a copy of it lives: stages that read the configuration when
    // they run hold only a reference to it.
    void keep_config(std::shared_ptr<const PipelineConfig> config) { kept_config = std::move(config); }
    // The kept configuration, or null.
    const PipelineConfig *get_kept_config() const { return kept_config.get(); }

    RenderContext &get_context() { return context; }
    const RenderContext &get_context() const { return context; }
    void set_verbose(bool enabled) { verbose = enabled; }
    void set_skip_enabled(bool enabled) { skip_enabled = enabled; }

private:
    // Declared first, so released after the stages that may refer to it.
    std::shared_ptr<const PipelineConfig> kept_config;
    // Declared before the stages so that the stages are released first.
    RenderContext context;
    std::vector<std::shared_ptr<IProcessingStage>> stages;
    bool skip_enabled = true;
    bool verbose = false;
};

}  // namespace tracewright
