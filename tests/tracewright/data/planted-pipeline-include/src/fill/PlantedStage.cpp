// Planted for the pipeline layer check: a fill that builds a pipeline.
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/config/PipelineConfig.h"
