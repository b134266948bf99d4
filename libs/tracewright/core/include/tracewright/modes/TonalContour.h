#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"

namespace tracewright {

struct TonalContourConfig
{
    int palette_index = 0;  // the palette overload's colour; beyond the end means the last
    int preparation_steps = 2;  // blur-and-contrast passes; 0 or less: none
    double contour_epsilon = 1.5;  // pixels
    double min_region_size = 20.0;  // pixels
    double infill_spacing_mm = 3.0;
    double stroke_width_mm = 0.5;
    int num_tones = 5;  // below 1 the mode draws nothing
    bool generate_infill = true;
};

struct TonalContourResult
{
    std::vector<Path> contour_paths;  // millimetres
    std::vector<Path> infill_paths;  // empty without infill
    Color base_color;
    std::vector<double> tone_values;  // i / (num_tones − 1); a single tone is 0
    double processing_time_ms = 0.0;
};

// Grey (v, v, v, a) with v the truncated luma.
TRACEWRIGHT_API Image tonal_convert_to_grayscale(const Image &image);
// Tone index min(n − 1, ⌊n × red / 256⌋) per pixel in row order; all 0 for n below 1.
TRACEWRIGHT_API std::vector<uint8_t> tonal_quantize_to_tones(const Image &image, int n);
// Pass s blurs with radius s + 1 and steepens the contrast by 1 + 0.2 s.
TRACEWRIGHT_API Image tonal_apply_preparation_steps(const Image &image, int steps);
// Black through the colour to white; one shade is the colour itself, none below 1.
TRACEWRIGHT_API std::vector<Color> tonal_create_palette(const Color &color, int n);

// The image in tone bands of one paint: outlines and infill of every band,
// in millimetres. A tone count below 1 gives a result without paths or tones.
TRACEWRIGHT_API TonalContourResult generate_tonal_contour(const Image &image, const Color &color,
    const TonalContourConfig &config, double width_mm, double height_mm);
// Takes the colour at palette_index, the last one beyond the end; an empty
// palette or a negative index gives the empty result.
TRACEWRIGHT_API TonalContourResult generate_tonal_contour(const Image &image,
    const std::vector<Color> &palette, const TonalContourConfig &config, double width_mm, double height_mm);

}  // namespace tracewright
