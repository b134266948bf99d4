/*
 * Writes styled text as an SVG page with one text element flowing inside a rectangle. svgDocument
 * ends in the middle of the element's style attribute, and textElement continues from there: it
 * adds the remaining declarations, closes the tag, writes the body and ends the document. Its
 * output must therefore directly follow that of svgDocument. BodyWriter turns runs into sibling
 * tspans and remembers the current style between them. Text and font names go through the escaping
 * functions on their way into the markup.
 */
#include "text/TextSvgWriter.h"

#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rv::text {

namespace {

// An alignment word from outside (a reader or a project file) is written into
// markup only when it is one of the three the page knows.
std::optional<std::string> knownAlignment(const std::optional<std::string> &word)
{
    if (word && (*word == "left" || *word == "center" || *word == "right"))
        return word;
    return std::nullopt;
}

// Length of the valid UTF-8 sequence at i, or 0 when it is malformed.
std::size_t validSequenceLength(std::string_view text, std::size_t i, char32_t &codePoint)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // C0 and C1 could only begin overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // are continuation bytes, so none of them is a valid lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // The sequence is cut off by the end of the text. On this and later failures codePoint holds a
    // partial value, so callers must test the length first.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233,
        // which is U+00E9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (codePoint < smallest || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return 0;
    return length;
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Bytes from 0x80 up count as plain, so names in other scripts stay unquoted.
bool isPlainFamilyByte(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
        || byte == ' ' || byte == '-' || byte == '_' || byte >= 0x80;
}

bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// A malformed sequence counts as visible.
bool hasVisibleCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = validSequenceLength(text, i, codePoint);
        if (length == 0 || !isWhiteSpace(codePoint))
            return true;
        i += length;
    }
    return false;
}

// A paragraph without runs, or with white space only, is not visible and has no say in
// commonAlignment.
bool paragraphIsVisible(const TextParagraph &paragraph)
{
    for (const TextRun &run : paragraph.runs) {
        if (hasVisibleCharacter(run.text))
            return true;
    }
    return false;
}

// Neighbouring runs of the same style share one tspan. Whenever no tspan is open, the current
// style equals the document's, so a plain tspan is then enough.
class BodyWriter
{
public:
    // A missing document size becomes 0, which makes sizeValue write absolute sizes.
    explicit BodyWriter(const TextContent &content)
        : m_documentFamily(content.fontFamily.value_or(std::string()))
        , m_documentSize(content.fontSize.value_or(0.0))
    {
        resetStyle();
    }

    std::string &out() { return m_out; }

    void run(const TextRun &run)
    {
        // A run without its own family or size takes the current one, which may come from an
        // earlier run and not from the document.
        const std::string family = run.fontFamily.value_or(m_family);
        const double size = run.fontSize.value_or(m_size);
        const bool familyChanged = run.fontFamily && family != m_family;
        const bool sizeChanged = run.fontSize && std::abs(size - m_size) > 0.001;
        if (familyChanged || sizeChanged || run.underline != m_underline) {
            closeTspan();
            std::vector<std::string> declarations;
            // The new tspan stands beside the old one and inherits nothing from it, so whatever
            // differs from the document is written again. In a 10 pt document, a 12 pt run
            // followed by an underlined run without a size gives 1.2em in both tspans.
            if (familyChanged || family != m_documentFamily) {
                declarations.push_back("font-family: " + xmlEscape(cssFontFamily(family)) + ";");
                m_family = family;
            }
            if (sizeChanged || std::abs(size - m_documentSize) > 0.001) {
                declarations.push_back("font-size: " + sizeValue(size) + ";");
                m_size = size;
            }
            if (run.underline)
                declarations.emplace_back("text-decoration: underline;");
            m_underline = run.underline;
            openTspan(declarations);
        } else if (!m_open) {
            m_out += "<tspan>";
        }
        m_out += xmlEscape(run.text);
        m_open = true;
    }

    void paragraphBreak(double gap)
    {
        // A gap of 1 or less is a plain break, and the open tspan with its style runs on. A gap of
        // 2 gives a spacer line of height 1.25, after which the style starts again from the
        // document's.
        const double spacer = (gap - 1.0) * 1.25;
        if (spacer <= 0) {
            m_out += "&#13;";
            return;
        }
        closeTspan();
        m_out += "&#13;<tspan style=\"line-height: " + formatSvgNumber(spacer) + "\"> </tspan>&#13;";
        resetStyle();
    }

    void closeTspan()
    {
        if (m_open)
            m_out += "</tspan>";
        m_open = false;
    }

private:
    std::string sizeValue(double size) const
    {
        // Relative to the document: 12 pt in a 10 pt document is 1.2em.
        if (m_documentSize > 0)
            return formatSvgNumber(size / m_documentSize) + "em";
        // The page's user unit is one millimetre, so points are converted.
        return formatSvgNumber(size * kMmPerPoint);
    }

    void openTspan(const std::vector<std::string> &declarations)
    {
        // Happens when a run returns to the document's style, for example where an underline ends.
        if (declarations.empty()) {
            m_out += "<tspan>";
            return;
        }
        m_out += "<tspan style=\"";
        for (std::size_t i = 0; i < declarations.size(); ++i)
            m_out += (i ? " " : "") + declarations[i];
        m_out += "\">";
    }

    void resetStyle()
    {
        m_family = m_documentFamily;
        m_size = m_documentSize;
        m_underline = false;
        m_open = false;
    }

    const std::string m_documentFamily;
    const double m_documentSize;
    std::string m_family;
    double m_size = 0.0;
    bool m_underline = false;
    bool m_open = false;
    std::string m_out;
};

}  // namespace

std::string formatFixedTrimmed(double value, int decimals)
{
    std::string text;
    rv::base::appendFixedTrimmed(text, std::max(decimals, 0), value);
    // A tiny negative value can round to "-0", which is written as plain zero.
    if (text == "-0")
        return "0";
    return text;
}

std::string xmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            char32_t codePoint = 0;
            const std::size_t length = validSequenceLength(text, i, codePoint);
            // U+FFFE and U+FFFF are well-formed UTF-8, but XML 1.0 doesn't allow them.
            if (length == 0 || codePoint == 0xFFFE || codePoint == 0xFFFF)
                out += kReplacementCharacter;
            else
                out.append(text.substr(i, length));
            // A malformed sequence advances by one byte only, so reading picks up again at the
            // next valid character. E2 82 followed by "A" gives two replacement characters and the
            // "A".
            i += std::max<std::size_t>(length, 1);
            continue;
        }
        ++i;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\r':
            // Written as a reference because an XML parser turns a literal carriage return into a
            // line feed.
            out += "&#13;";
            break;
        case '\t':
        case '\n':
            out += c;
            break;
        default:
            // The remaining control characters below 0x20 are not allowed in XML 1.0 and are
            // dropped.
            if (byte >= 0x20)
                out += c;
        }
    }
    return out;
}

std::string quoteCssString(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A semicolon is escaped too, so that splitting the style at semicolons leaves the name
        // whole.
        if (c == '\'' || c == '\\' || c == ';' || byte < 0x20 || byte == 0x7F) {
            quoted += '\\';
            if (byte >= 0x10)
                quoted += kUpperHex[byte >> 4];
            quoted += kUpperHex[byte & 0xF];
            // The blank ends the escape; without it a following hex digit would be read as part of
            // it. An apostrophe becomes "\27 " and a line feed "\A ".
            quoted += ' ';
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// A comma is not plain, so a list such as "Sans, Serif" is quoted as one single name. An empty
// name comes back empty. The result still needs xmlEscape before it goes into an attribute.
std::string cssFontFamily(std::string_view family)
{
    const bool plain = std::all_of(family.begin(), family.end(),
        [](char c) { return isPlainFamilyByte(static_cast<unsigned char>(c)); });
    return plain ? std::string(family) : quoteCssString(family);
}

std::string svgDocument(
    double width, double height, double left, double top, double right, double bottom, double fontSizePt)
{
    // Margins that use up the page still leave a box of 1 by 1. A width of 210 with 20 on either
    // side gives 170.
    const double boxWidth = std::max(1.0, width - left - right);
    const double boxHeight = std::max(1.0, height - top - bottom);
    const std::string w = formatSvgNumber(width);
    const std::string h = formatSvgNumber(height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\"\n"
           "     viewBox=\"0 0 "
        + w + " " + h + "\"\n     width=\"" + w + "mm\" height=\"" + h
        + "mm\">\n"
          "  <defs>\n"
          "    <rect id=\"text-bounds\"\n"
          "          x=\""
        + formatSvgNumber(left) + "\" y=\"" + formatSvgNumber(top) + "\"\n          width=\""
        + formatSvgNumber(boxWidth) + "\" height=\"" + formatSvgNumber(boxHeight)
        + "\"/>\n"
          "  </defs>\n"
          "  <text id=\"imported-text\"\n"
          "        style=\"font-size: "
        + formatSvgNumber(fontSizePt * kMmPerPoint) + ";";
}

std::string textElement(const TextContent &content, const std::optional<std::string> &alignment)
{
    BodyWriter writer(content);
    // Refers to the writer's own buffer, so the style declarations and the body end up in one
    // string in the order they are written.
    std::string &out = writer.out();
    if (content.fontFamily && !content.fontFamily->empty())
        out += " font-family: " + xmlEscape(cssFontFamily(*content.fontFamily)) + ";";
    if (const auto word = knownAlignment(alignment))
        out += " text-align: " + *word + ";";
    out += " shape-inside: url(#text-bounds); white-space: pre-wrap\">";

    for (std::size_t p = 0; p < content.paragraphs.size(); ++p) {
        for (const TextRun &run : content.paragraphs[p].runs)
            writer.run(run);
        // Content from bytes may hold fewer gaps than boundaries: such a
        // boundary is a plain line break.
        if (p + 1 < content.paragraphs.size())
            writer.paragraphBreak(p < content.gaps.size() ? content.gaps[p] : 1.0);
    }
    // The last run leaves its tspan open.
    writer.closeTspan();
    out += "</text>\n</svg>\n";
    // The name is a reference, so without the move the whole text would be copied.
    return std::move(out);
}

std::optional<std::string> commonAlignment(const TextContent &content)
{
    std::optional<std::string> common;
    for (const TextParagraph &paragraph : content.paragraphs) {
        if (!paragraphIsVisible(paragraph))
            continue;
        // A missing or unknown word counts as left, so one centred paragraph and one without an
        // alignment have nothing in common.
        const std::string alignment = knownAlignment(paragraph.alignment).value_or("left");
        if (common && *common != alignment)
            return std::nullopt;
        common = alignment;
    }
    // Left needs no declaration, so it is reported like no common alignment at all.
    if (common == "left")
        return std::nullopt;
    return common;
}

}  // namespace rv::text
