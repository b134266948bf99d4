// Built against the umbrella header alone, as an outside caller would: a
// preset runs through the builder and the runner, and the version is there.

#include "tracewright/tracewright.h"

#include <cstdio>

int main()
{
    using namespace tracewright;
    if (library_version().empty())
        return std::fputs("FAILED: version\n", stderr), 1;
    PipelineConfig config = ConfigPresets::minimal();
    config.validate();
    const std::vector<Color> palette {{10, 20, 200, 255}};
    ProcessingPipeline pipeline
        = PipelineBuilder::build_from_config(config, Image(), DocumentMetadata(), palette);
    if (pipeline.get_stage_names().empty() || !pipeline.run())
        return std::fputs("FAILED: minimal preset\n", stderr), 1;
    std::puts("umbrella: ok");
    return 0;
}
