#include "text/SignatureIntake.h"

#include <gtest/gtest.h>

using namespace rv::text;

namespace {

TEST(SignatureIntake, PicksTheOneSvgEntry)
{
    struct Case
    {
        QStringList names;
        QString chosen;
        QString error;
    };
    const Case cases[] = {
        {{"readme.txt", "sig/hand.svg"}, "sig/hand.svg", ""},
        {{"a.svg", "B.SVG"}, "", "ZIP must contain exactly one SVG file, found 2."},
        {{"notes.txt"}, "", "ZIP must contain exactly one SVG file, found 0."},
        {{"hand.svg.txt", "Hand.Svg"}, "Hand.Svg", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(",").toStdString());
        QString error = "stale";
        EXPECT_EQ(singleSvgEntryName(c.names, error), c.chosen);
        EXPECT_EQ(error, c.error);
    }
}

TEST(SignatureIntake, ParsesSvgBytesOrSaysWhyNot)
{
    const SignatureParseResult empty = parseSignatureSvg(QByteArray());
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, "SVG data is empty");

    const SignatureParseResult nothing = parseSignatureSvg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="40mm"><text x="1" y="1">Jo</text></svg>)");
    EXPECT_FALSE(nothing.ok);
    EXPECT_EQ(nothing.error, "No plottable vector content");

    const SignatureParseResult signature = parseSignatureSvg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="40mm" viewBox="0 0 100 40">)"
        R"(<path d="M5 30 C20 0 30 40 45 20 S70 0 95 30" fill="none" stroke="black"/></svg>)");
    ASSERT_TRUE(signature.ok) << signature.error;
    EXPECT_TRUE(signature.error.empty());
    EXPECT_TRUE(signature.pathData.starts_with("M"));
    EXPECT_GT(signature.aspect, 1.0);
}

TEST(SignatureIntake, CachedSignatureBelongsToAnUnchangedFile)
{
    EXPECT_TRUE(isSameSignatureFile("/s.svg", 1000, "/s.svg", 1000, true));
    EXPECT_FALSE(isSameSignatureFile("/s.svg", 1000, "/s.svg", 1000, false));
    EXPECT_FALSE(isSameSignatureFile("/s.svg", -1, "/s.svg", -1, true));
    EXPECT_FALSE(isSameSignatureFile("/s.svg", 1001, "/s.svg", 1000, true));
    EXPECT_FALSE(isSameSignatureFile("/t.svg", 1000, "/s.svg", 1000, true));
}

}  // namespace
