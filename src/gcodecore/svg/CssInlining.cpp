/*
 * Folds the CSS of style elements into the style attribute of the elements its rules match. The
 * joined sheet text passes through comment removal, is read into a flat list of CssRule, and is
 * then indexed by id, class or type for a walk over the tree. Two modes share this path: with a
 * null list in Reading the first unsupported piece fails the sheet, otherwise the piece is named
 * and passed over. Styles for the whole tree are worked out before the first attribute is written,
 * and the style elements go last, so a refusal leaves the tree as it was.
 */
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

// A digit can't begin a name: .a1 is read, .1a is not. Bytes beyond ASCII are neither letters nor
// digits, so a selector holding them isn't accepted in either mode.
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
    // An explicit stack keeps deeply nested drawings from using up the call stack. Style elements
    // are collected but not pushed, so nothing inside one is searched.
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
        // All sheets are read as one text, so the line break keeps the last word of one from
        // running into the first word of the next.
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

// What a reading leaves out, and whether anything outside the subset refuses the sheet.
struct Reading
{
    // Null: the template subset, where the first unsupported piece fails the sheet.
    std::vector<std::string> *skipped = nullptr;

    bool lenient() const { return skipped != nullptr; }
    void skip(std::string_view what) const { skipped->emplace_back(trimSvgWhitespace(what)); }
};

// Each comment becomes one space, in one pass as above. A drawing's comment
// left open runs to the end of the sheet, as in any browser.
bool removeComments(std::string &text, const Reading &reading, std::string &error)
{
    if (text.size() < 2)
        return true;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*", from)) {
        // The search starts past both opening characters, so the star of the opening mark can't
        // double as the first character of the closing one.
        const std::size_t close = text.find("*/", open + 2);
        if (close == std::string::npos && !reading.lenient()) {
            error = "unterminated CSS comment";
            return false;
        }
        // The blank keeps the words around a comment apart: without it, rect and g with only a
        // comment between them would read as the name rectg.
        out.append(text, from, open - from).push_back(' ');
        from = close == std::string::npos ? text.size() : close + 2;
    }
    out.append(text, from, std::string::npos);
    // Only the marks themselves go; the rules between them stay.
    text = replaceAll(replaceAll(out, "<!--"), "-->");
    return true;
}

// A backslash begins a CSS escape. Values are handled here as plain text with no escape decoded,
// so one that holds a backslash is refused.
bool acceptedDeclaration(std::string_view property, std::string_view value)
{
    return !property.empty() && !value.empty() && value.find('\\') == std::string_view::npos
        && hasOnlyLocalUrlReferences(value);
}

// A drawing's declaration that can't be read is skipped on its own.
std::optional<std::string> readDeclarations(std::string_view body, const Reading &reading)
{
    // The result is normalised: " fill : red ; ; stroke: " gives fill:red, and in a drawing
    // "stroke:" is skipped because its value is empty. An empty body gives an empty string, which
    // is a success; nullopt comes only from a template sheet.
    std::string declarations;
    std::size_t begin = 0;
    // The bound includes body.size() so that text after the last semicolon is read too; begin then
    // becomes size + 1 and ends the loop.
    while (begin <= body.size()) {
        const std::size_t end = std::min(body.find(';', begin), body.size());
        const std::string_view piece = trimSvgWhitespace(body.substr(begin, end - begin));
        begin = end + 1;
        if (piece.empty())
            continue;
        // Splitting at the first colon leaves later ones in the value. Without a colon the value
        // stays empty and the piece is rejected below.
        const std::size_t colon = piece.find(':');
        const std::string_view property
            = colon == std::string_view::npos ? piece : trimSvgWhitespace(piece.substr(0, colon));
        const std::string_view value = colon == std::string_view::npos
            ? std::string_view()
            : trimSvgWhitespace(piece.substr(colon + 1));
        if (!acceptedDeclaration(property, value)) {
            if (!reading.lenient())
                return std::nullopt;
            reading.skip(piece);
            continue;
        }
        if (!declarations.empty())
            declarations += ';';
        declarations.append(property).append(":").append(value);
    }
    return declarations;
}

// Returns `at` itself when no name starts there, which callers take to mean that there is no name.
std::size_t nameEnd(std::string_view text, std::size_t at)
{
    if (at >= text.size() || !isNameStart(text[at]))
        return at;
    while (at < text.size() && isNameChar(text[at]))
        ++at;
    return at;
}

// A compound selector such as rect, .a, g#b.c or *; nullopt for anything else.
std::optional<CssCompound> readCompound(std::string_view text, int &specificity)
{
    // The specificity is added to, not set, so one total covers all compounds of a selector:
    // rect.a#b adds 1 + 10 + 100 = 111, and * adds nothing. After nullopt the total may hold part
    // of the failed compound, so the caller has to drop the whole rule.
    CssCompound compound;
    std::size_t at = 0;
    if (!text.empty() && text.front() == '*') {
        at = 1;
    } else if (const std::size_t end = nameEnd(text, 0); end > 0) {
        compound.type = text.substr(0, end);
        specificity += 1;
        at = end;
    }
    while (at < text.size()) {
        const char mark = text[at];
        const std::size_t end = nameEnd(text, at + 1);
        // A colon, bracket, plus or tilde arrives here as the mark, and so does a dot or hash with
        // no name after it. This is where pseudo-classes, attribute selectors and sibling
        // combinators are turned down.
        if ((mark != '.' && mark != '#') || end == at + 1)
            return std::nullopt;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        if (mark == '.') {
            compound.classes.emplace_back(name);
            specificity += 10;
        } else {
            // Two ids in one compound match no element; the one read last stands.
            compound.id = name;
            specificity += 100;
        }
        at = end;
    }
    return at > 0 ? std::optional(compound) : std::nullopt;
}

// Compounds joined by ">" or blanks, read from the element outward.
std::optional<CssRule> readComplexSelector(std::string_view piece)
{
    // The flag ties a compound to the one on its left: g > a rect gives (g, false), (a, true),
    // (rect, false).
    std::vector<std::pair<std::string_view, bool>> compounds;  // text, parent only
    bool parentOnly = false;
    std::size_t at = 0;
    while (at < piece.size()) {
        const bool blank = isBlank(piece[at]);
        if (blank || piece[at] == '>') {
            if (piece[at] == '>') {
                // The combinator needs a compound on its left and can't follow another combinator;
                // one left over at the end is caught after the loop.
                if (compounds.empty() || parentOnly)
                    return std::nullopt;
                parentOnly = true;
            }
            // Blanks leave parentOnly alone, so g > a and g>a read the same.
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < piece.size() && !isBlank(piece[end]) && piece[end] != '>')
            ++end;
        compounds.emplace_back(piece.substr(at, end - at), parentOnly);
        parentOnly = false;
        at = end;
    }
    if (compounds.empty() || parentOnly)
        return std::nullopt;
    CssRule rule;
    // The default of 1 is meant for a lone type; here readCompound builds the total up from 0.
    rule.specificity = 0;
    // Right to left, the last compound becomes the subject and the others its ancestors, nearest
    // first. The flag comes from i + 1 because it is stored with the compound to the right of the
    // combinator: g > a rect gives the ancestors (a, false), then (g, true).
    for (std::size_t i = compounds.size(); i-- > 0;) {
        std::optional<CssCompound> compound = readCompound(compounds[i].first, rule.specificity);
        if (!compound)
            return std::nullopt;
        if (i + 1 == compounds.size())
            rule.subject = std::move(*compound);
        else
            rule.ancestors.push_back({std::move(*compound), compounds[i + 1].second});
    }
    // What moves into name leaves the subject, since finding the rule under that name already
    // proves it. For rect.a.b the kind is Class and the name a, type rect and class b remain to be
    // tested, and the specificity is 21.
    CssCompound &subject = rule.subject;
    if (!subject.id.empty()) {
        rule.kind = CssSelectorKind::Id;
        rule.name = std::exchange(subject.id, {});
    } else if (!subject.classes.empty()) {
        rule.kind = CssSelectorKind::Class;
        rule.name = subject.classes.front();
        subject.classes.erase(subject.classes.begin());
    } else {
        rule.name = subject.type.empty() ? "*" : std::exchange(subject.type, {});
    }
    return rule;
}

// The default rule is already a type selector of specificity 1, so only a leading dot or hash
// changes it. What remains must be one whole name: rect.a, * and g rect all fail, as a dot, star
// or blank is no name character.
std::optional<CssRule> readSimpleSelector(std::string_view piece)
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

bool readSelectors(std::string_view text, const std::string &declarations, std::vector<CssRule> &rules,
    const Reading &reading, std::string &error)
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
        std::optional<CssRule> rule
            = reading.lenient() ? readComplexSelector(piece) : readSimpleSelector(piece);
        // An empty piece, as between the commas of a,,b, is dropped unnamed in a drawing but
        // refuses a template sheet.
        if (!rule && reading.lenient()) {
            if (!piece.empty())
                reading.skip(piece);
            continue;
        }
        if (!rule) {
            error = "unsupported CSS selector '" + std::string(piece) + "'";
            return false;
        }
        rule->declarations = declarations;
        // The position settles ties between rules of equal specificity, so it has to run on
        // through all sheets.
        rule->index = rules.size();
        rules.push_back(std::move(*rule));
    }
    return true;
}

// Just past the block that opens at `open`, blocks inside it included; the
// end of the text when it is left open.
std::size_t pastBlock(std::string_view text, std::size_t open)
{
    // `open` must be the position of the brace, which brings the depth to 1. For {a{b}c} the depth
    // runs 1, 2, 1, 0 and the result is 7, one past the last brace.
    int depth = 0;
    for (std::size_t at = open; at < text.size(); ++at) {
        if (text[at] == '{')
            ++depth;
        else if (text[at] == '}' && --depth == 0)
            return at + 1;
    }
    return text.size();
}

// A drawing's at-rule (@font-face{…}, @media …{…}, @import …;) is skipped whole, named by its keyword.
std::size_t skipAtRule(std::string_view text, std::size_t at, const Reading &reading)
{
    // Whichever comes first decides the form: a semicolon ends a statement such as @import, while
    // a brace opens a block that may hold whole rules, as in @media.
    const std::size_t end = text.find_first_of(";{", at);
    std::size_t keywordEnd = at + 1;
    while (keywordEnd < text.size() && (isNameChar(text[keywordEnd])))
        ++keywordEnd;
    reading.skip(text.substr(at, keywordEnd - at));
    if (end == std::string_view::npos)
        return text.size();
    return text[end] == ';' ? end + 1 : pastBlock(text, end);
}

// Each turn reads one rule or at-rule and leaves `at` just past it. Rules read before a failure
// stay in the list, so it must not be used after false.
bool readRules(std::string_view text, std::vector<CssRule> &rules, const Reading &reading, std::string &error)
{
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at == text.size())
            return true;
        if (text[at] == '@') {
            if (!reading.lenient()) {
                error = "CSS at-rule";
                return false;
            }
            at = skipAtRule(text, at, reading);
            continue;
        }
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            if (!reading.lenient()) {
                error = "CSS selector without a block";
                return false;
            }
            reading.skip(text.substr(at));
            return true;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos && !reading.lenient()) {
            error = "unterminated CSS block";
            return false;
        }
        // In a drawing, a last block left open takes the rest of the text as its body and its
        // declarations still count.
        const std::string_view body
            = text.substr(open + 1, close == std::string_view::npos ? text.npos : close - open - 1);
        const std::string_view selectors = text.substr(at, open - at);
        // The body ends at the first closing brace, so for a{b{c:d}e:f} it is "b{c:d", and the
        // brace in it shows the nesting. The whole outer block is passed over, because going on
        // from the first closing brace would take "e:f}" for the start of a selector.
        if (body.find('{') != std::string_view::npos) {
            if (!reading.lenient()) {
                error = "nested CSS block";
                return false;
            }
            reading.skip(selectors);
            at = pastBlock(text, open);
            continue;
        }
        // Read once per block, ahead of the selectors, so a skipped declaration is named once
        // however many selectors the group has.
        const std::optional<std::string> declarations = readDeclarations(body, reading);
        if (!declarations) {
            error = "unsupported CSS declarations '" + std::string(trimSvgWhitespace(body)) + "'";
            return false;
        }
        if (!readSelectors(selectors, *declarations, rules, reading, error))
            return false;
        if (close == std::string_view::npos)
            return true;
        at = close + 1;
    }
}

// Whole words are compared: the name a is found in the class list "b a" but not in "ab".
bool hasClass(std::string_view classes, std::string_view name)
{
    for (std::size_t at = 0; at < classes.size();) {
        while (at < classes.size() && isBlank(classes[at]))
            ++at;
        std::size_t end = at;
        while (end < classes.size() && !isBlank(classes[end]))
            ++end;
        if (end > at && classes.substr(at, end - at) == name)
            return true;
        at = end;
    }
    return false;
}

// An empty compound, as read from *, matches any element. The type is compared without a prefix,
// so rect also matches svg:rect. A missing attribute reads as empty text, so a required id or
// class fails on it.
bool matchesCompound(const pugi::xml_node &element, const CssCompound &compound)
{
    if (!compound.type.empty() && localName(element.name()) != compound.type)
        return false;
    if (!compound.id.empty() && compound.id != element.attribute("id").value())
        return false;
    const std::string_view classes = element.attribute("class").value();
    return std::all_of(compound.classes.begin(), compound.classes.end(),
        [classes](const std::string &name) { return hasClass(classes, name); });
}

// The ancestors from `step` on, outward from `element`'s parent.
bool matchesAncestors(
    const pugi::xml_node &element, const std::vector<CssAncestor> &ancestors, std::size_t step)
{
    if (step == ancestors.size())
        return true;
    const CssAncestor &ancestor = ancestors[step];
    // When a matching ancestor fails the remaining steps, the search goes on further out. For g >
    // a rect, with one a inside another and only the outer one directly in g, the inner a fails
    // and the outer one matches. The walk ends at the document node, so ancestors above the
    // element the rules are applied to count as well.
    for (pugi::xml_node up = element.parent(); up && up.type() == pugi::node_element; up = up.parent()) {
        if (matchesCompound(up, ancestor.compound) && matchesAncestors(up, ancestors, step + 1))
            return true;
        if (ancestor.parentOnly)
            return false;
    }
    return false;
}

bool matchesRest(const pugi::xml_node &element, const CssRule &rule)
{
    return matchesCompound(element, rule.subject) && matchesAncestors(element, rule.ancestors, 0);
}

// Rules by what they are found by, so each element meets only its own rules.
// Rules without declarations add nothing but still give the element a style.
struct RuleIndex
{
    using Map = std::map<std::string, std::vector<const CssRule *>, std::less<>>;
    // The slots follow the values of CssSelectorKind, 0 to 2. The entries point into the caller's
    // vector, which must outlive the index and stay unchanged. The transparent comparison allows a
    // lookup by string_view without building a string.
    std::array<Map, 3> byKind;

    explicit RuleIndex(const std::vector<CssRule> &rules)
    {
        for (const CssRule &rule : rules)
            byKind[static_cast<std::size_t>(rule.kind)][rule.name].push_back(&rule);
    }
};

struct PendingStyle
{
    pugi::xml_node element;
    std::string style;
};

// Call add for one element after another, then apply, and only if no add returned false, since the
// pending list is incomplete after that. matches_ and matched_ belong to the current element;
// bytes_ and pending_ run on over all of them.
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
        if (!take(element, CssSelectorKind::Type, localName(element.name()))
            || !take(element, CssSelectorKind::Type, "*"))
            return false;
        // A class word given twice, as in "a a", is looked up once; otherwise its rules would be
        // written and counted twice.
        std::set<std::string_view> words;
        const std::string_view classes = element.attribute("class").value();
        for (std::size_t at = 0; at < classes.size();) {
            while (at < classes.size() && isBlank(classes[at]))
                ++at;
            std::size_t end = at;
            while (end < classes.size() && !isBlank(classes[end]))
                ++end;
            if (end > at && words.insert(classes.substr(at, end - at)).second
                && !take(element, CssSelectorKind::Class, classes.substr(at, end - at)))
                return false;
            at = end;
        }
        if (const pugi::xml_attribute id = element.attribute("id");
            id && !take(element, CssSelectorKind::Id, id.value()))
            return false;
        // The text is built now because matches_ is cleared for the next element.
        if (matched_)
            pending_.push_back({element, styleText(element)});
        return true;
    }

    // The attribute is replaced whole, as the element's former style is already the last part of
    // the new text.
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
    // Also true when no rule is filed under the key; false means only that the bound is passed.
    bool take(const pugi::xml_node &element, CssSelectorKind kind, std::string_view key)
    {
        const RuleIndex::Map &map = index_.byKind[static_cast<std::size_t>(kind)];
        const auto found = map.find(key);
        if (found == map.end())
            return true;
        for (const CssRule *rule : found->second) {
            if (!matchesRest(element, *rule))
                continue;
            matched_ = true;
            if (rule->declarations.empty())
                continue;
            // The extra 1 is for the separating semicolon. With a bound of 20, fill:red costs 9
            // per element: two elements reach 18, and a third makes 27 and stops the run. The
            // element's own style isn't counted.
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
        // matches_ is gathered by type, class and id, and std::sort doesn't keep equal items in
        // order, so the index has to decide between them.
        std::sort(matches_.begin(), matches_.end(), [](const CssRule *l, const CssRule *r) {
            return l->specificity != r->specificity ? l->specificity < r->specificity : l->index < r->index;
        });
        // With .a{fill:red} and rect{fill:blue}, a rect of class a whose own style is fill:green
        // gets fill:blue;fill:red;fill:green. The last declaration of a property wins in CSS, so
        // the strongest stands at the end.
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

bool inlineSheets(
    pugi::xml_node root, const Reading &reading, std::string &error, std::uint64_t maxWrittenBytes)
{
    const std::vector<pugi::xml_node> styles = collectStyleElements(root);
    if (styles.empty())
        return true;
    std::string text = styleSheetText(styles);
    std::vector<CssRule> rules;
    if (!removeComments(text, reading, error) || !readRules(text, rules, reading, error))
        return false;
    if (!applyCssRules(root, rules, maxWrittenBytes)) {
        error = "inlined styles larger than " + std::to_string(maxWrittenBytes) + " bytes";
        return false;
    }
    // A sheet that gave no rules gets here as well, so its style elements are removed too.
    for (pugi::xml_node style : styles)
        style.parent().remove_child(style);
    return true;
}

}  // namespace

bool inlineStyleSheets(pugi::xml_node root, std::string &error, std::uint64_t maxWrittenBytes)
{
    return inlineSheets(root, Reading {}, error, maxWrittenBytes);
}

bool inlineDrawingStyleSheets(
    pugi::xml_node root, std::vector<std::string> &skipped, std::string &error, std::uint64_t maxWrittenBytes)
{
    // Names gather in a local list, so the caller's list gains nothing when the sheet is refused.
    std::vector<std::string> left;
    if (!inlineSheets(root, Reading {&left}, error, maxWrittenBytes))
        return false;
    skipped.insert(skipped.end(), left.begin(), left.end());
    return true;
}

bool applyCssRules(pugi::xml_node element, const std::vector<CssRule> &rules, std::uint64_t maxWrittenBytes)
{
    if (rules.empty())
        return true;
    const RuleIndex index(rules);
    StyleBuilder builder(index, maxWrittenBytes);
    // A node that isn't an element, such as a document, gets no style itself, but its descendants
    // are still visited. After the first false the short circuit below keeps add from running
    // again.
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

std::string inlineDocumentStyleSheets(std::string text, std::vector<std::string> &skipped)
{
    skipped.clear();
    // Most documents carry no style element: they are not read as a tree here.
    if (text.find("<style") == std::string::npos && text.find(":style") == std::string::npos)
        return text;
    pugi::xml_document document;
    // parse_default drops the XML declaration and the doctype; both are asked for so that they
    // reach the saved text.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;
    // load_buffer parses a copy, so the text is still whole for the returns below.
    if (!document.load_buffer(text.data(), text.size(), options))
        return text;
    const pugi::xml_node root = document.document_element();
    // The search above may have hit something else, such as a prefixed attribute, so the tree
    // decides. Returning the text itself keeps its layout and comments, which saving the tree
    // would not.
    if (collectStyleElements(root).empty())
        return text;
    std::string error;
    // For 1000 bytes of text, the declarations written may come to 16000 bytes.
    if (!inlineDrawingStyleSheets(root, skipped, error, kDocumentStyleGrowth * text.size())) {
        skipped = {"the whole sheet (" + error + ")"};
        return text;
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return std::move(out).str();
}

}  // namespace rvsvgcore
