#pragma once

// The gate every template object's SVG markup passes: within fixed limits,
// raster images refused; scripting, animation, foreign content and outside
// references removed; use elements expanded, symbols dissolved, nested svg
// flattened and style sheets inlined. No state survives a call; a failure
// returns a status with a technical message and leaves no markup.

#include "template/SanitizeRecords.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace rv::tmpl {

// What sanitizeComposedObject does with an id that lacks the object's prefix.
enum class ForeignIdPolicy : int { Reject = 0, Reprefix = 1 };

// Stored object markup (a fragment without an svg root of its own), checked
// and cleaned again; on Ok the size is the one given.
SanitizeResult sanitizeComposedObject(const std::string &markup, const std::string &objectId, double nativeW,
    double nativeH, ForeignIdPolicy policy, const SanitizeLimits &limits);
// A whole SVG document turned into one g of object markup whose ids carry the
// object's prefix, with the native size of its viewBox or width and height.
SanitizeResult normalizeSvgRoot(
    const std::string &markup, const std::string &objectId, const SanitizeLimits &limits);
// A template background: a whole drawing that keeps its structure, ids, size
// and editor attributes, and loses only what could run or reach outside:
// scripting, animation, foreign and embedded content, event handlers, outside
// hrefs and url()s, style sheets that import or point outside, processing
// instructions and the document type. On Ok the markup is the cleaned
// document, byte for byte the input when nothing had to go (and empty input
// stays empty); text that doesn't parse as an svg document fails.
SanitizeResult sanitizeBackgroundSvg(const std::string &svgBytes);
// The shared pipeline: fills the document, sets root to its sanitized svg
// element, and returns Ok (markup and size empty) or the failure.
SanitizeResult sanitizeSvgTree(pugi::xml_document &document, pugi::xml_node &root, const std::string &markup,
    const SanitizeLimits &limits);
// The sentence shown to users, built from the limits, never from what was measured.
std::string sanitizeFailureMessage(SanitizeStatus status, const SanitizeLimits &limits);

// Removes comments, processing instructions, prefixed elements other than
// svg:, and scripting, animation and embedded content below the node; a and
// switch become g; disallowed attributes go.
void removeForbiddenElements(pugi::xml_node node);
bool isAttributeAllowed(const pugi::xml_attribute &attribute);
// Removes hrefs and url() references that name no id of the tree; a style
// keeps the declarations that still resolve.
void dropDanglingReferences(pugi::xml_node root);
// The deepest node of any kind; the document's children are at depth 1.
std::uint64_t maxNodeDepth(const pugi::xml_document &document);
bool hasXlinkAttributes(const pugi::xml_node &node);
// An element named svg below the node.
bool hasNestedSvg(const pugi::xml_node &node);

}  // namespace rv::tmpl
