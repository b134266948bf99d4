#pragma once

// Markers that run text carries until the render reads it.

namespace text_engine {

// Stands for one literal backslash in document text; never a merge field.
inline constexpr char kLiteralBackslashToken[] = "{{\\}}";

}  // namespace text_engine
