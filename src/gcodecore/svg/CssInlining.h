#pragma once

// Style sheets of outside markup folded into style attributes, so the rest of
// the program reads presentation from style and presentation attributes only.
// Only simple type, class and id selectors (also in groups) and plain
// property:value declarations are accepted; anything else refuses the sheet.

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

// One per selector; the selectors of a group share their block's declarations.
struct CssRule
{
    CssSelectorKind kind = CssSelectorKind::Type;
    // Without the leading "." or "#".
    std::string name;
    // property:value pairs joined by ";"; empty for an empty block.
    std::string declarations;
    // 1 type, 10 class, 100 id.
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

// Document text with its style sheets inlined, so classes and ids carry their
// paint and display to the parser. The text comes back unchanged when it has
// no style element or isn't well-formed, and also when the sheet is refused
// or would grow the text past kDocumentStyleGrowth times: then `error` says why.
std::string inlineDocumentStyleSheets(const std::string &text, std::string &error);

}  // namespace rvsvgcore
