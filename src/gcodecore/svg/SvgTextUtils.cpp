/*
 * Walks the text from its start past the prolog to the root start tag and answers questions about
 * that tag through byte offsets. locateRootTag is the shared base: scanProlog copies attributes
 * and content out of its result, while findRootSvgTagRange passes the bare range on to the
 * attribute lookup. classifyRootSize builds on that lookup, and markRootSizeAsPoints rewrites only
 * roots it classes as pixel-sized. Offsets are not kept between calls, so a range is valid only
 * for the exact text it was computed from. parseLength and ensureSvgNamespace work on a single
 * value or attribute string and need no document.
 */
#include "gcodecore/svg/SvgTextUtils.h"

#include "base/NumberText.h"

#include <array>
#include <optional>

namespace rvsvgcore {

namespace {

constexpr auto npos = std::string_view::npos;

// How far into a document the generator markers are looked for.
constexpr std::size_t kMarkerWindow = 8192;

bool isXmlSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Changes only A to Z, independent of the locale. Bytes of multi-byte UTF-8 characters pass
// through, so lowered text keeps its length.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view text)
{
    std::string lowered(text);
    for (char &c : lowered)
        c = lowerAscii(c);
    return lowered;
}

// Returns text.size() when the run reaches the end, so callers compare against the size before
// they index the result.
std::size_t skipWhile(std::string_view text, std::size_t position, bool (*test)(char))
{
    while (position < text.size() && test(text[position]))
        ++position;
    return position;
}

// Past the ">" that ends a DOCTYPE declaration, brackets of an internal subset nested.
std::size_t skipDoctype(std::string_view text, std::size_t position)
{
    // Inside the brackets a ">" ends only an inner declaration. In <!DOCTYPE svg [<!ENTITY a
    // "b">]> the first ">" is met at depth 1 and passed over, the last one at depth 0 ends the
    // search.
    int depth = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (c == '>' && depth == 0)
            return position + 1;
    }
    return text.size();
}

// Position of "<svg" of the root element, npos when the prolog holds anything else.
std::size_t findRootStart(std::string_view text)
{
    std::size_t position = 0;
    while (position < text.size()) {
        position = skipWhile(text, position, isXmlSpace);
        if (position == text.size())
            return npos;
        // Each attempt moves position only when its opening matches, so a failed one leaves the
        // next to test the same place. An unclosed construct moves position to the end, which ends
        // the loop with npos.
        if (skipDelimited(text, position, "<?", "?>") || skipDelimited(text, position, "<!--", "-->")
            || skipDelimited(text, position, "<![CDATA[", "]]>"))
            continue;
        if (text.substr(position).starts_with("<!DOCTYPE")) {
            position = skipDoctype(text, position + 9);
            continue;
        }
        const std::string_view rest = text.substr(position);
        if (rest.size() < 5 || !rest.starts_with("<svg"))
            return npos;
        // The name must end right after "<svg", otherwise an element such as <svgfoo> or <svg:svg>
        // would pass as the root. The size check above guarantees that this fifth character
        // exists.
        const char next = rest[4];
        if (!isXmlSpace(next) && next != '/' && next != '>')
            return npos;
        return position;
    }
    return npos;
}

// The ">" that ends a tag, quoted runs skipped.
std::size_t findTagEnd(std::string_view text, std::size_t position)
{
    while (position < text.size()) {
        const char c = text[position];
        if (c == '>')
            return position;
        // A ">" inside a quoted value is legal and must not end the tag. The run closes only at
        // the same kind of quote, so title="it's > 1" is skipped whole; an unclosed quote means no
        // tag end.
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, position + 1);
            if (close == npos)
                return npos;
            position = close + 1;
            continue;
        }
        ++position;
    }
    return npos;
}

bool isNumberRunChar(char c)
{
    return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Needs four numbers with a positive width and height, the third and fourth. "0 0 100 50" passes,
// while "0 0 100 0" and "0 0 100" fail. Reading stops after the fourth number, so text behind it
// is not looked at.
bool hasUsableViewBox(std::string_view viewBox)
{
    std::array<double, 4> numbers {};
    std::size_t count = 0;
    std::size_t position = 0;
    const auto isSeparator = [](char c) { return isSpaceOrTab(c) || c == ','; };
    while (count < numbers.size()) {
        while (position < viewBox.size() && isSeparator(viewBox[position]))
            ++position;
        if (position == viewBox.size())
            break;
        std::size_t used = 0;
        const std::optional<double> number = rv::base::tryParseDouble(viewBox.substr(position), &used);
        if (!number)
            return false;
        numbers[count++] = *number;
        position += used;
    }
    return count == 4 && numbers[2] > 0 && numbers[3] > 0;
}

RootSizeClass classifyByMarkers(std::string_view text)
{
    struct Marker
    {
        std::string_view text;
        RootSizeClass sizeClass;
    };
    // Table order decides, not position in the document: the Inkscape entries come first, so a
    // file carrying both kinds of marker is PixelSize. Entries must be lower case because they are
    // compared with lowered text.
    static constexpr Marker kMarkers[] = {
        {"inkscape:", RootSizeClass::PixelSize},
        {"xmlns:inkscape", RootSizeClass::PixelSize},
        {"sodipodi", RootSizeClass::PixelSize},
        {"generator: adobe illustrator", RootSizeClass::IllustratorPixelSize},
        {"ns_ai", RootSizeClass::IllustratorPixelSize},
        {"xmlns:i=", RootSizeClass::IllustratorPixelSize},
        {"<i:pgf", RootSizeClass::IllustratorPixelSize},
    };
    const std::string head = lowerAscii(text.substr(0, kMarkerWindow));
    for (const Marker &marker : kMarkers) {
        if (head.find(marker.text) != npos)
            return marker.sizeClass;
    }
    return RootSizeClass::PixelSize;
}

// The next occurrence of `word` from `from` on that stands at the start of the
// text or right after a blank, as an attribute name does; npos when none.
std::size_t findAtAttributeStart(std::string_view text, std::string_view word, std::size_t from)
{
    // The check on the preceding character keeps a search for "width" from stopping at
    // "stroke-width". A rejected match is stepped over by the length of the word, which therefore
    // must not be empty.
    for (std::size_t at = text.find(word, from); at != npos; at = text.find(word, at + word.size())) {
        if (at == 0 || isXmlSpace(text[at - 1]))
            return at;
    }
    return npos;
}

// Where scanProlog's parts lie, so that callers after the tag alone copy nothing.
struct RootTagBytes
{
    // "/" of a self-closing tag excluded.
    ByteRange attributes;
    std::size_t tagEnd = npos;
    // The last "</svg>"; npos for a self-closing root.
    std::size_t contentEnd = npos;
    bool selfClosing = false;
    bool found = false;
};

// Gives either a complete result or the default one with found false; a tag without its ">" or a
// root without a usable "</svg>" counts as not found. For <svg/> the attribute range is empty but
// found is true.
RootTagBytes locateRootTag(std::string_view text)
{
    const std::size_t start = findRootStart(text);
    if (start == npos)
        return {};
    RootTagBytes root;
    root.attributes.begin = start + 4;
    root.tagEnd = findTagEnd(text, root.attributes.begin);
    if (root.tagEnd == npos)
        return {};
    root.attributes.end = root.tagEnd;
    if (root.tagEnd > root.attributes.begin && text[root.tagEnd - 1] == '/') {
        --root.attributes.end;
        root.selfClosing = true;
    } else {
        // Searching from the back takes the outermost closing tag, so nested svg elements stay
        // inside the content.
        root.contentEnd = text.rfind("</svg>");
        // A "</svg>" in a prolog comment can lie before the root tag. Accepting it would make the
        // unsigned content length in scanProlog wrap around.
        if (root.contentEnd == npos || root.contentEnd <= root.tagEnd)
            return {};
    }
    root.found = true;
    return root;
}

}  // namespace

bool skipDelimited(
    std::string_view text, std::size_t &position, std::string_view open, std::string_view close)
{
    if (!text.substr(position).starts_with(open))
        return false;
    // The search starts behind the opening, so characters of the opening can't serve as part of
    // the closing: in "<!-->" the two dashes are not taken for the start of "-->".
    const std::size_t found = text.find(close, position + open.size());
    position = found == npos ? text.size() : found + close.size();
    return true;
}

RootTagScan scanProlog(std::string_view text)
{
    const RootTagBytes root = locateRootTag(text);
    if (!root.found)
        return {};
    const std::string_view attributes = text.substr(root.attributes.begin, root.attributes.end - root.attributes.begin);
    if (root.selfClosing)
        return {std::string(attributes), {}, true};
    return {std::string(attributes), std::string(text.substr(root.tagEnd + 1, root.contentEnd - root.tagEnd - 1)),
        true};
}

std::string rootContent(std::string_view text)
{
    return scanProlog(text).content;
}

ByteRange findRootSvgTagRange(std::string_view text)
{
    const RootTagBytes root = locateRootTag(text);
    // A root without any attribute text, such as <svg> or <svg/>, is reported as not found here,
    // although scanProlog does find it.
    if (!root.found || root.attributes.begin == root.attributes.end)
        return {};
    return {root.attributes.begin - 4, root.tagEnd + 1};
}

ByteRange findAttributeValue(std::string_view tagText, std::string_view name)
{
    // An empty name would match again at the same offset each time, and the loop would never
    // advance.
    if (name.empty())
        return {};
    // A match not followed by "=" is only the beginning of a longer name or a stray word, so the
    // search goes on. The first match with "=" settles the result, even when its value is unquoted
    // and nothing is returned.
    for (std::size_t at = findAtAttributeStart(tagText, name, 0); at != npos;
         at = findAtAttributeStart(tagText, name, at + name.size())) {
        std::size_t position = skipWhile(tagText, at + name.size(), isSpaceOrTab);
        if (position == tagText.size() || tagText[position] != '=')
            continue;
        position = skipWhile(tagText, position + 1, isSpaceOrTab);
        if (position == tagText.size() || (tagText[position] != '"' && tagText[position] != '\''))
            return {};
        const std::size_t valueBegin = position + 1;
        const std::size_t valueEnd = tagText.find(tagText[position], valueBegin);
        if (valueEnd == npos)
            return {};
        return {valueBegin, valueEnd};
    }
    return {};
}

// A missing attribute and one with an empty value both come back as an empty string.
std::string rootAttribute(std::string_view text, std::string_view name)
{
    const ByteRange tag = findRootSvgTagRange(text);
    if (!tag.found())
        return {};
    const std::string_view tagText = text.substr(tag.begin, tag.end - tag.begin);
    const ByteRange value = findAttributeValue(tagText, name);
    if (!value.found())
        return {};
    return std::string(tagText.substr(value.begin, value.end - value.begin));
}

LengthClass classifyLength(std::string_view value)
{
    std::size_t position = skipWhile(value, 0, isSpaceOrTab);
    // The run is split off by its characters and not checked as a number. As "e" belongs to it for
    // exponents, "10em" splits into "10e" and "m", which still ends as OtherUnit; "12 MM" gives
    // "12" and "mm", so Absolute.
    const std::size_t runEnd = skipWhile(value, position, isNumberRunChar);
    if (runEnd == position)
        return LengthClass::Missing;
    position = skipWhile(value, runEnd, isSpaceOrTab);
    std::string_view unit = value.substr(position);
    while (!unit.empty() && isSpaceOrTab(unit.back()))
        unit.remove_suffix(1);
    const std::string lowered = lowerAscii(unit);
    if (lowered.empty() || lowered == "px")
        return LengthClass::PixelOrUnitless;
    for (const std::string_view absolute : {"in", "mm", "cm", "pt", "pc", "q"}) {
        if (lowered == absolute)
            return LengthClass::Absolute;
    }
    return LengthClass::OtherUnit;
}

RootSizeClass classifyRootSize(std::string_view text)
{
    const LengthClass width = classifyLength(rootAttribute(text, "width"));
    const LengthClass height = classifyLength(rootAttribute(text, "height"));
    if (width == LengthClass::Absolute && height == LengthClass::Absolute)
        return RootSizeClass::PhysicalSize;
    // One absolute and one pixel size also end here, as do missing sizes and relative units.
    if (width != LengthClass::PixelOrUnitless || height != LengthClass::PixelOrUnitless)
        return RootSizeClass::Undetermined;
    if (!hasUsableViewBox(rootAttribute(text, "viewBox")))
        return RootSizeClass::Undetermined;
    return classifyByMarkers(text);
}

std::string markRootSizeAsPoints(std::string_view text)
{
    const RootSizeClass sizeClass = classifyRootSize(text);
    const ByteRange tag = findRootSvgTagRange(text);
    if ((sizeClass != RootSizeClass::PixelSize && sizeClass != RootSizeClass::IllustratorPixelSize)
        || !tag.found())
        return std::string(text);
    std::string tagText(text.substr(tag.begin, tag.end - tag.begin));
    // The range is looked up anew for each name, because replacing one value can change the length
    // of tagText and shift the other.
    for (const std::string_view name : {"height", "width"}) {
        const ByteRange value = findAttributeValue(tagText, name);
        if (!value.found())
            continue;
        std::string number = tagText.substr(value.begin, value.end - value.begin);
        // Strips the unit and blanks from the back until a digit or a point remains: "800 px"
        // becomes "800", then "800pt".
        while (!number.empty() && !isDigit(number.back()) && number.back() != '.')
            number.pop_back();
        tagText.replace(value.begin, value.end - value.begin, number + "pt");
    }
    std::string result(text);
    result.replace(tag.begin, tag.end - tag.begin, tagText);
    return result;
}

// Units are matched exactly and in lower case, so "5MM" or a blank after the unit gives a result
// that is not ok. "25.4mm" and "72pt" both yield 96 pixels.
ParsedLength parseLength(const char *text)
{
    struct Unit
    {
        std::string_view name;
        double pixels;
    };
    static constexpr Unit kUnits[] = {
        {"px", 1.0},
        {"mm", 96.0 / 25.4},
        {"cm", 96.0 / 2.54},
        {"in", 96.0},
        {"pt", 96.0 / 72.0},
        {"pc", 16.0},
    };
    if (!text || !*text)
        return {};
    const std::string_view view(text);
    const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(view);
    if (number.consumed == 0)
        return {};
    const std::string_view unit = view.substr(skipWhile(view, number.consumed, isSpaceOrTab));
    if (unit.empty())
        return {true, false, number.value};
    if (unit.front() == '%')
        return {false, true, number.value};
    for (const Unit &known : kUnits) {
        if (unit == known.name)
            return {true, false, number.value * known.pixels};
    }
    return {};
}

std::string ensureSvgNamespace(std::string_view attributes)
{
    static const std::string kDeclaration = " xmlns=\"http://www.w3.org/2000/svg\"";
    std::string tag = "<svg";
    // The "=" in the search word keeps prefixed declarations such as xmlns:xlink from counting as
    // the default one.
    if (findAtAttributeStart(attributes, "xmlns=", 0) == npos)
        tag += kDeclaration;
    // The attributes are appended without a separator, so they must bring their own leading white
    // space, as those from scanProlog do. The result is an open tag even for a self-closing root,
    // whose "/" scanProlog drops.
    tag += attributes;
    tag += '>';
    return tag;
}

}  // namespace rvsvgcore
