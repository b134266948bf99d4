#pragma once

#include <string>

namespace text_engine::detail {

// Ten characters of a-z, A-Z, 0-9, the first a letter, from a per-thread
// SplitMix64 generator seeded from /dev/urandom.
std::string randomElementId();

}  // namespace text_engine::detail
