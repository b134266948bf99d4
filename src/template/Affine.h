#pragma once

// Template placements are the ground floor's affine matrices.

#include "base/Affine.h"

namespace rv::tmpl {

using Affine = rv::base::Affine;

// A placement this near the identity is none.
inline constexpr rv::base::AffineTolerance kIdentityPlacement {1e-12, 1e-12};

}  // namespace rv::tmpl
