// Planted for the pipeline layer check: a fill that builds a pipeline.
#include "tracewright/pipeline/config/PipelineConfig.h"
#include "tracewright/pipeline/PipelineBuilder.h"
