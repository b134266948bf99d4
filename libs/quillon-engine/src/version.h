#pragma once

#include <string>

namespace text_engine {

// Version of the text library, "major.minor.patch".
std::string libraryVersion();

}  // namespace text_engine
