#pragma once

#include <atomic>
#include <vector>

#include "imagetool/ConversionResult.h"
#include "imagetool/ConversionSettings.h"
#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/pipeline/config/PipelineConfig.h"
#include "tracewright/pipeline/config/RenderContext.h"

// The bridge from the image tool's settings to the image library: a preset
// for the render mode, the mode's settings written over it, one pipeline run.
// Stateless; every call builds its own configuration and pipeline, so calls
// on different threads share nothing.
namespace rv::imagetool::PipelineAdapter {

using ProgressCallback = tracewright::RenderContext::ProgressCallback;

// Runs the pipeline over the prepared image. A failing stage or a standard
// exception of the run gives success false with the reason in error; other
// exceptions pass to the caller. cancelFlag may be null.
ConversionResult generateSvg(const tracewright::Image &image, const std::vector<tracewright::Color> &palette,
    const ConversionSettings &settings, const ProgressCallback &progress, std::atomic<bool> *cancelFlag);

// The library preset the render mode starts from.
tracewright::PipelineConfig presetForMode(const ConversionSettings &settings);

// The mode's settings (or the generic ones for a mode without its own
// configuration), then what every mode shares: path order, colour space and
// the SVG export group.
void buildConfig(tracewright::PipelineConfig &config, const ConversionSettings &settings);

// Writes the settings of one of the four pipeline modes through a fresh
// mode configuration; false, with nothing changed, for any other mode.
bool applyModeConfig(tracewright::PipelineConfig &config, const ConversionSettings &settings);

}  // namespace rv::imagetool::PipelineAdapter
