#pragma once

// CSS lengths of template SVG, in user units at 96 per inch.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rv::tmpl {

// A finite decimal number and the rest of the text, trimmed and lower-cased
// in ASCII ("12.5 MM" gives 12.5 and "mm"). Blanks around are ignored.
std::optional<std::pair<double, std::string>> splitNumberUnit(std::string_view text);
// User units per unit for "", px, pt, pc, mm, cm, in and q; none for any other
// unit (%, em, ex, ...). Compared exactly.
std::optional<double> unitToPxFactor(std::string_view unit);
// pt, pc, mm, cm, in and q.
bool isAbsoluteUnit(std::string_view unit);
std::optional<double> parseLengthPx(std::string_view text);
std::optional<double> parseLengthMm(std::string_view text);

}  // namespace rv::tmpl
