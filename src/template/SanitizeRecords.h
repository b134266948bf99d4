#pragma once

// What one sanitizing call of object markup may accept and what it returns,
// with the small name and text helpers its passes share. Names compare byte
// for byte; the local name is the part after the last ':', the prefix the
// part before the first ':'.

#include "gcodecore/svg/SvgMarkupText.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv::tmpl {

struct SanitizeLimits
{
    std::uint64_t maxBytes = 0;
    // Counted on the parsed tree, and again while use elements are expanded.
    std::uint64_t maxElements = 0;
    std::int32_t maxUseDepth = 0;
};

// The limits every caller passes: 2 MiB of markup, 20,000 elements, 8 levels of use.
inline constexpr SanitizeLimits kObjectMarkupLimits {2097152, 20000, 8};

// What use expansion and style inlining may add to a tree, as a multiple of
// maxBytes: a long path copied by thousands of uses, or a sheet of many rules
// matching every element, would otherwise exhaust memory.
inline constexpr std::uint64_t kMaxGrowthFactor = 16;

// The declarations style inlining may write over all elements of one markup.
inline constexpr std::uint64_t kMaxInlinedStyleBytes = kMaxGrowthFactor * kObjectMarkupLimits.maxBytes;

enum class SanitizeStatus : std::int32_t {
    Ok = 0,
    Malformed = 1,
    RasterImage = 2,
    TooLarge = 3,
    TooManyElements = 4,
    BadUse = 5,
    Unsupported = 6,
    BadStyleSheet = 7,
};

struct SanitizeResult
{
    SanitizeStatus status = SanitizeStatus::Ok;
    // Empty unless Ok.
    std::string markup;
    // SVG user units (96 per inch); 0 unless Ok.
    double nativeW = 0.0;
    double nativeH = 0.0;
    // Technical; empty for Ok and RasterImage.
    std::string message;
};

// Elements of the subtree, the node included when it is one.
std::uint64_t countElements(const pugi::xml_node &node);
// "%.10g" in the C locale without trailing zeros; "0" for either zero.
std::string formatCompactNumber(double value);

// Empty when the name has no ':'.
std::string_view namePrefix(std::string_view name);

}  // namespace rv::tmpl
