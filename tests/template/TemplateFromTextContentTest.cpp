/*
 * Checks how stored text content becomes a template with a single text box that fills the page
 * inside its margins. The tests build a TextContent by hand, convert it with
 * templateFromTextContent together with a page and the shared options(), and look at the resulting
 * box, paragraphs and spans. They cover geometry, alignment words, paragraph gaps and the order of
 * the font fallbacks. No state passes from one test to another.
 */
#include "template/TemplateFromTextContent.h"

#include "template/TemplateValidation.h"
#include "text/TextContent.h"

#include <gtest/gtest.h>

namespace {

using rv::text::TextContent;
using rv::text::TextParagraph;
using rv::text::TextRun;
using namespace rv::tmpl;

// The last four numbers are the left, top, right and bottom margins. They all differ, so swapped
// sides would show in the box's rectangle.
const Page kA4 {210.0, 297.0, 10.0, 15.0, 20.0, 25.0};

ImportOptions options()
{
    ImportOptions result;
    result.docId = "doc-7";
    result.defaultFontFamily = "HersheySans1";
    result.defaultFontSizePt = 14.0;
    return result;
}

rv::text::TextParagraph paragraph(std::string text, std::optional<std::string> alignment = std::nullopt)
{
    // Family and size stay unset, so the resulting span has to take both from the content or the
    // options.
    return {{rv::text::TextRun {std::move(text), std::nullopt, std::nullopt, false}}, std::move(alignment)};
}

TEST(TemplateFromTextContent, OneShrinkingBoxInsideTheMargins)
{
    rv::text::TextContent content;
    content.paragraphs = {paragraph("Dear {{Name}},")};
    const TemplateModel model = templateFromTextContent(content, kA4, options());

    EXPECT_EQ(model.docId, "doc-7");
    EXPECT_EQ(model.revision, 0u);
    EXPECT_DOUBLE_EQ(model.page.marginB, 25.0);
    EXPECT_FALSE(model.background);
    EXPECT_TRUE(model.objects.empty());
    EXPECT_FALSE(model.sourcePlatform);
    ASSERT_EQ(model.boxes.size(), 1u);
    const TextBox &box = model.boxes[0];
    EXPECT_EQ(box.id, "rv-tb-1");
    EXPECT_DOUBLE_EQ(box.rect.x, 10.0);
    EXPECT_DOUBLE_EQ(box.rect.y, 15.0);
    // 210 wide less the margins 10 and 20 leaves 180; below, 297 less 15 and 25 leaves 257.
    EXPECT_DOUBLE_EQ(box.rect.w, 180.0);
    EXPECT_DOUBLE_EQ(box.rect.h, 257.0);
    EXPECT_EQ(box.overflow, Overflow::Shrink);
    EXPECT_EQ(box.penColor, "#000000");
    EXPECT_EQ(box.quarterTurns, 0);
    ASSERT_EQ(box.paragraphs.size(), 1u);
    ASSERT_EQ(box.paragraphs[0].spans.size(), 1u);
    EXPECT_EQ(box.paragraphs[0].spans[0].text, "Dear {{Name}},");
    // The model is const, so validation gets a copy it may change.
    TemplateModel checked = model;
    const ValidationResult validation = validateTemplateModel(checked);
    EXPECT_TRUE(validation.ok) << validation.message;
}

TEST(TemplateFromTextContent, AlignmentWords)
{
    // Words match after trimming and without regard to case. An unknown word such as "justify" or
    // "centre" is no error but gives Left, just like a missing alignment.
    const struct
    {
        std::optional<std::string> alignment;
        Align expected;
    } cases[] = {
        {std::nullopt, Align::Left},
        {"left", Align::Left},
        {" Center ", Align::Center},
        {"\tRIGHT\n", Align::Right},
        {"justify", Align::Left},
        {"centre", Align::Left},
        {"", Align::Left},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alignment.value_or("(none)"));
        rv::text::TextContent content;
        content.paragraphs = {paragraph("x", c.alignment)};
        EXPECT_EQ(templateFromTextContent(content, kA4, options()).boxes[0].paragraphs[0].align, c.expected);
    }
}

TEST(TemplateFromTextContent, GapsBetweenParagraphs)
{
    rv::text::TextContent content;
    content.paragraphs = {paragraph("a"), paragraph("b"), paragraph("c")};
    content.gaps = {2.0};  // fewer gaps than boundaries, as stored content may hold
    const TextBox box = templateFromTextContent(content, kA4, options()).boxes[0];
    ASSERT_EQ(box.paragraphs.size(), 3u);
    // Entry i of gaps lies between paragraphs i and i + 1. The first paragraph therefore has no
    // entry and gets 1.0, as does the third here, whose entry is missing.
    EXPECT_DOUBLE_EQ(box.paragraphs[0].gapBeforeRatio, 1.0);
    EXPECT_DOUBLE_EQ(box.paragraphs[1].gapBeforeRatio, 2.0);
    EXPECT_DOUBLE_EQ(box.paragraphs[2].gapBeforeRatio, 1.0);

    // More gaps than boundaries: the extra one is never read.
    content.gaps = {1.5, 3.0, 9.0};
    const TextBox more = templateFromTextContent(content, kA4, options()).boxes[0];
    EXPECT_DOUBLE_EQ(more.paragraphs[0].gapBeforeRatio, 1.0);
    EXPECT_DOUBLE_EQ(more.paragraphs[2].gapBeforeRatio, 3.0);
}

TEST(TemplateFromTextContent, RunsFallBackToDocumentThenOptions)
{
    rv::text::TextContent content;
    // The three runs set both values, neither, and the size alone. Family and size must fall back
    // separately, so "sized" keeps 9 while it borrows its family.
    content.paragraphs = {rv::text::TextParagraph {
        {rv::text::TextRun {"own", "EMSAllure", 20.0, true}, rv::text::TextRun {"bare", {}, {}, false},
            rv::text::TextRun {"sized", {}, 9.0, false}},
        std::nullopt}};

    const auto spansOf = [](const rv::text::TextContent &c) {
        return templateFromTextContent(c, kA4, options()).boxes[0].paragraphs[0].spans;
    };
    std::vector<Span> spans = spansOf(content);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].fontFamily, "EMSAllure");
    EXPECT_DOUBLE_EQ(spans[0].fontSizePt, 20.0);
    EXPECT_EQ(spans[1].fontFamily, "HersheySans1");
    EXPECT_DOUBLE_EQ(spans[1].fontSizePt, 14.0);
    EXPECT_EQ(spans[2].fontFamily, "HersheySans1");
    EXPECT_DOUBLE_EQ(spans[2].fontSizePt, 9.0);

    // Defaults in the content now come before those in the options, yet values set on a run still
    // win over both.
    content.fontFamily = "EMSTech";
    content.fontSize = 11.0;
    spans = spansOf(content);
    EXPECT_EQ(spans[0].fontFamily, "EMSAllure");
    EXPECT_EQ(spans[1].fontFamily, "EMSTech");
    EXPECT_DOUBLE_EQ(spans[1].fontSizePt, 11.0);
    EXPECT_DOUBLE_EQ(spans[2].fontSizePt, 9.0);
}

TEST(TemplateFromTextContent, EmptyContentAndOversizedMarginsStillGiveTheBox)
{
    const Page narrow {100.0, 50.0, 60.0, 0.0, 60.0, 0.0};
    const TemplateModel model = templateFromTextContent(rv::text::TextContent {}, narrow, options());
    ASSERT_EQ(model.boxes.size(), 1u);
    EXPECT_TRUE(model.boxes[0].paragraphs.empty());
    // The width is the plain difference 100 - 60 - 60 = -20 and is not clamped at 0, so code that
    // uses the box must not count on a positive width.
    EXPECT_DOUBLE_EQ(model.boxes[0].rect.w, -20.0);
    EXPECT_DOUBLE_EQ(model.boxes[0].rect.h, 50.0);
}

}  // namespace
