#include "text/RtfReader.h"

#include <gtest/gtest.h>

#include "TextContentTestSupport.h"

namespace rv::text {
namespace {

// Run texts, paragraphs separated by "|".
std::string plainText(const TextContent &content)
{
    std::string text;
    for (std::size_t p = 0; p < content.paragraphs.size(); ++p) {
        if (p)
            text += '|';
        for (const TextRun &run : content.paragraphs[p].runs)
            text += run.text;
    }
    return text;
}

TEST(RtfReader, ReadsFontTableRunsAndParagraphs)
{
    const TextContent content = readRtf(
        R"({\rtf1\deff0{\fonttbl{\f0\fswiss Helvetica;}{\f1 Courier;}}\fs24 Hello \f1 world\par Next\par})");

    TextContent expected;
    expected.fontFamily = "Helvetica";
    expected.fontSize = 12.0;
    expected.paragraphs = {
        TextParagraph {
            {TextRun {"Hello ", "Helvetica", 12.0, false}, TextRun {"world", "Courier", 12.0, false}}, {}},
        TextParagraph {{TextRun {"Next", "Courier", 12.0, false}}, {}},
    };
    expected.gaps = {1.0};
    EXPECT_EQ(content, expected);
}

TEST(RtfReader, FontTableForms)
{
    // Entries without groups, a nested group inside an entry, the default font
    // from a later \deff, and a run in a font the table doesn't name.
    const TextContent content = readRtf("{\\rtf1\\deff1{\\fonttbl\\f0 Arial;\\f1  Times New Roman ;"
                                        "{\\f2{\\*\\panose 0203}Georgia;}}\\f2 a\\f7 b}");
    EXPECT_EQ(content.fontFamily, "Times New Roman");
    ASSERT_EQ(content.paragraphs.size(), 1u);
    const auto &runs = content.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].fontFamily, "Georgia");
    EXPECT_FALSE(runs[1].fontFamily.has_value());
    EXPECT_FALSE(content.fontSize.has_value());
}

TEST(RtfReader, RefusesAMissingHeader)
{
    for (std::string_view bad : {"", " \n\t", "\\rtf1 {x}", "{x}", "{\\rt"}) {
        SCOPED_TRACE(std::string(bad));
        try {
            readRtf(bad);
            ADD_FAILURE() << "accepted";
        } catch (const RtfParseError &error) {
            EXPECT_STREQ(error.what(), "Cannot parse RTF file: missing header");
        }
    }
    EXPECT_EQ(plainText(readRtf("{\n\\rtf1 ok}")), "ok");
    EXPECT_NO_THROW(readRtf(" \t\r\n{ \n\\rtf1 ok}"));
}

TEST(RtfReader, DecodesEscapesAndSkipsFallbacks)
{
    struct Case
    {
        std::string_view rtf;
        std::string_view text;
    };
    const Case cases[] = {
        {R"({\rtf1 \u8364?})", "\u20ac"},
        {R"({\rtf1 \uc0\u8364?})", "\u20ac?"},
        {R"({\rtf1 \u8364\'80})", "\u20ac"},
        // The fallback count runs across tokens.
        {R"({\rtf1 \uc2\u8364\'80\'81x})", "\u20acx"},
        {R"({\rtf1 \uc2\u8364 abc})", "\u20acc"},
        {R"({\rtf1 \u-4064?})", "\uf020"},
        {R"({\rtf1 \'e9t\'E9})", "\u00e9t\u00e9"},
        {R"({\rtf1 \'93q\'94})", "\u201cq\u201d"},
        {R"({\rtf1 \'81\'9d})", "\u0081\u009d"},
        {R"({\rtf1 \'4g})", "@"},  // a character that is no hex digit counts as 0
        // A character above U+FFFF in two halves, and halves on their own.
        {R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},
        {R"({\rtf1 \u55357?x})", "\ufffdx"},
        {R"({\rtf1 \u56832?})", "\ufffd"},
        {R"({\rtf1 a\~b\-c\_d})", "abcd"},
        {R"({\rtf1 a\\b\{c\}})", "a\\b{c}"},
        {R"({\rtf1 a\line b\tab c})", "a\rb\tc"},
        {"{\\rtf1 a\r\nb}", "ab"},
        {R"({\rtf1 {\*\generator Some Writer;}{\info{\title T}}{\colortbl;\red0;}Body})", "Body"},
        {R"({\rtf1 text after the end}tail)", "text after the endtail"},
        // A picture, written twice for old and new readers, and an object
        // with its picture of the result: one placeholder each.
        {R"({\rtf1 a{\*\shppict{\pict\pngblip 89504e}}{\nonshppict{\pict\wmetafile8 0100}}b})", "a\ufffcb"},
        {R"({\rtf1 a{\object\objemb{\*\objdata 0105}{\result{\pict 0100}}}b})", "a\ufffcb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rtf));
        EXPECT_EQ(plainText(readRtf(c.rtf)), c.text);
    }
}

TEST(RtfReader, Underline)
{
    struct Case
    {
        std::string_view rtf;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {R"({\rtf1 {\ul under}lined})", {test::plainRun("under", true), test::plainRun("lined")}},
        {R"({\rtf1 \ul a\ul0 b\uldb c\ulnone d\ulc5 e})",
            {test::plainRun("a", true), test::plainRun("b"), test::plainRun("c", true),
                test::plainRun("de")}},
        {R"({\rtf1 \ul a\plain b})", {test::plainRun("a", true), test::plainRun("b")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rtf));
        const TextContent content = readRtf(c.rtf);
        ASSERT_EQ(content.paragraphs.size(), 1u);
        EXPECT_EQ(content.paragraphs[0].runs, c.runs);
    }

    // \plain keeps font and size.
    const TextContent plain = readRtf(R"({\rtf1{\fonttbl{\f0 Arial;}}\fs20\ul a\plain b})");
    EXPECT_EQ(plain.paragraphs[0].runs[1], (TextRun {"b", "Arial", 10.0, false}));
}

TEST(RtfReader, ParagraphsAlignmentAndGaps)
{
    struct Case
    {
        std::string_view rtf;
        std::string_view text;
        std::vector<double> gaps;
    };
    const Case cases[] = {
        {R"({\rtf1\fs24 \sa240 one\par\pard two\par})", "one|two", {2.0}},
        {R"({\rtf1\fs24 one\par\sb120 two\par})", "one|two", {1.5}},
        {R"({\rtf1\fs24 \sa240 one\par\pard\sb120 two})", "one|two", {2.0}},
        // No size: 12 points are one line.
        {R"({\rtf1 \sa120 one\par two})", "one|two", {1.5}},
        // A skipped group's \par ends nothing; a trailing \par adds no paragraph.
        {R"({\rtf1 a{\*\x b\par c}d\par})", "ad", {}},
        {R"({\rtf1 a\par\par b})", "a||b", {1.0, 1.0}},
        {"{\\rtf1 a\\\r\nb}", "a|b", {1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rtf));
        const TextContent content = readRtf(c.rtf);
        EXPECT_EQ(plainText(content), c.text);
        EXPECT_EQ(content.gaps, c.gaps);
    }

    const TextContent aligned = readRtf(R"({\rtf1 a{\qc b}c\par\pard\qr d\par\qj e\par\pard f})");
    ASSERT_EQ(aligned.paragraphs.size(), 4u);
    EXPECT_EQ(aligned.paragraphs[0].alignment, "center");
    EXPECT_EQ(aligned.paragraphs[1].alignment, "right");
    EXPECT_EQ(aligned.paragraphs[2].alignment, "left");
    EXPECT_FALSE(aligned.paragraphs[3].alignment.has_value());
}

TEST(RtfReader, SizesAndGroupsKeepFormattingLocal)
{
    const TextContent content = readRtf(R"({\rtf1\fs28 a{\fs36 b}c\fs20 d})");
    EXPECT_EQ(content.fontSize, 14.0);
    std::vector<std::optional<double>> sizes;
    for (const TextRun &run : content.paragraphs[0].runs)
        sizes.push_back(run.fontSize);
    EXPECT_EQ(plainText(content), "abcd");
    EXPECT_EQ(sizes, (std::vector<std::optional<double>> {14.0, 18.0, 14.0, 10.0}));
}

}  // namespace
}  // namespace rv::text
