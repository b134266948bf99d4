/*
 * Returns the library's version text, taken from TRACEWRIGHT_VERSION.
 */
#include "tracewright/version.h"

namespace tracewright {

std::string library_version()
{
    return TRACEWRIGHT_VERSION;
}

}  // namespace tracewright
