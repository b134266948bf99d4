#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "imagetool/ConversionSettings.h"
#include "imagetool/PictorineSettings.h"
#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"

// The parts of a conversion run that need no backend state: the record the
// pipeline adapter gets and the white substitution.
namespace rv::imagetool::pictorine {

// Every field the run hands on, from the run's copy of the settings. The
// pipeline's own detail trace stays off: the worker draws that layer itself.
ConversionSettings conversionSettingsFor(const PictorineSettings &settings);

// "#rrggbb…" read as an opaque colour; nothing for any other text (no "#",
// too short, or a pair that is not two hexadecimal digits).
std::optional<tracewright::Color> parseSubstituteColor(const QString &text);

// With includeWhite and a readable colour, near-white pixels (r, g, b all
// at least 240) and near-white palette entries become that colour; otherwise
// nothing changes. Returns whether the substitution ran.
bool substituteWhite(
    tracewright::Image &image, std::vector<tracewright::Color> &palette, const PictorineSettings &settings);

}  // namespace rv::imagetool::pictorine
