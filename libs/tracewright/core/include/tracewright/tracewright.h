#pragma once

// Everything an outside caller needs to turn an image into strokes: the
// pipeline's configuration and presets, the builder and the runner, the image
// and colour types, the image preparation the application does before a run,
// the thread pool the stages share, and the library's version. Heavy (OpenCV's
// core comes with the image): a file that needs one of these names includes
// that header instead.

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/image/ColorGrid.h"
#include "tracewright/image/DetailTrace.h"
#include "tracewright/image/ImageAdjustments.h"
#include "tracewright/image/ImageQuantization.h"
#include "tracewright/image/PaletteManager.h"
#include "tracewright/path/DocumentMetadata.h"
#include "tracewright/pipeline/ConfigPresets.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/ProcessingPipeline.h"
#include "tracewright/pipeline/config/PipelineConfig.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "tracewright/threading/ThreadPool.h"
#include "tracewright/version.h"
