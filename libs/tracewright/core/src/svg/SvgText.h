#pragma once

#include <string>
#include <string_view>

#include "tracewright/color/Color.h"

namespace tracewright::svg {

// Host of the namespaces of both SVG dialects of the library: the writer's
// "/svg/tracewright" and the importer's "/svg/draw".
inline constexpr std::string_view kNamespaceHost = "http://tracewright.rivvel.dev";
inline constexpr std::string_view kWriterNamespacePath = "/svg/tracewright";
inline constexpr std::string_view kImporterNamespacePath = "/svg/draw";

std::string namespace_uri(std::string_view path);

// "#RRGGBB", upper case; alpha is never written.
std::string rgb_hex(const Color &color);

// The pigment name a layer of this colour carries ("Black", "Ultramarine", …);
// any other colour is named by its hex digits without the '#'.
std::string pigment_layer_name(const Color &color);

// Appends name="value"; the value goes as it is.
void append_attribute(std::string &out, std::string_view name, std::string_view value);

// Text for a double-quoted attribute value: the five XML special characters
// become entities.
std::string escape_xml(std::string_view text);

// Text for the inside of a comment: no "--" survives ("a--b" gives "a- -b").
std::string comment_safe(std::string_view text);

// The local clock in a strftime format; empty when it can't be had.
std::string local_time_text(const char *format);

// An attribute name part: ASCII letters, digits, '-', '_' and '.' are kept,
// every other byte becomes '_'.
std::string name_safe(std::string_view text);

}  // namespace tracewright::svg
