#pragma once

#include <string>

#include "tracewright/export.h"

namespace tracewright {

// Version of the loaded library, "major.minor.patch".
TRACEWRIGHT_API std::string library_version();

}  // namespace tracewright
