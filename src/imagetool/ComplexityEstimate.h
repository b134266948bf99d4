#pragma once

#include <QString>
#include <QtGlobal>

#include "imagetool/PictorineSettings.h"

namespace rv::imagetool::pictorine {

// How long a conversion of the current settings will take, roughly, so the
// window can warn before a long run. Counts are 64-bit: a fine stroke on a
// large paper has billions of cells.
struct ComplexityEstimate
{
    qint64 gridWidth = 0;
    qint64 gridHeight = 0;
    qint64 totalCells = 0;
    qint64 estimatedSeconds = 0;
    QString complexityLevel;  // "low", "medium", "high" or "extreme"
};

ComplexityEstimate estimateComplexity(const PictorineSettings &settings);

// "low" under 10 s, "medium" under 30, "high" under 120, else "extreme".
QString complexityLevelFor(qint64 seconds);

}  // namespace rv::imagetool::pictorine
