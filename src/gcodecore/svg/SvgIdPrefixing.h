#pragma once

// Renaming the ids of an element subtree so that markup from different
// sources can share one document, with every reference to a renamed id
// inside the subtree rewritten: href and xlink:href, url(#...) in any
// attribute value, and id selectors and url(#...) in style elements.

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

// Old id -> new id, only for ids whose value changed.
using IdMap = std::map<std::string, std::string, std::less<>>;
// Old id -> wanted new id.
using IdMapper = std::function<std::string(const std::string &)>;

// Gives every id of the subtree (the node included) the mapper's value, kept
// unique against the subtree's own ids by "-2", "-3", ...; elements sharing
// an id keep sharing the new one. Returns the changed ids.
IdMap renameIds(pugi::xml_node node, const IdMapper &mapper);
// renameIds with prefix + "-" + id.
IdMap prefixAllIds(pugi::xml_node node, const std::string &prefix);

// The id attributes of the node and its descendants, in document order.
void collectIdAttributes(pugi::xml_node node, std::vector<pugi::xml_attribute> &list);
void rewriteReferences(pugi::xml_node node, const IdMap &idMap);
// Rewrites the url(#...) references of one text; with inStyleSheet also the
// bare #name selectors outside declaration blocks.
std::string replaceReferencesInText(std::string_view text, const IdMap &idMap, bool inStyleSheet);

}  // namespace rvsvgcore
