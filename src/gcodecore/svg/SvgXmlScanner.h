#pragma once

// The parser's minimal XML scanner. It works in place: it writes zero bytes
// into the text to terminate names and values. Its quirks are part of the
// accepted format: values must be quoted, entities are not decoded, a name
// runs to the first blank (so "<g/>" names "g/"), at most 127 attributes are
// read per tag, and character data is skipped.

namespace rvsvgcore::svgparse {

constexpr int kMaxXmlAttributes = 127;

// attributes: name, value, name, value, ..., null.
using XmlStartHandler = void (*)(void *context, const char *name, const char **attributes);
using XmlEndHandler = void (*)(void *context, const char *name);

void nsvgParseXML(char *text, XmlStartHandler onStart, XmlEndHandler onEnd, void *context);

}  // namespace rvsvgcore::svgparse
