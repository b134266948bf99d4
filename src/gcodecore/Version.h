#pragma once

#include <string>

namespace rvsvgcore {

// Version of the G-code core, "major.minor.patch".
std::string libraryVersion();

}  // namespace rvsvgcore
