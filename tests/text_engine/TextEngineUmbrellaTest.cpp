// The one include a caller of the engine needs: the engine with the records
// of its calls, its settings file and the shared text rules, nothing else.
#include "text_engine/TextEngine.h"

#include <gtest/gtest.h>

#include <string>

using namespace text_engine;

TEST(TextEngineUmbrella, OneIncludeReachesTheEngineAndItsTextRules)
{
    EXPECT_EQ(formatDuration(0, 10.0), "10 Seconds");
    const std::string word = "Gr\u00FC\u00DFe";
    EXPECT_EQ(decodeUtf8(word), U"Gr\u00FC\u00DFe");
    EXPECT_EQ(encodeUtf8(decodeUtf8(word)), word);
    EXPECT_EQ(countWords("two  words"), 2);
    EXPECT_EQ(keyedDraw(7u), keyedDraw(7u));

    RenderOptions options;
    TextEngine engine(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    EXPECT_FALSE(engine.fontNames("").empty());
    EXPECT_NO_THROW(engine.prepareFonts(options));
    const RenderResult result = engine.render(
        R"(<svg xmlns="http://www.w3.org/2000/svg"><text x="1" y="2">Hi</text></svg>)", options);
    EXPECT_NE(result.svg.find("<path"), std::string::npos);
}
