/*
 * Checks against a table how URL strings become local paths: which prefixes are rewritten, when a
 * drive letter is recognised and what passes through unchanged.
 */
#include <gtest/gtest.h>

#include "base/LocalPathFromUrl.h"

namespace {

struct Case
{
    const char *input;
    const char *expected;
};

TEST(LocalPathFromUrl, TurnsDialogUrlsIntoLocalPaths)
{
    // With four slashes, a single letter followed by a slash is a drive, so //c/dir becomes
    // C:/dir.
    const Case cases[] = {
        {"qrc:/x", ":/x"},
        {"qrc:/fonts/a.ttf", ":/fonts/a.ttf"},
        {"file:///tmp/a%20b.svg", "/tmp/a b.svg"},
        {"file:////c/dir/x.svg", "C:/dir/x.svg"},
        {"file:////C/dir/x.svg", "C:/dir/x.svg"},
        // Two slashes but no single drive letter after them: the path as it is.
        {"file:////cd/dir/x.svg", "//cd/dir/x.svg"},
        {"/tmp/plain.svg", "/tmp/plain.svg"},
        // The prefixes are compared case-sensitively.
        {"QRC:/x", "QRC:/x"},
        {"FILE:///tmp/x.svg", "FILE:///tmp/x.svg"},
        {"https://example.org/x.svg", "https://example.org/x.svg"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(
            rv::base::localPathFromUrlString(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(LocalPathFromUrl, AcceptsAnyUnicodeLetterAsDrive)
{
    // U+00E4 lies outside ASCII, yet it counts as a drive letter and is upper-cased to U+00C4.
    EXPECT_EQ(rv::base::localPathFromUrlString(QStringLiteral("file:////\u00e4/dir/x.svg")),
        QStringLiteral("\u00c4:/dir/x.svg"));
}

}  // namespace
