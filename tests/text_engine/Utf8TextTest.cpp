#include "text_engine/Utf8Text.h"
#include "XmlSafeText.h"

#include <gtest/gtest.h>

#include <string>

using namespace text_engine;

namespace {

TEST(Utf8TextTest, EncodesOneToFourBytes)
{
    EXPECT_EQ(utf8Encode(U'A'), "A");
    EXPECT_EQ(utf8Encode(0xE9), "\xC3\xA9");
    EXPECT_EQ(utf8Encode(0x221E), "\xE2\x88\x9E");
    EXPECT_EQ(utf8Encode(0x1F40D), "\xF0\x9F\x90\x8D");
    EXPECT_EQ(utf8Encode(0xD800), "\xED\xA0\x80");
    EXPECT_EQ(utf8Encode(0x10FFFF), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(utf8Encode(0x110000), "");
    EXPECT_EQ(encodeUtf8(U"a\u00E9\U0001F40D"), "a\xC3\xA9\xF0\x9F\x90\x8D");
}

TEST(Utf8TextTest, DecodesLeniently)
{
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xF0\x9F\x90\x8D"), U"a\u00E9\U0001F40D");
    // Stray continuation and bytes above 0xF7 read as U+FFFD, one byte each.
    EXPECT_EQ(decodeUtf8("\x80\xFF"
                         "b"),
        U"\uFFFD\uFFFD"
        "b");
    // Continuation bytes are not checked: the lead byte decides the length.
    EXPECT_EQ(decodeUtf8("\xC3"
                         "A"),
        std::u32string(1, (0x03 << 6) | 0x01));
    // A sequence cut short keeps the bits read so far.
    EXPECT_EQ(decodeUtf8("\xE2\x88"), std::u32string(1, (0x2 << 6) | 0x08));
}

TEST(XmlSafeTextTest, DropsWhatXmlDoesNotAllow)
{
    EXPECT_EQ(stripXmlInvalidChars("\x41\x01\x09\xFF\x42"),
        "A\t\xEF\xBF\xBD"
        "B");
    EXPECT_EQ(stripXmlInvalidChars("a\r\nb\x7F"), "a\r\nb\x7F");
    EXPECT_EQ(stripXmlInvalidChars("\x1F\x0B\x0C"), "");
    // Surrogates, U+FFFE and U+FFFF go; U+FFFD and the supplementary planes stay.
    EXPECT_EQ(stripXmlInvalidChars("\xED\xA0\x80\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD\xF0\x9F\x90\x8D"),
        "\xEF\xBF\xBD\xF0\x9F\x90\x8D");
}

}  // namespace
