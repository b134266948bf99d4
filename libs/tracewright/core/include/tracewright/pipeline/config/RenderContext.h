#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/DocumentMetadata.h"
#include "tracewright/path/Path.h"
#include "tracewright/watercolor/MixingOpportunities.h"
#include "tracewright/watercolor/PlannedStroke.h"
#include "tracewright/watercolor/VirtualPaletteEntry.h"

namespace tracewright {

// Everything the stages of one pipeline share. Stages exchange data only here.
struct TRACEWRIGHT_API RenderContext
{
    // (fraction 0..1, stage name, message), called by long algorithms from
    // the thread that runs them.
    using ProgressCallback = std::function<void(double, const std::string &, const std::string &)>;

    RenderContext(
        const Image &image, const DocumentMetadata &metadata, const std::vector<Color> &physical_palette);

    // Clears every product of a run (the working image goes back to the
    // input); the inputs, the progress callback and the cancel flag stay.
    void reset_working_data();

    // Both replace an earlier value under the same name.
    void record_stage_timing(const std::string &name, double milliseconds);
    void record_stage_metadata(const std::string &name, const std::string &text);

    // Sum of all stage timings in milliseconds.
    double get_total_processing_time() const;
    std::string get_processing_summary() const;

    // Whether the caller has asked the run to stop.
    bool cancel_requested() const { return cancel_flag != nullptr && cancel_flag->load(); }

    Image input_image;  // never changed by a stage
    DocumentMetadata metadata;
    std::vector<Color> physical_palette;
    Image working_image;  // an algorithm that finds it empty uses input_image
    std::map<Color, VirtualPaletteEntry> virtual_palette;
    MixingOpportunities mixing_opportunities;
    std::vector<Path> generated_paths;
    std::map<double, std::vector<Path>> paths_by_brush;  // by brush width in millimetres
    std::vector<watercolor::PlannedStroke> planned_strokes;
    std::string final_svg;
    std::map<double, std::string> svgs_by_brush;
    ProgressCallback progress_callback;
    // Owned by the caller; long algorithms and their pool tasks stop once it reads true.
    std::atomic<bool> *cancel_flag = nullptr;
    std::map<std::string, double> stage_timings;  // milliseconds
    std::map<std::string, std::string> stage_metadata;
    bool success = false;
    std::string error_message;
};

}  // namespace tracewright
