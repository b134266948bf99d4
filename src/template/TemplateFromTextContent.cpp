/*
 * Turns styled paragraphs into a model with one text box that covers the page inside its margins.
 * Font family and size fall through three levels: the run's own value, then the document's, then
 * the default in the options. Empty content still yields the box, with no paragraphs in it.
 */
#include "template/TemplateFromTextContent.h"

#include "template/AsciiText.h"
#include "template/ImportHelpers.h"

#include "text/TextContent.h"

#include <optional>
#include <string>

namespace rv::tmpl {

namespace {

// Trims and lowercases before comparing, so " Right " counts as right; a missing or unknown word
// gives Left.
Align alignmentOf(const std::optional<std::string> &alignment)
{
    if (!alignment)
        return Align::Left;
    std::string word(trimWhitespace(*alignment));
    for (char &c : word)
        c = detail::asciiLower(c);
    if (word == "right")
        return Align::Right;
    if (word == "center")
        return Align::Center;
    // Justified text has no form in a box; it starts at the left like "left".
    return Align::Left;
}

}  // namespace

TemplateModel templateFromTextContent(
    const text::TextContent &content, const Page &page, const ImportOptions &options)
{
    const std::string documentFamily = content.fontFamily.value_or(options.defaultFontFamily);
    const double documentSize = content.fontSize.value_or(options.defaultFontSizePt);

    TextBox box;
    box.id = "rv-tb-1";
    // A 210 mm wide page with side margins of 20 and 10 gives a box 180 mm wide.
    box.rect = {page.marginL, page.marginT, page.widthMm - page.marginL - page.marginR,
        page.heightMm - page.marginT - page.marginB};
    box.overflow = Overflow::Shrink;
    box.penColor = "#000000";
    box.quarterTurns = 0;

    // gaps[0] lies between paragraphs 0 and 1, so the first paragraph gets 1.0; with three
    // paragraphs and one gap, the third gets 1.0 too.
    for (std::size_t i = 0; i < content.paragraphs.size(); ++i) {
        const text::TextParagraph &source = content.paragraphs[i];
        Paragraph paragraph;
        paragraph.align = alignmentOf(source.alignment);
        // Stored content may carry fewer gaps than boundaries.
        paragraph.gapBeforeRatio = i > 0 && i - 1 < content.gaps.size() ? content.gaps[i - 1] : 1.0;
        for (const text::TextRun &run : source.runs)
            paragraph.spans.push_back(
                {run.text, run.fontFamily.value_or(documentFamily), run.fontSize.value_or(documentSize)});
        box.paragraphs.push_back(std::move(paragraph));
    }

    TemplateModel model;
    model.docId = options.docId;
    model.revision = 0;
    model.page = page;
    model.boxes.push_back(std::move(box));
    return model;
}

}  // namespace rv::tmpl
