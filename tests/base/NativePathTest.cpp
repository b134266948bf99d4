// Paths handed from Qt text to code below Qt: exactly the file system's bytes,
// or nothing when the text can't name that file.
#include "base/NativePath.h"

#include <gtest/gtest.h>

namespace {

TEST(NativePath, EncodesOrRefuses)
{
    struct Case
    {
        const char *label;
        QString path;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("/tmp/out.gcode"), "/tmp/out.gcode"},
        {"accented", QString::fromUtf8("/tmp/Zeichnung-\xc3\xbc.gcode"), "/tmp/Zeichnung-\xc3\xbc.gcode"},
        {"lossy decoding", QString::fromLocal8Bit("/tmp/out-\xff.gcode"), std::nullopt},
        {"lone surrogate", QStringLiteral("/tmp/out-") + QChar(0xD800) + QStringLiteral(".gcode"),
            std::nullopt},
        {"NUL", QStringLiteral("/tmp/out") + QChar(0) + QStringLiteral(".gcode"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(rv::base::nativePath(c.path), c.bytes);
    }
}

}  // namespace
