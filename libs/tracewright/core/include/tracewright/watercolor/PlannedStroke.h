#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/path/Path.h"

namespace tracewright::watercolor {

// A stroke planned for physical paint, as the watercolour stages exchange it.
struct PlannedStroke
{
    struct OverlapRegion
    {
        // The other stroke: its list position when the overlap was found, or
        // its stroke_id where the producer says so.
        int32_t other_stroke = 0;
        float overlap_percent = 0.0f;  // how much of this stroke the other covers, 0..100
        float distance = 0.0f;  // typical distance in millimetres
        bool wet_on_wet = false;  // the other is painted while this one is wet
        Color mixed_color;  // expected where the two overlap
    };

    Path path;  // geometry in document millimetres
    Color color {0, 0, 0, 255};  // the pigment painted
    float opacity = 0.5f;  // paint strength: the concentration of every mix prediction
    float width = 0.5f;  // brush width in millimetres
    int32_t sequence_order = 0;
    std::vector<OverlapRegion> overlaps;
    bool is_water_stroke = false;
    std::vector<int32_t> affected_strokes;
    int32_t stroke_id = -1;
    Color target_color {0, 0, 0, 255};  // the image colour the stroke stands for
    float mixing_confidence = 1.0f;
};

}  // namespace tracewright::watercolor
