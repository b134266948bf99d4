/*
 * Resolves the text properties of SVG elements and turns a text element's content into paragraphs
 * and spans. Properties are read per element and laid over the parent's resolved style, so the
 * caller must go from the root down. liftParagraphs reads the nested tspans of the template's own
 * boxes, while plainParagraphs has splitLines walk an arbitrary tree and cut it into lines. That
 * walk keeps its state in one LineSplitter, whose last line is the open one: startLine must come
 * before any byte, and finishLine before the next startLine.
 */
#include "template/TextStyle.h"

#include "template/AsciiText.h"
#include "template/ImportHelpers.h"
#include "template/Importer.h"
#include "template/Lengths.h"
#include "template/ValueEncodings.h"
#include "text_engine/CssEscapes.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace rv::tmpl {

namespace {

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = detail::asciiLower(c);
    return out;
}

// Sizes in pixels that don't depend on the parent's size.
const std::unordered_map<std::string, double> &fontSizeKeywords()
{
    static const std::unordered_map<std::string, double> table {{"xx-small", 9}, {"x-small", 10},
        {"small", 13}, {"medium", 16}, {"large", 18}, {"x-large", 24}, {"xx-large", 32}};
    return table;
}

// Expects a lower-case value; `base` is the parent's size. With a base of 20, "1.5em" gives 30,
// "80%" gives 16, "larger" gives 24 and "2ex" gives 20.
std::optional<double> fontSizeFrom(const std::string &value, double base, double defaultSize)
{
    const auto keyword = fontSizeKeywords().find(value);
    if (keyword != fontSizeKeywords().end())
        return keyword->second;
    if (value == "larger")
        return base * 1.2;
    if (value == "smaller")
        return base / 1.2;
    const auto split = splitNumberUnit(value);
    if (!split)
        return std::nullopt;
    const auto &[n, unit] = *split;
    if (unit == "em")
        return base * n;
    if (unit == "ex")
        return base * n * 0.5;
    if (unit == "%")
        return base * n / 100.0;
    // Relative to the default size, not to a size set on the root element.
    if (unit == "rem")
        return defaultSize * n;
    if (const std::optional<double> factor = unitToPxFactor(unit))
        return *factor * n;
    return std::nullopt;
}

std::optional<Align> alignFromTextAlign(const std::optional<std::string> &value)
{
    if (!value)
        return std::nullopt;
    // Justified text is lifted as left-aligned.
    if (*value == "left" || *value == "start" || *value == "justify")
        return Align::Left;
    if (*value == "center")
        return Align::Center;
    if (*value == "right" || *value == "end")
        return Align::Right;
    return std::nullopt;
}

// text-anchor has its own words, "middle" where text-align says "center". An unknown word gives
// none, so that text-align can still decide.
std::optional<Align> alignFromTextAnchor(const std::optional<std::string> &value)
{
    if (!value)
        return std::nullopt;
    if (*value == "start")
        return Align::Left;
    if (*value == "middle")
        return Align::Center;
    if (*value == "end")
        return Align::Right;
    return std::nullopt;
}

bool isLineBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

// Attributes are read first and style declarations then overwrite them, because in CSS a style
// declaration beats a presentation attribute. Only the listed attributes are read, but the style
// attribute contributes whatever names it holds.
PropertyMap readStyleProperties(const pugi::xml_node &element)
{
    PropertyMap map;
    for (const char *name : {"font-family", "font-size", "text-align", "text-anchor", "white-space",
             "line-height", "shape-inside"}) {
        if (const pugi::xml_attribute a = element.attribute(name))
            map[name] = std::string(trimWhitespace(a.value()));
    }
    const std::string_view style = element.attribute("style").value();
    std::size_t start = 0;
    // The last declaration sets start to size + 1, which ends the loop. An empty style makes one
    // pass with an empty declaration that has no colon.
    while (start <= style.size()) {
        std::size_t end = style.find(';', start);
        if (end == std::string_view::npos)
            end = style.size();
        const std::string_view declaration = style.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string name = lowerAscii(trimWhitespace(declaration.substr(0, colon)));
        std::string_view value = trimWhitespace(declaration.substr(colon + 1));
        // The position found in the lower-case copy also fits the original, as lowering ASCII
        // letters doesn't change the length. "16px !important" is stored as "16px".
        const std::size_t important = lowerAscii(value).find("!important");
        if (important != std::string::npos)
            value = trimWhitespace(value.substr(0, important));
        // A later declaration of the same name wins. An empty value replaces the attribute's value
        // as well, and styleValue then treats the property as not set.
        if (!name.empty())
            map[name] = std::string(value);
    }
    return map;
}

// None means that the parent's value stays in force; an empty value and "inherit" count as that
// too.
std::optional<std::string> styleValue(const PropertyMap &properties, std::string_view name)
{
    const auto found = properties.find(std::string(name));
    if (found == properties.end() || found->second.empty() || lowerAscii(found->second) == "inherit")
        return std::nullopt;
    return found->second;
}

// Cuts the list at the first comma outside quotes: for "A, B", serif with the first name in double
// quotes, the result is A, B without them.
std::string firstFontFamily(std::string_view value)
{
    std::string taken;
    char quote = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        // An escaped character is copied together with its backslash, so that an escaped quote or
        // comma ends nothing. The escapes are resolved at the end, after the outer quotes are
        // gone.
        if (c == '\\' && at + 1 < value.size()) {
            taken += c;
            taken += value[++at];
            continue;
        }
        if (quote == 0 && (c == '\'' || c == '"'))
            quote = c;
        else if (quote != 0 && c == quote)
            quote = 0;
        else if (quote == 0 && c == ',')
            break;
        taken += c;
    }
    std::string_view family = trimWhitespace(taken);
    // The size test keeps a lone quote from being taken as both the opening and the closing one.
    if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"')
        && family.back() == family.front())
        family = family.substr(1, family.size() - 2);
    return text_engine::unescapeCss(family);
}

// With both properties set, prefersTextAlign decides: text-align center with text-anchor start
// gives Center when it is true and Left when it is false. With one of them set that one counts,
// and with neither the result is Left.
Align resolveAlignment(const ResolvedTextStyle &style, bool prefersTextAlign)
{
    const std::optional<Align> fromAlign = alignFromTextAlign(style.textAlign);
    const std::optional<Align> fromAnchor = alignFromTextAnchor(style.textAnchor);
    if (fromAnchor)
        return prefersTextAlign && fromAlign ? *fromAlign : *fromAnchor;
    return fromAlign.value_or(Align::Left);
}

bool preservesLineBreaks(const ResolvedTextStyle &style)
{
    const std::optional<std::string> &w = style.whiteSpace;
    return w && (*w == "pre" || *w == "pre-wrap" || *w == "pre-line" || *w == "break-spaces");
}

// Brings the forms of line-height to a multiple of the font size: "0.5", "50%" and, at a font size
// of 12, "6px" all give 0.5. A word such as "normal" and a negative number give none.
std::optional<double> lineHeightRatio(std::string_view value, double fontSize)
{
    const auto split = splitNumberUnit(lowerAscii(value));
    if (!split || split->first < 0.0)
        return std::nullopt;
    const auto &[n, unit] = *split;
    if (unit.empty() || unit == "em")
        return n;
    if (unit == "%")
        return n / 100.0;
    const std::optional<double> factor = unitToPxFactor(unit);
    // A length needs a positive font size to be divided by; the negated test refuses NaN as well.
    if (!factor || !(fontSize > 0.0))
        return std::nullopt;
    return *factor * n / fontSize;
}

// For "10 20 30" only the 10 is read. Without a separator the whole text is the number.
std::optional<double> firstListLength(std::string_view text)
{
    const std::string_view trimmed = trimWhitespace(text);
    if (trimmed.empty())
        return std::nullopt;
    const std::size_t end = trimmed.find_first_of("\t\n ,");
    return parseLengthPx(trimmed.substr(0, end));
}

// Goes from user units through millimetres to points: 6.35 units at 1 mm per unit give 18 pt. The
// default size is in points already and isn't scaled.
Span LineSplitter::spanFont(const ResolvedTextStyle &style) const
{
    Span span;
    span.fontFamily = style.fontFamily.value_or(options.defaultFontFamily);
    span.fontSizePt = style.fontSize ? *style.fontSize * mmPerUserUnit * kPtPerMm : options.defaultFontSizePt;
    return span;
}

void LineSplitter::startLine(const ResolvedTextStyle &style)
{
    SplitLine line;
    // A first guess for a line that may stay empty; appendByte sets the alignment anew from the
    // style of the first byte.
    line.paragraph.align = resolveAlignment(style, framed);
    line.style = style;
    lines.push_back(std::move(line));
}

// Trailing spaces are removed across span borders when the line collapses spaces. Each finished
// line has at least one span, so an empty line still carries a font and a size.
void LineSplitter::finishLine()
{
    SplitLine &line = lines.back();
    std::vector<Span> &spans = line.paragraph.spans;
    if (line.collapseSpaces) {
        while (!spans.empty()) {
            std::string &text = spans.back().text;
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            // The last remaining span is kept even when its text is gone, because its font gives
            // the line its height.
            if (!text.empty() || spans.size() == 1)
                break;
            spans.pop_back();
        }
    }
    if (spans.empty())
        spans.push_back(spanFont(line.style));
}

void LineSplitter::appendByte(
    char byte, const ResolvedTextStyle &style, bool keepSpaces, bool lineHeightPending)
{
    SplitLine &line = lines.back();
    // Set again with each byte, so the style of the last one decides whether trailing spaces are
    // trimmed.
    line.collapseSpaces = !keepSpaces;
    if (!line.alignSet) {
        line.paragraph.align = resolveAlignment(style, framed);
        line.alignSet = true;
    }
    // Blanks inside a line-height tspan don't count as content. plainParagraphs relies on this to
    // tell a gap line from a line of text.
    if (!(lineHeightPending && isLineBlank(byte)))
        line.hasContent = true;
    const Span font = spanFont(style);
    std::vector<Span> &spans = line.paragraph.spans;
    // Neighbouring tspans with the same font end up in one span; the tolerance absorbs rounding
    // from the unit conversion.
    if (spans.empty() || spans.back().fontFamily != font.fontFamily
        || std::fabs(spans.back().fontSizePt - font.fontSizePt) > 1e-9)
        spans.push_back(font);
    spans.back().text += byte;
}

namespace detail {

namespace {

bool lineHasText(const SplitLine &line)
{
    for (const Span &s : line.paragraph.spans)
        if (!s.text.empty())
            return true;
    return false;
}

// Looks past empty spans at the end, so the last character is found even when it belongs to an
// earlier span.
bool lineTextEndsWithSpace(const SplitLine &line)
{
    for (auto s = line.paragraph.spans.rbegin(); s != line.paragraph.spans.rend(); ++s)
        if (!s->text.empty())
            return s->text.back() == ' ';
    return false;
}

}  // namespace

// Starts from a copy of the parent's style, and a value that is missing or can't be used leaves
// the inherited one in place.
ResolvedTextStyle Importer::resolveFontStyle(const ResolvedTextStyle &parent, const pugi::xml_node &element,
    const PropertyMap &properties, double defaultSize) const
{
    ResolvedTextStyle style = parent;
    if (const std::optional<std::string> family = styleValue(properties, "font-family")) {
        std::string name = firstFontFamily(*family);
        if (!name.empty())
            style.fontFamily = std::move(name);
    }
    if (const std::optional<std::string> size = styleValue(properties, "font-size")) {
        // Relative sizes refer to the parent's size, or to the default when no ancestor has set
        // one.
        const double base = parent.fontSize.value_or(defaultSize);
        const std::optional<double> v = fontSizeFrom(lowerAscii(*size), base, defaultSize);
        if (v && *v > 0.0 && std::isfinite(*v))
            style.fontSize = *v;
    }
    // The three properties differ only in the field they fill, so one loop handles them through
    // member pointers.
    for (const auto &[name, field] : {std::pair {"text-align", &ResolvedTextStyle::textAlign},
             std::pair {"text-anchor", &ResolvedTextStyle::textAnchor},
             std::pair {"white-space", &ResolvedTextStyle::whiteSpace}}) {
        if (const std::optional<std::string> v = styleValue(properties, name))
            style.*field = lowerAscii(*v);
    }
    // Any other value, or no attribute, leaves the inherited setting.
    const std::string_view space = element.attribute("xml:space").value();
    if (space == "preserve")
        style.preserveSpaces = true;
    else if (space == "default")
        style.preserveSpaces = false;
    return style;
}

// Visits only tspan children, so the carriage returns that the writer puts between them don't get
// into the text.
std::vector<Paragraph> Importer::liftParagraphs(const pugi::xml_node &text, const ResolvedTextStyle &style,
    double mmPerUserUnit, double defaultSize) const
{
    // Used for spanFont only; no line is ever started in it.
    const LineSplitter fonts {m_options, mmPerUserUnit, defaultSize};
    std::vector<Paragraph> paragraphs;
    std::optional<double> pendingGap;
    for (pugi::xml_node child = text.child("tspan"); child; child = child.next_sibling("tspan")) {
        const PropertyMap properties = readStyleProperties(child);
        const ResolvedTextStyle childStyle = resolveFontStyle(style, child, properties, defaultSize);
        // A tspan without the paragraph mark is a gap line. Its ratio is turned back with the
        // reverse of the writer's formula, so 0.5 gives 0.5 / 1.25 + 1 = 1.4, and waits for the
        // next paragraph.
        if (!child.attribute("data-rv-p")) {
            const auto lineHeight = properties.find("line-height");
            if (lineHeight != properties.end()) {
                if (const auto r
                    = lineHeightRatio(lineHeight->second, childStyle.fontSize.value_or(defaultSize)))
                    pendingGap = *r / 1.25 + 1.0;
            }
            continue;
        }
        Paragraph paragraph;
        paragraph.align = resolveAlignment(childStyle, true);
        paragraph.gapBeforeRatio = pendingGap.value_or(1.0);
        // A gap counts for one paragraph only; one that follows the last paragraph is dropped.
        pendingGap.reset();
        for (pugi::xml_node span = child.child("tspan"); span; span = span.next_sibling("tspan")) {
            const ResolvedTextStyle spanStyle
                = resolveFontStyle(childStyle, span, readStyleProperties(span), defaultSize);
            Span s = fonts.spanFont(spanStyle);
            s.text = textContentOf(span);
            paragraph.spans.push_back(std::move(s));
        }
        // A paragraph without nested tspans gets its own text as one span in the paragraph's
        // style. If that text is empty too, the paragraph stays without spans.
        if (!child.child("tspan")) {
            std::string own = textContentOf(child);
            if (!own.empty()) {
                Span s = fonts.spanFont(childStyle);
                s.text = std::move(own);
                paragraph.spans.push_back(std::move(s));
            }
        }
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}

std::vector<Paragraph> Importer::plainParagraphs(const pugi::xml_node &text, const ResolvedTextStyle &style,
    double mmPerUserUnit, double defaultSize, bool framed) const
{
    LineSplitter splitter {m_options, mmPerUserUnit, defaultSize, framed};
    // Starting from the text's own y keeps a first tspan with the same y from counting as a new
    // line.
    splitter.currentY = firstListLength(text.attribute("y").value());
    splitter.startLine(style);
    splitLines(splitter, text, style, std::nullopt);
    splitter.finishLine();

    // The first line becomes a paragraph in every case, so the search for gap lines starts at the
    // second.
    std::vector<Paragraph> paragraphs {splitter.lines.front().paragraph};
    std::optional<double> pendingGap;
    for (std::size_t i = 1; i < splitter.lines.size(); ++i) {
        const SplitLine &line = splitter.lines[i];
        // A gap line has a line height, no content and a line after it. It isn't kept as a
        // paragraph but becomes the gap before the next one; as the last line it stays an empty
        // paragraph.
        if (line.lineHeight && !line.hasContent && i + 1 < splitter.lines.size()) {
            pendingGap = *line.lineHeight / 1.25 + 1.0;
            continue;
        }
        Paragraph paragraph = line.paragraph;
        if (pendingGap) {
            paragraph.gapBeforeRatio = *pendingGap;
            pendingGap.reset();
        }
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}

// Walks the tree depth first and adds to the splitter's open line. pendingLineHeight is set while
// the walk is inside a blank tspan with a line-height, and it marks the lines touched there as
// possible gap lines.
void Importer::splitLines(LineSplitter &splitter, const pugi::xml_node &node, const ResolvedTextStyle &style,
    std::optional<double> pendingLineHeight) const
{
    bool firstElement = true;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            const bool keepBreaks = preservesLineBreaks(style);
            const bool keepSpaces = keepBreaks || style.preserveSpaces;
            if (pendingLineHeight)
                splitter.lines.back().lineHeight = pendingLineHeight;
            const std::string_view text = child.value();
            for (std::size_t i = 0; i < text.size(); ++i) {
                char b = text[i];
                // A carriage return breaks the line under any white-space value, a line feed only
                // where breaks are preserved. The two together make one break.
                if (b == '\r' || (b == '\n' && keepBreaks)) {
                    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                        ++i;
                    // Has to be set before finishLine reads it, because a line without bytes never
                    // had it set by appendByte.
                    splitter.lines.back().collapseSpaces = !keepSpaces;
                    splitter.finishLine();
                    splitter.startLine(style);
                    if (pendingLineHeight)
                        splitter.lines.back().lineHeight = pendingLineHeight;
                    continue;
                }
                if (!keepBreaks && (b == '\t' || b == '\n'))
                    b = ' ';
                if (!keepSpaces && b == ' ') {
                    // Drops spaces at the start of a line and after another space. The whole line
                    // is examined, so "a " followed by a tspan with " b" gives "a b".
                    const SplitLine &line = splitter.lines.back();
                    if (!lineHasText(line) || lineTextEndsWithSpace(line))
                        continue;
                }
                splitter.appendByte(b, style, keepSpaces, pendingLineHeight.has_value());
            }
            continue;
        }
        // Other elements are skipped with all their content and don't count as the first element.
        if (!isElementNamed(child, "tspan") && !isElementNamed(child, "a"))
            continue;
        const PropertyMap properties = readStyleProperties(child);
        const ResolvedTextStyle childStyle = resolveFontStyle(style, child, properties, splitter.defaultSize);
        const bool roleLine = std::strcmp(child.attribute("sodipodi:role").value(), "line") == 0;
        bool baselineChange = false;
        // In a frame the text flows, so y and dy say nothing about lines there.
        if (!splitter.framed) {
            if (const std::optional<double> y = firstListLength(child.attribute("y").value())) {
                // A y given when none is known yet counts as a change. The stored y is shared by
                // the whole walk, so it also holds for the siblings that follow.
                baselineChange = !splitter.currentY || std::fabs(*splitter.currentY - *y) > 1e-9;
                splitter.currentY = *y;
            } else if (const std::optional<double> dy = firstListLength(child.attribute("dy").value());
                       dy && *dy != 0.0) {
                // Without a known y there is nothing to add to, but a dy other than zero still
                // starts a line.
                if (splitter.currentY)
                    *splitter.currentY += *dy;
                baselineChange = true;
            }
        }
        // A first tspan that finds the open line empty goes on using it; otherwise each text made
        // of line tspans would begin with an empty paragraph. A later empty line tspan does start
        // a line, which keeps blank lines.
        if ((roleLine || baselineChange) && !(firstElement && !lineHasText(splitter.lines.back()))) {
            splitter.lines.back().collapseSpaces
                = !(preservesLineBreaks(childStyle) || childStyle.preserveSpaces);
            splitter.finishLine();
            splitter.startLine(childStyle);
            if (pendingLineHeight)
                splitter.lines.back().lineHeight = pendingLineHeight;
        }
        std::optional<double> passed = pendingLineHeight;
        const auto lineHeight = properties.find("line-height");
        // Only a tspan with nothing but blanks and no child elements passes on its line height. A
        // line-height on real text is therefore not taken for a gap.
        if (lineHeight != properties.end() && !hasElementChild(child)) {
            const std::string content = textContentOf(child);
            const bool blank = content.find_first_not_of("\t\n\f\r ") == std::string::npos;
            if (blank) {
                if (const auto r
                    = lineHeightRatio(lineHeight->second, childStyle.fontSize.value_or(splitter.defaultSize)))
                    passed = r;
            }
        }
        splitLines(splitter, child, childStyle, passed);
        firstElement = false;
    }
}

}  // namespace detail
}  // namespace rv::tmpl
