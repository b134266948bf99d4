#pragma once

#include "gcodecore/svg/SvgImage.h"

#include <string>

namespace rv::svg {

// Parses document text in millimetres at 96 dpi, and clips a composed
// template page at its page rectangle. The parser works in place, so the
// text is taken by value. Null when the parser fails; free with nsvgDelete.
NSVGimage *parseDocument(std::string text);

}  // namespace rv::svg
