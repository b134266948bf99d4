#pragma once

// A fixed block of text laid out glyph by glyph in the built-in HersheySans1
// font with all handwriting variations on, written out exactly (numbers as
// hexadecimal floating point), so that two runs can be compared byte for byte.

#include <cstdint>
#include <string>

std::string placementRecords(const std::string &fontFolder, std::int32_t seed, std::int64_t ordinal);
