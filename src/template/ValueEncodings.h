#pragma once

// The small encodings of template SVG values, shared by its writer and reader
// so both agree byte for byte. Bytes from 0x80 up are never interpreted; the
// decoders give no value rather than a partial result.

#include "text/TextSvgWriter.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rv::tmpl {

using NamedValue = std::pair<std::string, std::string>;

// The text writer's escape: the five entities, CR as "&#13;", what XML 1.0
// can't hold dropped or replaced.
std::string escapeXml(std::string_view text);
// Appends ` name="value"`, with LF as "&#10;" and tab as "&#9;" so they survive
// attribute-value normalisation.
void writeAttribute(std::ostream &out, std::string_view name, std::string_view value);
// Every byte but A-Z, a-z, 0-9 and "-._~" as "%XX" (upper-case hex).
std::string percentEncode(std::string_view text);
// "+" stays "+"; a "%" without two hex digits after it fails.
std::optional<std::string> percentDecode(std::string_view text);
// name=value pairs joined by "&", both sides percent-encoded.
std::string encodePairList(const std::vector<NamedValue> &pairs);
// Every piece needs a "=" and a non-empty decoded name; repeated names are kept.
std::optional<std::vector<NamedValue>> decodePairList(std::string_view text);

// Standard padded base64 without line breaks.
std::string base64Encode(std::string_view bytes);
// Standard alphabet; blanks anywhere are ignored, padding only at the end.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace rv::tmpl
