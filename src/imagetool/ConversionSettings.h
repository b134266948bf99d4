#pragma once

#include "imagetool/PictorineSettings.h"

namespace rv::imagetool {

// A snapshot of every setting one conversion hands to the pipeline adapter
// and the mode configurations: the settings table's Passed and Derived rows,
// under their own names and with their own defaults, and the values no
// setting reaches. conversionSettingsFor fills it from a run's settings.
struct ConversionSettings
{
#define RV_CONVERSION_FIELD(Type, name, Name, def, rule, effect, record)                                     \
    RV_CONVERSION_FIELD_##record(Type, name, def)
#define RV_CONVERSION_FIELD_Passed(Type, name, def) Type name = def;
#define RV_CONVERSION_FIELD_Derived RV_CONVERSION_FIELD_Passed
#define RV_CONVERSION_FIELD_Held(Type, name, def)
    RV_PICTORINE_SETTINGS(RV_CONVERSION_FIELD)
#undef RV_CONVERSION_FIELD
#undef RV_CONVERSION_FIELD_Passed
#undef RV_CONVERSION_FIELD_Derived
#undef RV_CONVERSION_FIELD_Held

    // The same for every run: the shapes mode's fixed values and the rows
    // apart of the lines, in brush widths.
    double smoothing = 1.5;
    double infillSpacingMM = 2.0;
    float paintOpacity = 0.5f;
    int maxStrokes = 2;
    bool useVirtualPalette = true;
    float hueBiasWeight = 2.0f;
    float singleStrokeThreshold = 10.0f;
    bool expandLayersForRender = true;
    double linesSpacingFactor = 1.0;
};

}  // namespace rv::imagetool
