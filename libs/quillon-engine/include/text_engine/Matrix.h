#pragma once

// The engine's transforms are the ground floor's affine matrices, in SVG
// order; == allows 1e-10 per entry.

#include "base/Affine.h"

namespace text_engine {

using Matrix = rv::base::Affine;

}  // namespace text_engine
