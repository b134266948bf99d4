#include "gcodecore/svg/CssInlining.h"

#include "gcodecore/svg/SvgMarkupText.h"
#include "gcodecore/svg/XmlElementWalk.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace rvsvgcore {

namespace {

// Tab, line feed, vertical tab, form feed, carriage return and space.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameStart(char c)
{
    return isLetter(c) || c == '_' || c == '-';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

// The root's own style children come first, then the subtrees of later
// children before those of earlier ones: the order the stack gives.
std::vector<pugi::xml_node> collectStyleElements(const pugi::xml_node &root)
{
    std::vector<pugi::xml_node> styles;
    std::vector<pugi::xml_node> stack {root};
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (localName(child.name()) == "style")
                styles.push_back(child);
            else
                stack.push_back(child);
        }
    }
    return styles;
}

std::string styleSheetText(const std::vector<pugi::xml_node> &styles)
{
    std::string text;
    for (const pugi::xml_node &style : styles) {
        for (pugi::xml_node child = style.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                text += child.value();
        }
        text += '\n';
    }
    return text;
}

// Every marker, left to right, becomes one space. One pass over the text:
// replacing in place would move the rest of a huge sheet for each marker.
std::string replaceAll(const std::string &text, std::string_view marker)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
        out.append(text, from, at - from).push_back(' ');
        from = at + marker.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Each comment becomes one space, in one pass as above.
bool removeComments(std::string &text, std::string &error)
{
    if (text.size() < 2)
        return true;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*", from)) {
        const std::size_t close = text.find("*/", open + 2);
        if (close == std::string::npos) {
            error = "unterminated CSS comment";
            return false;
        }
        out.append(text, from, open - from).push_back(' ');
        from = close + 2;
    }
    out.append(text, from, std::string::npos);
    text = replaceAll(replaceAll(out, "<!--"), "-->");
    return true;
}

std::optional<std::string> readDeclarations(std::string_view body)
{
    std::string declarations;
    std::size_t begin = 0;
    while (begin <= body.size()) {
        const std::size_t end = std::min(body.find(';', begin), body.size());
        const std::string_view piece = trimSvgWhitespace(body.substr(begin, end - begin));
        begin = end + 1;
        if (piece.empty())
            continue;
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::string_view property = trimSvgWhitespace(piece.substr(0, colon));
        const std::string_view value = trimSvgWhitespace(piece.substr(colon + 1));
        if (property.empty() || value.empty() || value.find('\\') != std::string_view::npos
            || !hasOnlyLocalUrlReferences(value))
            return std::nullopt;
        if (!declarations.empty())
            declarations += ';';
        declarations.append(property).append(":").append(value);
    }
    return declarations;
}

std::optional<CssRule> readSelector(std::string_view piece)
{
    CssRule rule;
    if (!piece.empty() && piece.front() == '.') {
        rule.kind = CssSelectorKind::Class;
        rule.specificity = 10;
        piece.remove_prefix(1);
    } else if (!piece.empty() && piece.front() == '#') {
        rule.kind = CssSelectorKind::Id;
        rule.specificity = 100;
        piece.remove_prefix(1);
    }
    if (piece.empty() || !isNameStart(piece.front()) || !std::all_of(piece.begin(), piece.end(), isNameChar))
        return std::nullopt;
    rule.name = piece;
    return rule;
}

bool readSelectors(
    std::string_view text, const std::string &declarations, std::vector<CssRule> &rules, std::string &error)
{
    if (text.empty())
        return true;
    // A comma right before the block adds no further selector.
    if (text.back() == ',')
        text.remove_suffix(1);
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find(',', begin), text.size());
        const std::string_view piece = trimSvgWhitespace(text.substr(begin, end - begin));
        begin = end + 1;
        std::optional<CssRule> rule = readSelector(piece);
        if (!rule) {
            error = "unsupported CSS selector '" + std::string(piece) + "'";
            return false;
        }
        rule->declarations = declarations;
        rule->index = rules.size();
        rules.push_back(std::move(*rule));
    }
    return true;
}

bool readRules(std::string_view text, std::vector<CssRule> &rules, std::string &error)
{
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at == text.size())
            return true;
        if (text[at] == '@') {
            error = "CSS at-rule";
            return false;
        }
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            error = "CSS selector without a block";
            return false;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            error = "unterminated CSS block";
            return false;
        }
        const std::string_view body = text.substr(open + 1, close - open - 1);
        if (body.find('{') != std::string_view::npos) {
            error = "nested CSS block";
            return false;
        }
        const std::optional<std::string> declarations = readDeclarations(body);
        if (!declarations) {
            error = "unsupported CSS declarations '" + std::string(trimSvgWhitespace(body)) + "'";
            return false;
        }
        if (!readSelectors(text.substr(at, open - at), *declarations, rules, error))
            return false;
        at = close + 1;
    }
}

// Rules by what they match, so each element meets only its own rules. Rules
// without declarations add nothing but still give the element a style.
struct RuleIndex
{
    struct Entry
    {
        bool matched = false;
        std::vector<const CssRule *> rules;
    };
    using Map = std::map<std::string, Entry, std::less<>>;
    std::array<Map, 3> byKind;

    explicit RuleIndex(const std::vector<CssRule> &rules)
    {
        for (const CssRule &rule : rules) {
            Entry &entry = byKind[static_cast<std::size_t>(rule.kind)][rule.name];
            entry.matched = true;
            if (!rule.declarations.empty())
                entry.rules.push_back(&rule);
        }
    }
};

struct PendingStyle
{
    pugi::xml_node element;
    std::string style;
};

class StyleBuilder
{
public:
    StyleBuilder(const RuleIndex &index, std::uint64_t maxBytes)
        : index_(index)
        , maxBytes_(maxBytes)
    { }

    // False once the declarations written for all elements pass the bound.
    bool add(const pugi::xml_node &element)
    {
        matched_ = false;
        matches_.clear();
        if (!take(CssSelectorKind::Type, localName(element.name())))
            return false;
        std::set<std::string_view> words;
        const std::string_view classes = element.attribute("class").value();
        for (std::size_t at = 0; at < classes.size();) {
            while (at < classes.size() && isBlank(classes[at]))
                ++at;
            std::size_t end = at;
            while (end < classes.size() && !isBlank(classes[end]))
                ++end;
            if (end > at && words.insert(classes.substr(at, end - at)).second
                && !take(CssSelectorKind::Class, classes.substr(at, end - at)))
                return false;
            at = end;
        }
        if (const pugi::xml_attribute id = element.attribute("id");
            id && !take(CssSelectorKind::Id, id.value()))
            return false;
        if (matched_)
            pending_.push_back({element, styleText(element)});
        return true;
    }

    void apply()
    {
        for (PendingStyle &pending : pending_) {
            pugi::xml_attribute attribute = pending.element.attribute("style");
            if (!attribute)
                attribute = pending.element.append_attribute("style");
            attribute.set_value(pending.style.c_str());
        }
    }

private:
    bool take(CssSelectorKind kind, std::string_view key)
    {
        const RuleIndex::Map &map = index_.byKind[static_cast<std::size_t>(kind)];
        const auto found = map.find(key);
        if (found == map.end())
            return true;
        matched_ = true;
        for (const CssRule *rule : found->second.rules) {
            bytes_ += rule->declarations.size() + 1;
            if (bytes_ > maxBytes_)
                return false;
            matches_.push_back(rule);
        }
        return true;
    }

    // More specific rules later, equals in source order; the element's own style last.
    std::string styleText(const pugi::xml_node &element)
    {
        std::sort(matches_.begin(), matches_.end(), [](const CssRule *l, const CssRule *r) {
            return l->specificity != r->specificity ? l->specificity < r->specificity : l->index < r->index;
        });
        std::string style;
        for (const CssRule *rule : matches_) {
            if (!style.empty())
                style += ';';
            style += rule->declarations;
        }
        const std::string_view own = trimSvgWhitespace(element.attribute("style").value());
        if (!own.empty()) {
            if (!style.empty())
                style += ';';
            style += own;
        }
        return style;
    }

    const RuleIndex &index_;
    const std::uint64_t maxBytes_;
    std::vector<const CssRule *> matches_;
    std::vector<PendingStyle> pending_;
    std::uint64_t bytes_ = 0;
    bool matched_ = false;
};

}  // namespace

bool inlineStyleSheets(pugi::xml_node root, std::string &error, std::uint64_t maxWrittenBytes)
{
    const std::vector<pugi::xml_node> styles = collectStyleElements(root);
    if (styles.empty())
        return true;
    std::string text = styleSheetText(styles);
    std::vector<CssRule> rules;
    if (!removeComments(text, error) || !readRules(text, rules, error))
        return false;
    if (!applyCssRules(root, rules, maxWrittenBytes)) {
        error = "inlined styles larger than " + std::to_string(maxWrittenBytes) + " bytes";
        return false;
    }
    for (pugi::xml_node style : styles)
        style.parent().remove_child(style);
    return true;
}

bool applyCssRules(pugi::xml_node element, const std::vector<CssRule> &rules, std::uint64_t maxWrittenBytes)
{
    if (rules.empty())
        return true;
    const RuleIndex index(rules);
    StyleBuilder builder(index, maxWrittenBytes);
    bool withinBound = element.type() != pugi::node_element || builder.add(element);
    forEachDescendantElement(
        element, [&](const pugi::xml_node &child) { withinBound = withinBound && builder.add(child); });
    if (withinBound)
        builder.apply();
    return withinBound;
}

void removeClassAttributes(pugi::xml_node root)
{
    root.remove_attribute("class");
    forEachDescendantElement(root, [](pugi::xml_node element) { element.remove_attribute("class"); });
}

std::string inlineDocumentStyleSheets(const std::string &text, std::string &error)
{
    error.clear();
    // Most documents carry no style element: they are not read as a tree here.
    if (text.find("<style") == std::string::npos && text.find(":style") == std::string::npos)
        return text;
    pugi::xml_document document;
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;
    if (!document.load_buffer(text.data(), text.size(), options))
        return text;
    const pugi::xml_node root = document.document_element();
    if (collectStyleElements(root).empty())
        return text;
    if (!inlineStyleSheets(root, error, kDocumentStyleGrowth * text.size()))
        return text;
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return std::move(out).str();
}

}  // namespace rvsvgcore
