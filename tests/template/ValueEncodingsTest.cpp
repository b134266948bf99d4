/*
 * Checks the text encodings used by templates: XML escaping, trimmed decimals, percent and CSS
 * escapes, pair lists and Base64. Tables pin exact texts in both directions, and malformed input
 * must give an empty result instead of a partly decoded one. Seeded random byte strings then go
 * through an encoder and its decoder and must come back unchanged. The decimal table is shared by
 * a plain test and one run in the CommaLocale fixture.
 */
#include "rvtest/CommaLocale.h"

#include "template/ValueEncodings.h"
#include "text_engine/CssEscapes.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace rv::tmpl;
using rv::text::formatFixedTrimmed;
using rv::text::quoteCssString;
using namespace std::string_literals;

namespace {

void expectFixedTexts()
{
    struct Case
    {
        double value;
        int decimals;
        const char *text;
    };
    const Case cases[] = {
        {0.5, 4, "0.5"},
        {2.0, 4, "2"},
        {-0.00001, 4, "0"},
        {1.0 / 3.0, 10, "0.3333333333"},
        {-2.25, 4, "-2.25"},
        {1234567.0, 4, "1234567"},
        {100.0, 0, "100"},
        {0.00005, 4, "0.0001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatFixedTrimmed(c.value, c.decimals), c.text) << c.value;
}

std::string randomText(std::mt19937 &random, std::size_t maxLength)
{
    // Both bounds are inclusive, so empty strings occur too.
    std::uniform_int_distribution<int> length(0, static_cast<int>(maxLength));
    // The distribution is over int because the standard does not define it for character types;
    // the bytes include NUL and sequences that are not valid UTF-8.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(static_cast<std::size_t>(length(random)), '\0');
    for (char &c : text)
        c = static_cast<char>(byte(random));
    return text;
}

}  // namespace

TEST(TemplateValueEncodings, XmlEscaping)
{
    EXPECT_EQ(escapeXml("a<b & 'c'"), "a&lt;b &amp; &apos;c&apos;");
    EXPECT_EQ(escapeXml("\"x\">"), "&quot;x&quot;&gt;");
    // An XML parser turns a raw carriage return into a line feed, so only a character reference
    // keeps it.
    EXPECT_EQ(escapeXml("\r"), "&#13;");
    EXPECT_EQ(escapeXml("a\nb\tc"), "a\nb\tc");
    // The s suffix keeps the NUL from ending the string early, and "b" is a separate literal
    // because \x1fb would be read as one escape.
    EXPECT_EQ(escapeXml("a\x07\x00\x0b\x0c\x1f"s + "b"), "ab");
    EXPECT_EQ(escapeXml("\xc3\xa9\x7f"), "\xc3\xa9\x7f");

    std::ostringstream out;
    // Line breaks and tabs become references here, unlike in element text, because a parser
    // replaces raw ones in attribute values with spaces.
    writeAttribute(out, "title", "one\ntwo\tthree\r<&>\x01");
    writeAttribute(out, "empty", "");
    EXPECT_EQ(out.str(), R"( title="one&#10;two&#9;three&#13;&lt;&amp;&gt;" empty="")");
}

TEST(TemplateValueEncodings, FixedTexts)
{
    expectFixedTexts();
}

TEST_F(CommaLocale, TemplateFixedTextsIgnoreTheProcessLocale)
{
    expectFixedTexts();
}

TEST(TemplateValueEncodings, PercentEncoding)
{
    EXPECT_EQ(percentEncode("a b/c"), "a%20b%2Fc");
    EXPECT_EQ(percentEncode("A-z_0.9~"), "A-z_0.9~");
    EXPECT_EQ(percentEncode("\xc3\xa9+%"), "%C3%A9%2B%25");
    EXPECT_EQ(percentDecode("%2f"), "/");
    EXPECT_EQ(percentDecode("%2F"), "/");
    // A plus sign stays a plus sign; the form-encoding habit of reading it as a space does not
    // apply.
    EXPECT_EQ(percentDecode("a+b"), "a+b");
    EXPECT_EQ(percentDecode("%00x"), "\0x"s);
    for (const char *text : {"%2", "%", "%zz", "a%g0", "ab%"})
        EXPECT_FALSE(percentDecode(text)) << text;
}

TEST(TemplateValueEncodings, CssStrings)
{
    EXPECT_EQ(quoteCssString("Open Sans"), "'Open Sans'");
    // The space after each code ends it: without it, "\3Bb" would be read as the single code 3BB.
    EXPECT_EQ(quoteCssString("a;b'c\\d\te"), "'a\\3B b\\27 c\\5C d\\9 e'");
    struct Case
    {
        const char *escaped;
        const char *plain;
    };
    // One space after a code is swallowed and a second one stays. A code has at most six digits,
    // so \00004142 is 41 hex, "A", followed by "42". Zero, surrogates and codes above 10FFFF
    // become U+FFFD.
    const Case cases[] {
        {"a\\3B b", "a;b"},
        {"a\\3b  b", "a; b"},
        {"\\00004142", "A42"},
        {"\\e9", "\u00e9"},
        {"\\0 x\\110000 \\D800 ", "\ufffdx\ufffd\ufffd"},
        {"\\'a\\\nb\\", "'ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(text_engine::unescapeCss(c.escaped), c.plain);
    }
}

TEST(TemplateValueEncodings, PairLists)
{
    const std::vector<NamedValue> pairs {{"class", "a b"}, {"d", "1&2"}};
    EXPECT_EQ(encodePairList(pairs), "class=a%20b&d=1%262");
    EXPECT_EQ(decodePairList("class=a%20b&d=1%262"), pairs);
    EXPECT_EQ(encodePairList({}), "");
    // Empty text is a valid list without pairs, not a failure.
    EXPECT_EQ(decodePairList(""), std::vector<NamedValue> {});

    EXPECT_EQ(decodePairList("a="), (std::vector<NamedValue> {{"a", ""}}));
    EXPECT_EQ(decodePairList("a=b=c"), (std::vector<NamedValue> {{"a", "b=c"}}));
    EXPECT_EQ(decodePairList("a=1&a=2"), (std::vector<NamedValue> {{"a", "1"}, {"a", "2"}}));
    // Refused are empty pairs, empty names, a missing equals sign and broken escapes in either
    // name or value.
    for (const char *text : {"a=1&", "=1", "a", "&a=1", "a=1&&b=2", "a=%2", "%=1", "%41%=1"})
        EXPECT_FALSE(decodePairList(text)) << text;
}

TEST(TemplateValueEncodings, PairListsRoundTrip)
{
    std::mt19937 random(61);
    for (int round = 0; round < 2000; ++round) {
        std::vector<NamedValue> pairs(static_cast<std::size_t>(round % 5));
        for (auto &[name, value] : pairs) {
            // An empty name is drawn again because the decoder refuses "=1".
            do {
                name = randomText(random, 12);
            } while (name.empty());
            value = randomText(random, 20);
        }
        const std::string text = encodePairList(pairs);
        ASSERT_EQ(decodePairList(text), pairs) << text;
    }
}

TEST(TemplateValueEncodings, Base64)
{
    struct Case
    {
        // A std::string, so that the last case keeps its zero byte: FF FE 00 is three bytes and
        // encodes as "//4A".
        std::string bytes;
        const char *text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"\xff\xfe\x00"s, "//4A"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
    }
    // White space is skipped wherever it stands, even between the two padding characters.
    EXPECT_EQ(base64Decode(" Zm9v\r\nYmFy\n\tYg= =\n"), "foobarb");
    // Unused low bits of the last character are ignored.
    EXPECT_EQ(base64Decode("Zh=="), "f");
    // These fail for an incomplete group, the URL alphabet's - and _, data after padding, padding
    // in the wrong place, or a byte outside ASCII.
    for (const char *text :
        {"Zm9", "Zm9v-A==", "Zm9v_A==", "Zg==Zg==", "Z=9v", "Zm=v", "Z===", "====", "Zm9\x80"})
        EXPECT_FALSE(base64Decode(text)) << text;

    std::mt19937 random(16);
    for (int round = 0; round < 500; ++round) {
        const std::string bytes = randomText(random, 64);
        ASSERT_EQ(base64Decode(base64Encode(bytes)), bytes);
    }
}
