#pragma once

// Style sheets of outside markup folded into style attributes, so the rest of
// the program reads presentation from style and presentation attributes only.
// Template markup takes only simple type, class and id selectors (also in
// groups) and plain property:value declarations, and anything else refuses its
// sheet. A drawing's sheet also takes compound selectors (rect.a, g#b.c, *)
// joined by child and descendant combinators; whatever else it holds (at-rules,
// pseudo-classes, attribute selectors, sibling combinators, declarations with
// outside references) is skipped and named, and the rest still applies.

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rvsvgcore {

// A sheet of many rules that match every element could write far more than
// the markup holds: document text may grow by at most this factor.
inline constexpr std::uint64_t kDocumentStyleGrowth = 16;

enum class CssSelectorKind : int { Type = 0, Class = 1, Id = 2 };

// What one element must be: an empty type is any element.
struct CssCompound
{
    std::string type;
    std::vector<std::string> classes;
    std::string id;
};

// An ancestor the element must have: the parent (child combinator) or any ancestor.
struct CssAncestor
{
    CssCompound compound;
    bool parentOnly = false;
};

// One per selector; the selectors of a group share their block's declarations.
struct CssRule
{
    // The part of the element's own compound that rules are found by: its id,
    // else its first class, else its type ("*" for any element).
    CssSelectorKind kind = CssSelectorKind::Type;
    // Without the leading "." or "#".
    std::string name;
    // The element's own compound beyond `name`, and its ancestors, nearest first.
    CssCompound subject;
    std::vector<CssAncestor> ancestors;
    // property:value pairs joined by ";"; empty for an empty block.
    std::string declarations;
    // 1 for each type, 10 for each class, 100 for each id.
    int specificity = 1;
    // Rules read before this one.
    std::size_t index = 0;
};

// Reads the text of every style element below the root, writes the matching
// declarations in front of each element's own style and removes the style
// elements. On false the error holds why and the tree is untouched; that
// includes declarations passing maxWrittenBytes over all elements.
bool inlineStyleSheets(pugi::xml_node root, std::string &error, std::uint64_t maxWrittenBytes);
// Applies the rules to the element and all its descendant elements. False,
// with nothing changed, when the declarations it would write pass maxWrittenBytes.
bool applyCssRules(pugi::xml_node element, const std::vector<CssRule> &rules, std::uint64_t maxWrittenBytes);
void removeClassAttributes(pugi::xml_node root);

// A drawing's sheet: the rules it reads apply, those it skips are named in
// `skipped` (a selector, an at-rule's keyword, a declaration). False, with the
// tree untouched, only when the declarations would pass maxWrittenBytes.
bool inlineDrawingStyleSheets(pugi::xml_node root, std::vector<std::string> &skipped, std::string &error,
    std::uint64_t maxWrittenBytes);

// Document text with its style sheets inlined, so classes and ids carry their
// paint and display to the parser; `skipped` names what was left out. The
// text comes back unchanged when it has no style element or isn't
// well-formed, and also when the sheet would grow the text past
// kDocumentStyleGrowth times: then `skipped` holds the one reason.
std::string inlineDocumentStyleSheets(std::string text, std::vector<std::string> &skipped);

}  // namespace rvsvgcore
