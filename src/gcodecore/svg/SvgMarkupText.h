#pragma once

// Small text helpers for SVG markup held in element trees, shared by the
// style-sheet inlining here and the template's sanitizer passes. Names
// compare byte for byte.

#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

// Space, tab, line feed, form feed and carriage return off both ends; a
// vertical tab stays.
std::string_view trimSvgWhitespace(std::string_view text);
// Every url( ... ) reference, "URL(" too, in order; empty ones included.
std::vector<std::string> urlReferences(std::string_view text);
// Every reference is "#" and at least one more character; none passes.
bool hasOnlyLocalUrlReferences(std::string_view text);
// The part after the last ':'.
std::string_view localName(std::string_view name);

}  // namespace rvsvgcore
