#include "text/TextContentSerializer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TextContentTestSupport.h"

namespace rv::text {
namespace {

using test::bytesFromHex;
using test::plainRun;

constexpr std::string_view kEmptyHex = "54 43 54 31 00 00 00 00 00 00 00 00 00 00";
constexpr std::string_view kHiHex
    = "54 43 54 31 00 01 00 00 00 00 00 00 28 40 01 00 00 00 00 01 00 00 00 02 00 00 00 "
      "48 69 00 00 00 00 00 00";
constexpr std::string_view kHiUnderlinedHex
    = "54 43 54 32 00 01 00 00 00 00 00 00 28 40 01 00 00 00 00 01 00 00 00 "
      "02 00 00 00 48 69 00 00 01 00 00 00 00";
constexpr std::string_view kTwoParagraphsHex
    = "54 43 54 31 00 00 02 00 00 00 00 01 00 00 00 01 00 00 00 61 00 00 01 "
      "06 00 00 00 63 65 6e 74 65 72 01 00 00 00 01 00 00 00 62 00 00 01 00 "
      "00 00 00 00 00 00 00 00 00 40";

TextContent hiContent(bool underline)
{
    TextContent content;
    content.fontSize = 12.0;
    content.paragraphs = {TextParagraph {{TextRun {"Hi", {}, {}, underline}}, {}}};
    return content;
}

TextContent twoParagraphs()
{
    TextContent content;
    content.paragraphs = {TextParagraph {{plainRun("a")}, {}}, TextParagraph {{plainRun("b")}, "center"}};
    content.gaps = {2.0};
    return content;
}

struct ByteCase
{
    const char *name;
    TextContent content;
    std::string_view hex;
    std::size_t size;
};

TEST(TextContentSerializer, WritesAndReadsTheStoredByteForms)
{
    const ByteCase cases[] = {
        {"empty", TextContent {}, kEmptyHex, 14},
        {"one run", hiContent(false), kHiHex, 35},
        {"underlined run", hiContent(true), kHiUnderlinedHex, 36},
        {"two paragraphs with a gap", twoParagraphs(), kTwoParagraphsHex, 56},
    };
    for (const ByteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = bytesFromHex(c.hex);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(TextContentSerializer::serialize(c.content), bytes);
        EXPECT_EQ(TextContentSerializer::deserialize(bytes), c.content);
    }
}

TEST(TextContentSerializer, RoundTripsEveryFieldIncludingPresentEmptyStrings)
{
    TextContent content;
    content.fontFamily = "Helvetica";
    content.fontSize = 10.5;
    content.paragraphs = {
        TextParagraph {
            {TextRun {"Dear \r{{name}}\t", "Courier", 18.0, true}, TextRun {"", std::string(), {}, false}},
            "right"},
        TextParagraph {{}, std::string()},
        TextParagraph {{TextRun {"caf\xc3\xa9", {}, 9.0, false}}, {}},
    };
    content.gaps = {1.0, 2.75, 4.0};  // more gaps than boundaries: kept as they are
    EXPECT_EQ(TextContentSerializer::deserialize(TextContentSerializer::serialize(content)), content);
}

struct BadBlob
{
    const char *name;
    std::string bytes;
    const char *message;
};

TEST(TextContentSerializer, RefusesTruncatedAndForeignBlobs)
{
    const std::string hi = bytesFromHex(kHiHex);
    const std::string truncated = "TextContentSerializer: truncated data";
    const BadBlob cases[] = {
        {"three bytes", "TCT", truncated.c_str()},
        {"last byte cut", hi.substr(0, hi.size() - 1), truncated.c_str()},
        {"cut inside a string", hi.substr(0, 28), truncated.c_str()},
        {"paragraph count with nothing after it", bytesFromHex("54 43 54 31 00 00 ff ff ff ff"),
            truncated.c_str()},
        {"run count beyond the bytes",
            bytesFromHex("54 43 54 31 00 00 01 00 00 00 00 ff ff ff 0f 00 00 00 00"), truncated.c_str()},
        {"gap count beyond the bytes",
            bytesFromHex("54 43 54 31 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00"),
            truncated.c_str()},
        {"family length beyond the bytes",
            bytesFromHex("54 43 54 31 01 ff ff ff ff 00 00 00 00 00 00 00 00 00"), truncated.c_str()},
        {"third version", bytesFromHex("54 43 54 33 00 00 00 00 00 00 00 00 00 00"),
            "TextContentSerializer: bad magic header"},
    };
    for (const BadBlob &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TextContentSerializer::deserialize(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(TextContentSerializer, ReadsLeniently)
{
    // Trailing bytes are ignored.
    EXPECT_EQ(TextContentSerializer::deserialize(bytesFromHex(kHiHex) + '\x7f'), hiContent(false));

    // Any non-zero flag is present; the underline byte too.
    std::string flagged = bytesFromHex(kHiUnderlinedHex);
    flagged[5] = 2;  // document size flag
    flagged[31] = 2;  // underline byte
    EXPECT_EQ(TextContentSerializer::deserialize(flagged), hiContent(true));
}

}  // namespace
}  // namespace rv::text
