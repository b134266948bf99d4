/*
 * Reads facts from a parsed SVG tree without changing it: which elements match, what text they
 * hold, which ids they refer to and how long a length is in millimetres. The walks are loops with
 * their own stack or with parent links, so nesting depth costs no call stack. Id collection
 * combines three sources, namely link attributes, url() values and style sheet text, in one set.
 */
#include "template/ImportHelpers.h"

#include "template/AsciiText.h"
#include "template/Lengths.h"

#include <array>
#include <cstring>
#include <vector>

namespace rv::tmpl {

namespace {

bool isIdEnd(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\'' || c == ')';
}

bool isSelectorChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || detail::isDigit(c) || c == '_' || c == '-';
}

void addUrlIds(std::string_view value, std::set<std::string> &ids)
{
    // Takes several references from one value, as the search goes on one character after the last
    // hit. For "url( '#clip' )" the blank and the quote are skipped, '#' is found at 6, and the id
    // runs from 7 to the closing quote: "clip".
    for (std::size_t at = value.find("url("); at != std::string_view::npos; at = value.find("url(", at + 1)) {
        std::size_t i = at + 4;
        while (i < value.size()
            && (value[i] == '\t' || value[i] == '\n' || value[i] == '\r' || value[i] == ' ' || value[i] == '"'
                || value[i] == '\''))
            ++i;
        // A url() that does not start with '#' points to something other than an id in this
        // document.
        if (i >= value.size() || value[i] != '#')
            continue;
        const std::size_t start = ++i;
        while (i < value.size() && !isIdEnd(value[i]))
            ++i;
        if (i > start)
            ids.emplace(value.substr(start, i - start));
    }
}

void addStyleSheetIds(std::string_view css, std::set<std::string> &ids)
{
    // Scans the raw text without parsing CSS, so the set may hold more than real ids: the colour
    // "#fff" adds "fff" just as the selector "#logo" adds "logo". A caller can rely on a name
    // being mentioned, not on an element having it.
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css[i] != '#')
            continue;
        std::size_t end = i + 1;
        while (end < css.size() && isSelectorChar(css[end]))
            ++end;
        if (end > i + 1)
            ids.emplace(css.substr(i + 1, end - i - 1));
    }
}

}  // namespace

std::string_view trimWhitespace(std::string_view text)
{
    return detail::trimBlanks(text);
}

bool isElementNamed(const pugi::xml_node &node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

bool anyElementMatches(const pugi::xml_node &node, const NodePredicate &predicate)
{
    // Iterative, so deep documents can't exhaust the stack.
    std::vector<pugi::xml_node> pending {node};
    while (!pending.empty()) {
        const pugi::xml_node n = pending.back();
        pending.pop_back();
        if (n.type() == pugi::node_element && predicate(n))
            return true;
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                children.push_back(c);
        // Children go on the stack in reverse, so the first child is popped first and the
        // predicate sees elements in document order.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return false;
}

bool isNonEmptyStyleElement(const pugi::xml_node &node)
{
    // The trimmed view points into the temporary string, which lives until the end of this
    // expression. Storing the view and using it later would leave it dangling.
    return isElementNamed(node, "style") && !trimWhitespace(textContentOf(node)).empty();
}

std::string textContentOf(const pugi::xml_node &node)
{
    std::string text;
    // Walks in pre-order without a stack. Text inside nested elements is joined with nothing in
    // between: "a", then a tspan with "b", gives "ab".
    for (pugi::xml_node n = node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until a sibling is left to visit. Arriving at `node` means its subtree is
        // finished, and stopping there keeps the text of its siblings out.
        while (n && n != node && !n.next_sibling())
            n = n.parent();
        if (!n || n == node)
            break;
        n = n.next_sibling();
    }
    return text;
}

bool hasElementChild(const pugi::xml_node &node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return true;
    return false;
}

std::set<std::string> collectReferencedIds(const pugi::xml_node &node)
{
    std::set<std::string> ids;
    std::vector<pugi::xml_node> pending {node};
    while (!pending.empty()) {
        const pugi::xml_node n = pending.back();
        pending.pop_back();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            pending.push_back(c);
        if (n.type() != pugi::node_element)
            continue;
        for (const pugi::xml_attribute &a : n.attributes()) {
            const std::string_view name = a.name();
            if (name == "href" || name == "xlink:href") {
                const std::string_view v = trimWhitespace(a.value());
                // A bare "#" names no id and is left out.
                if (v.size() > 1 && v.front() == '#')
                    ids.emplace(v.substr(1));
            }
            addUrlIds(a.value(), ids);
        }
        if (std::strcmp(n.name(), "style") == 0)
            addStyleSheetIds(textContentOf(n), ids);
    }
    return ids;
}

int countBackgroundTexts(const pugi::xml_node &node)
{
    static const std::array<const char *, 6> kSkipped {
        "defs", "clipPath", "mask", "symbol", "pattern", "marker"};
    int count = 0;
    std::vector<pugi::xml_node> pending {node};
    while (!pending.empty()) {
        const pugi::xml_node n = pending.back();
        pending.pop_back();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            bool skipped = false;
            for (const char *name : kSkipped)
                skipped = skipped || std::strcmp(c.name(), name) == 0;
            // Skipped containers are not pushed, so text at any depth inside them stays uncounted.
            if (skipped)
                continue;
            if (std::strcmp(c.name(), "text") == 0)
                ++count;
            pending.push_back(c);
        }
    }
    return count;
}

std::optional<double> lengthToMm(std::string_view text, double mmPerUserUnit)
{
    const auto split = splitNumberUnit(text);
    if (!split || !(split->first > 0.0))
        return std::nullopt;
    const auto &[number, unit] = *split;
    // Absolute units come first because they ignore the scale; each of them has a table entry, so
    // the factor can be dereferenced. "1in" gives 1 × 96 × 25.4 / 96 = 25.4, while "10px" at 0.5
    // mm per user unit gives 5.
    if (isAbsoluteUnit(unit))
        return number * *unitToPxFactor(unit) * 25.4 / 96.0;
    if (unit.empty() || unit == "px")
        return number * mmPerUserUnit;
    return std::nullopt;
}

}  // namespace rv::tmpl
