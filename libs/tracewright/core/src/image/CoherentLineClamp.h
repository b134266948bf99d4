#pragma once

#include "tracewright/image/CoherentLineDrawing.h"

namespace tracewright::image {

// Forces every setting into the range the drawing works with (kernel sizes
// odd); `similarity_threshold` is left as it is.
void clamp_coherent_line_config(CoherentLineDrawingConfig &config);

}  // namespace tracewright::image
