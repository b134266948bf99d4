/*
 * Writes one text box as an SVG text element whose user unit is the millimetre, and reports its
 * character content piece by piece. The element's opening tag carries id, pen, overflow and
 * rotation; then each paragraph is written in order, with its break and gap line before it. The
 * callback gets the text as an XML reader would see it, not the escaped bytes, so positions
 * counted from it match the parsed document. Importer::liftParagraphs reads this form back, so
 * both sides must change together.
 */
#include "template/TextBoxWriter.h"

#include "template/QuarterTurns.h"
#include "template/ValueEncodings.h"

#include <sstream>

namespace rv::tmpl {

using text::formatFixedTrimmed;
using text::quoteCssString;

namespace {

// 72 points make 25.4 mm, so 12 pt is about 4.2333 mm.
constexpr double kMmPerPt = 25.4 / 72.0;
// 12 pt, for a box without any span.
constexpr double kDefaultFontSizeMm = 12.0 * kMmPerPt;

std::string tenPlaces(double value)
{
    return formatFixedTrimmed(value, 10);
}

// Paragraphs without spans are skipped: an empty first paragraph followed by one that starts at 18
// pt gives 6.35 mm.
double boxFontSizeMm(const TextBox &box)
{
    for (const Paragraph &paragraph : box.paragraphs) {
        if (!paragraph.spans.empty())
            return paragraph.spans.front().fontSizePt * kMmPerPt;
    }
    return kDefaultFontSizeMm;
}

// Line breaks inside a span are spaces: a carriage return in the content
// is a paragraph break.
std::string spanText(const std::string &text)
{
    std::string cleaned;
    cleaned.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A carriage return with its line feed becomes one space, not two. A line feed on its own
        // is kept.
        if (text[at] == '\r') {
            cleaned += ' ';
            if (at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
        } else {
            cleaned += text[at];
        }
    }
    return cleaned;
}

// What an XML reader sees of the escaped span text.
std::string reportedText(const std::string &cleaned)
{
    std::string reported;
    reported.reserve(cleaned.size());
    for (const char c : cleaned) {
        // The cast matters where char is signed: UTF-8 bytes from 128 up would be negative there
        // and would be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\n')
            reported += c;
    }
    return reported;
}

void writeParagraph(
    std::ostream &out, const Paragraph &paragraph, std::size_t index, const BoxCharCallback &callback)
{
    std::string separator;
    if (index > 0) {
        // Written as a character reference because an XML reader turns a literal carriage return
        // into a line feed.
        out << "&#13;";
        separator += '\r';
    }
    // The margin above 1 keeps rounding noise from making a gap line. A ratio of 1.4 gives a
    // line-height of 0.4 * 1.25 = 0.5, which the reader turns back with 0.5 / 1.25 + 1.
    if (paragraph.gapBeforeRatio > 1.000000001) {
        out << "<tspan";
        writeAttribute(out, "style", "line-height: " + tenPlaces((paragraph.gapBeforeRatio - 1.0) * 1.25));
        out << "> </tspan>&#13;";
        separator += " \r";
    }
    // A first paragraph without a gap has no separator, so nothing is reported for it here.
    if (callback && !separator.empty())
        callback({0, index, 0, separator});
    out << "<tspan";
    // This attribute tells a paragraph from a gap line when the element is read back.
    writeAttribute(out, "data-rv-p", std::to_string(index));
    writeAttribute(out, "style", std::string("text-align: ") + alignName(paragraph.align));
    out << '>';
    for (std::size_t spanIndex = 0; spanIndex < paragraph.spans.size(); ++spanIndex) {
        const Span &span = paragraph.spans[spanIndex];
        const std::string text = spanText(span.text);
        if (callback)
            callback({1, index, spanIndex, reportedText(text)});
        std::string style;
        if (!span.fontFamily.empty())
            style = "font-family: " + quoteCssString(span.fontFamily) + "; ";
        style += "font-size: " + tenPlaces(span.fontSizePt * kMmPerPt);
        out << "<tspan";
        writeAttribute(out, "style", style);
        out << '>' << escapeXml(text) << "</tspan>";
    }
    out << "</tspan>";
}

}  // namespace

// The "-bounds" rectangle the style refers to isn't written here; the caller's document has to
// hold it.
void writeTextBoxElement(std::ostream &out, const TextBox &box, const BoxCharCallback &callback)
{
    // Anything but #rrggbb becomes black, as the value also goes into the style text.
    const std::string pen = isHexColor(box.penColor) ? box.penColor : "#000000";
    // Folds any count into 0..3: 5 becomes 1 and -1 becomes 3.
    const int turns = box.quarterTurns & 3;
    out << "<text";
    writeAttribute(out, "id", box.id);
    writeAttribute(out, "data-rv-overflow", overflowName(box.overflow));
    writeAttribute(out, "data-rv-pen", pen);
    // Only a turned box gets its position here; for an unturned one rect.x and rect.y aren't
    // written at all. parseBoxRotation accepts just this pair, translate and then rotate with a
    // pivot.
    if (turns != 0) {
        const PointMm pivot = quarterTurnPivot(turns, box.rect.w, box.rect.h);
        writeAttribute(out, "data-rv-rotation", std::to_string(turns));
        writeAttribute(out, "transform",
            "translate(" + tenPlaces(box.rect.x) + "," + tenPlaces(box.rect.y) + ") rotate("
                + std::to_string(90 * turns) + ", " + tenPlaces(pivot.x) + ", " + tenPlaces(pivot.y) + ")");
    }
    writeAttribute(out, "style",
        "font-size: " + tenPlaces(boxFontSizeMm(box)) + "; stroke: " + pen + "; shape-inside: url(#" + box.id
            + "-bounds); white-space: pre-wrap");
    out << '>';
    for (std::size_t index = 0; index < box.paragraphs.size(); ++index)
        writeParagraph(out, box.paragraphs[index], index, callback);
    out << "</text>\n";
}

std::string textBoxSvg(const TextBox &box, const BoxCharCallback &callback)
{
    std::ostringstream out;
    writeTextBoxElement(out, box, callback);
    return out.str();
}

}  // namespace rv::tmpl
