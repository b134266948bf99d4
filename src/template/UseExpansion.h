#pragma once

// use elements replaced by plain copies of what they reference, and symbol
// elements dissolved, within the limits of one sanitizing call: chains of at
// most maxUseDepth references, no cycles, and no more than maxElements
// elements (nor kMaxGrowthFactor × maxBytes of copied names, values and
// text) after expansion.

#include "template/SanitizeRecords.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rv::tmpl {

struct UseExpansionContext
{
    explicit UseExpansionContext(const SanitizeLimits &callLimits)
        : limits(callLimits)
    { }

    const SanitizeLimits &limits;
    // Elements of the tree as it grows.
    std::uint64_t total = 0;
    // Names, values and text the copies have added.
    std::uint64_t copiedBytes = 0;
    // The first element with each id.
    std::map<std::string, pugi::xml_node, std::less<>> idIndex;
    // Targets being expanded or measured, innermost last.
    std::vector<std::string> expansionStack;
    std::map<std::string, int, std::less<>> depthMemo;
    SanitizeStatus status = SanitizeStatus::Ok;
    std::string message;
};

void buildIdIndex(UseExpansionContext &context, const pugi::xml_node &document);
// The deepest use chain below the node; -1 after a failure set in the context.
int useNestingDepth(UseExpansionContext &context, const pugi::xml_node &node);
// Expands every use below the node; false after a failure set in the context.
bool expandUseElements(UseExpansionContext &context, pugi::xml_node node);
bool expandUse(UseExpansionContext &context, pugi::xml_node use);
void removeUnresolvedUse(UseExpansionContext &context, pugi::xml_node use);
// The use's attribute when it is a length above 0, else the symbol's when it
// parses and is above 0, else the default.
double symbolViewportSize(
    const pugi::xml_node &use, const pugi::xml_node &symbol, const char *attribute, double defaultSize);
void stripIds(pugi::xml_node node);
// Resources and style sheets inside a symbol move out in front of it first,
// so the expanded copies (which carry no ids) still find them.
void removeSymbolElements(pugi::xml_node root);

// The whole step over the root after forbidden content is gone: measure the
// chains, expand, dissolve the symbols. On false the context holds why.
bool expandUsesAndSymbols(UseExpansionContext &context, pugi::xml_node root);

}  // namespace rv::tmpl
