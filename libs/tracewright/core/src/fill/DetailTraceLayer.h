#pragma once

#include "tracewright/pipeline/config/PipelineConfig.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright {

// Appends the detail trace of the context's input image after the paths a
// stage drew, logs its count and time and records them under "Detail Trace".
void add_detail_trace(RenderContext &context, const PipelineConfig &config);

}  // namespace tracewright
