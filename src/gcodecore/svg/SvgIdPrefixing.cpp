/*
 * Renaming runs in two passes over the subtree: the first settles a new value for every id and
 * records the changes in a map, the second walks the elements again and swaps the references found
 * in that map. The order matters, since a reference may come before the element it names. Text is
 * rewritten by one routine for both attributes and style sheets, with a brace counter telling
 * selectors from declaration values. The map is the only state passed between the passes.
 */
#include "gcodecore/svg/SvgIdPrefixing.h"

#include "gcodecore/svg/SvgReferenceScanner.h"
#include "gcodecore/svg/XmlElementWalk.h"

#include <set>

namespace rvsvgcore {

namespace {

// Calls visit for `node` (when it is an element) and every element below it.
template <typename Visit> void forEachElement(pugi::xml_node node, Visit visit)
{
    if (node.type() == pugi::node_element)
        visit(node);
    forEachDescendantElement(node, visit);
}

std::string_view trimmedBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Null means the id kept its value or is not in the subtree, and callers then leave the reference
// alone. The pointer is into idMap, so it holds only while that entry stays.
const std::string *renamed(const IdMap &idMap, std::string_view id)
{
    const auto found = idMap.find(id);
    return found == idMap.end() ? nullptr : &found->second;
}

// Does not record its result; the caller must add it to `taken` before the next call. With "a" and
// "a-2" taken, candidate "a" gives "a-3".
std::string uniqueId(const std::string &candidate, const std::set<std::string> &taken)
{
    if (!taken.contains(candidate))
        return candidate;
    for (unsigned long suffix = 2;; ++suffix) {
        std::string numbered = candidate + "-" + std::to_string(suffix);
        if (!taken.contains(numbered))
            return numbered;
    }
}

void rewriteHref(pugi::xml_attribute attribute, const IdMap &idMap)
{
    const std::string_view value = trimmedBlanks(attribute.value());
    // A lone "#" names no id, and a value such as "other.svg#a" points outside this document, so
    // both stay as they are.
    if (value.size() < 2 || value.front() != '#')
        return;
    if (const std::string *newId = renamed(idMap, value.substr(1)))
        attribute.set_value(("#" + *newId).c_str());
}

void rewriteElement(pugi::xml_node element, const IdMap &idMap)
{
    for (pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name(attribute.name());
        if (name == "href" || name == "xlink:href") {
            rewriteHref(attribute, idMap);
            continue;
        }
        const std::string_view value(attribute.value());
        if (value.find("url(") == std::string_view::npos)
            continue;
        // Outside a style sheet a bare #name may be a colour, as in "fill:#abc", so only url
        // references are replaced.
        const std::string rewritten = replaceReferencesInText(value, idMap, false);
        if (rewritten != value)
            attribute.set_value(rewritten.c_str());
    }
    if (std::string_view(element.name()) != "style")
        return;
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
            continue;
        const std::string_view text(child.value());
        const std::string rewritten = replaceReferencesInText(text, idMap, true);
        if (rewritten != text)
            child.set_value(rewritten.c_str());
    }
}

// Brace depth of a style sheet, counted up to a position as the scan goes on.
class BraceDepth
{
public:
    explicit BraceDepth(std::string_view text)
        : text_(text)
    { }

    // Positions must not decrease between calls, as counting never goes back. The character at
    // `position` itself is not counted: in "#a{fill:#abc}" the depth is 0 at position 0 and 1 at
    // position 8.
    int at(std::size_t position)
    {
        for (; counted_ < position; ++counted_) {
            if (text_[counted_] == '{')
                ++depth_;
            else if (text_[counted_] == '}' && depth_ > 0)
                --depth_;
        }
        return depth_;
    }

private:
    std::string_view text_;
    std::size_t counted_ = 0;
    int depth_ = 0;
};

}  // namespace

IdMap renameIds(pugi::xml_node node, const IdMapper &mapper)
{
    IdMap changed;
    if (!node)
        return changed;
    std::vector<pugi::xml_attribute> ids;
    collectIdAttributes(node, ids);
    // Holds all old ids before any is renamed, so a new id cannot clash with one still to be
    // visited. With prefix "p", ids "a" and "p-a" become "p-a-2" and "p-p-a".
    std::set<std::string> taken;
    for (const pugi::xml_attribute id : ids)
        taken.insert(id.value());

    std::map<std::string, std::string> assigned;
    for (pugi::xml_attribute id : ids) {
        const std::string oldId = id.value();
        auto decided = assigned.find(oldId);
        if (decided == assigned.end()) {
            const std::string candidate = mapper(oldId);
            // An unchanged id is already in `taken`, so passing it to uniqueId would wrongly
            // number it.
            std::string newId = candidate == oldId ? oldId : uniqueId(candidate, taken);
            taken.insert(newId);
            decided = assigned.emplace(oldId, std::move(newId)).first;
        }
        if (decided->second == oldId)
            continue;
        id.set_value(decided->second.c_str());
        changed[oldId] = decided->second;
    }
    if (!changed.empty())
        rewriteReferences(node, changed);
    return changed;
}

IdMap prefixAllIds(pugi::xml_node node, const std::string &prefix)
{
    return renameIds(node, [&prefix](const std::string &id) { return prefix + "-" + id; });
}

void collectIdAttributes(pugi::xml_node node, std::vector<pugi::xml_attribute> &list)
{
    forEachElement(node, [&list](pugi::xml_node element) {
        if (const pugi::xml_attribute id = element.attribute("id"))
            list.push_back(id);
    });
}

void rewriteReferences(pugi::xml_node node, const IdMap &idMap)
{
    forEachElement(node, [&idMap](pugi::xml_node element) { rewriteElement(element, idMap); });
}

std::string replaceReferencesInText(std::string_view text, const IdMap &idMap, bool inStyleSheet)
{
    std::string out;
    std::size_t copied = 0;
    BraceDepth depth(text);
    for (auto match = findReference(text, 0); match; match = findReference(text, match->end)) {
        const std::string_view id = text.substr(match->idBegin, match->idEnd - match->idBegin);
        const bool isUrl = match->kind == ReferenceMatch::Url;
        // A skipped match leaves `copied` where it was, so its text goes out unchanged with the
        // next append.
        if (!isUrl && (!inStyleSheet || depth.at(match->begin) != 0))
            continue;
        const std::string *newId = renamed(idMap, id);
        if (!newId)
            continue;
        out.append(text.substr(copied, match->begin - copied));
        if (isUrl) {
            out += "url(";
            if (match->quote)
                out += match->quote;
            out += '#';
            out += *newId;
            if (match->quote)
                out += match->quote;
            out += ')';
        } else {
            out += '#';
            out += *newId;
        }
        copied = match->end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace rvsvgcore
