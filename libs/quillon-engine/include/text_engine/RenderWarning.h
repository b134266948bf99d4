#pragma once

// One warning of a render, merge or preflight. Codes 1 to 99 are errors that
// refuse the merge: 10 missing CSV column, 11 no usable CSV, 12 too few CSV
// rows, 13 malformed field, 20 to 29 a font lacks a signature glyph.

#include <cstdint>
#include <string>

namespace text_engine {

// Codes of the render's notices of text it left out: on a path, uses nested
// too deeply or copied too often, positions it can't read, lines past the
// bottom of their box, pictures and other objects the text held.
constexpr std::int32_t kTextOnPathCode = 300;
constexpr std::int32_t kUseLimitCode = 301;
constexpr std::int32_t kComplexPositioningCode = 302;
constexpr std::int32_t kHiddenOverflowCode = 305;
constexpr std::int32_t kEmbeddedObjectCode = 306;

constexpr bool leavesTextOut(std::int32_t code)
{
    return code == kTextOnPathCode || code == kUseLimitCode || code == kComplexPositioningCode
        || code == kHiddenOverflowCode || code == kEmbeddedObjectCode;
}

struct RenderWarning
{
    std::int32_t code = 0;
    std::string message;
    // Id of the source element the warning concerns; empty when none.
    std::string element_id;
};

}  // namespace text_engine
