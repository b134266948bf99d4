/*
 * Hands out RVSVGCORE_VERSION as a new string on each call.
 */
#include "gcodecore/Version.h"

namespace rvsvgcore {

std::string libraryVersion()
{
    return RVSVGCORE_VERSION;
}

}  // namespace rvsvgcore
