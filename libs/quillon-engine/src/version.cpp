/*
 * Hands out the version string that TEXT_ENGINE_VERSION holds at build time.
 */
#include "version.h"

namespace text_engine {

std::string libraryVersion()
{
    return TEXT_ENGINE_VERSION;
}

}  // namespace text_engine
