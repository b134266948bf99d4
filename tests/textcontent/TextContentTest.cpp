#include "text/TextContent.h"

#include <gtest/gtest.h>

#include "TextContentTestSupport.h"

namespace rv::text {
namespace {

TextContent contentOf(std::vector<std::vector<std::string>> paragraphs, std::vector<double> gaps = {})
{
    TextContent content;
    for (auto &texts : paragraphs) {
        TextParagraph paragraph;
        for (auto &text : texts)
            paragraph.runs.push_back(test::plainRun(std::move(text)));
        content.paragraphs.push_back(std::move(paragraph));
    }
    content.gaps = std::move(gaps);
    return content;
}

TEST(TextContent, UnderlineAndByteForm)
{
    TextContent content = contentOf({{"a"}, {"b", "c"}});
    EXPECT_FALSE(contentHasUnderline(content));
    content.paragraphs[1].runs[1].underline = true;
    EXPECT_TRUE(contentHasUnderline(content));

    EXPECT_TRUE(isTct2Blob("TCT2"));
    EXPECT_FALSE(isTct2Blob("TCT"));
    EXPECT_FALSE(isTct2Blob("TCT1\x01"));
}

TEST(TextContent, CountsWordsPerRun)
{
    EXPECT_EQ(countContentWords(contentOf({{"hello world"}})), 2);
    // A word split over two runs counts once in each.
    EXPECT_EQ(countContentWords(contentOf({{"hel", "lo world"}})), 3);
    EXPECT_EQ(countContentWords(contentOf({{"one"}, {}, {"two three"}})), 3);
}

TEST(TextContent, ByteOffsetOfWord)
{
    struct Case
    {
        std::string_view text;
        int n;
        std::size_t offset;
    };
    const Case cases[] = {
        {"  abc def", 0, 2},
        {"  abc def", 1, 6},
        {"  abc def", 5, 9},
        {"  abc def", -3, 2},
        {"   ", 0, 0},
        {"", 2, 0},
        // Each word is searched from the end of the one before.
        {"ab ab ab", 2, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " word " + std::to_string(c.n));
        EXPECT_EQ(byteOffsetOfWord(c.text, c.n), c.offset);
    }
}

TEST(TextContent, ContentFromWordCutsTheRunAndKeepsWhatFollows)
{
    TextContent content = contentOf({{"one two ", "three"}, {"four five"}, {"six"}}, {2.0, 1.5});
    content.fontFamily = "Courier";
    content.fontSize = 11.0;
    content.paragraphs[0].alignment = "center";
    content.paragraphs[0].runs[0].underline = true;

    EXPECT_EQ(contentFromWord(content, 0), content);

    TextContent fromTwo = contentOf({{"two ", "three"}, {"four five"}, {"six"}}, {2.0, 1.5});
    fromTwo.fontFamily = "Courier";
    fromTwo.fontSize = 11.0;
    fromTwo.paragraphs[0].alignment = "center";
    fromTwo.paragraphs[0].runs[0].underline = true;
    EXPECT_EQ(contentFromWord(content, 1), fromTwo);

    TextContent fromFive = contentOf({{"five"}, {"six"}}, {1.5});
    fromFive.fontFamily = "Courier";
    fromFive.fontSize = 11.0;
    EXPECT_EQ(contentFromWord(content, 4), fromFive);

    const TextContent past = contentFromWord(content, 6);
    EXPECT_TRUE(past.paragraphs.empty());
    EXPECT_TRUE(past.gaps.empty());
    EXPECT_EQ(past.fontSize, 11.0);

    // Content from bytes may hold fewer gaps than boundaries.
    TextContent shortGaps = contentOf({{"a"}, {"b"}, {"c"}}, {3.0});
    EXPECT_TRUE(contentFromWord(shortGaps, 2).gaps.empty());
}

}  // namespace
}  // namespace rv::text
