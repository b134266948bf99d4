#include "rvtest/CommaLocale.h"

#include "Lengths.h"

#include <gtest/gtest.h>

using namespace text_engine;

TEST(Lengths, ConvertToPx)
{
    const struct
    {
        const char *text;
        double fontSize;
        std::optional<double> px;
    } cases[] = {
        {"12pt", 16, 16.0},
        {"1in", 16, 96.0},
        {"25.4mm", 16, 96.0},
        {"2.54cm", 16, 96.0},
        {"1pc", 16, 16.0},
        {"2em", 10, 20.0},
        {"2ex", 10, 10.0},
        {"50%", 0, 8.0},
        {"50%", -3, 8.0},
        {".5", 16, 0.5},
        {"5.", 16, 5.0},
        {"12 PX", 16, 12.0},
        {" +3px\t", 16, 3.0},
        {"-1.5", 16, -1.5},
        {"1e3", 16, std::nullopt},
        {"1.2.3", 16, std::nullopt},
        {"", 16, std::nullopt},
        {"  ", 16, std::nullopt},
        {"px", 16, std::nullopt},
        {"-", 16, std::nullopt},
        {"12furlongs", 16, std::nullopt},
    };
    for (const auto &[text, fontSize, px] : cases) {
        SCOPED_TRACE(text);
        const std::optional<double> got = parseLengthPx(text, fontSize);
        ASSERT_EQ(got.has_value(), px.has_value());
        if (px) {
            EXPECT_NEAR(*got, *px, 1e-9);
        }
    }
    EXPECT_NEAR(*parseLengthInches("72pt"), 1.0, 1e-12);
    EXPECT_NEAR(*parseLengthInches("2em"), 32.0 / 96.0, 1e-12);
    EXPECT_EQ(parseLength("3 Mm")->unit, LengthUnit::Mm);
    EXPECT_EQ(unitToPxFactor(LengthUnit::Ex), 0.5);
}

TEST(ViewBoxMapping, FitsTheViewBoxIntoTheViewport)
{
    const struct
    {
        const char *viewBox;
        const char *aspect;
        double width;
        double height;
        ViewBoxMapping expected;
    } cases[] = {
        {"0 0 100 50", "", 200, 200, {2, 2, 0, 25}},
        {"0 0 100 50", "xMinYMin", 200, 200, {2, 2, 0, 0}},
        {"0 0 100 50", "xMidYMax meet", 200, 200, {2, 2, 0, 50}},
        {"0 0 100 50", "xMidYMid slice", 200, 200, {4, 4, -25, 0}},
        // A lone mode word is read as the alignment, so the default applies.
        {"0 0 100 50", "slice", 200, 200, {2, 2, 0, 25}},
        {"0 0 100 50", "xMaxYMid slice", 200, 200, {4, 4, -50, 0}},
        {"0 0 100 50", "defer xMinYMin slice", 200, 200, {4, 4, 0, 0}},
        {"0 0 100 50", "none", 200, 200, {2, 4, 0, 0}},
        {"10 20 100 50", "none", 200, 200, {2, 4, -10, -20}},
        {"0 0 50 100", "", 200, 200, {2, 2, 25, 0}},
        {"10,20,30,40", "none", 60, 80, {2, 2, -10, -20}},
        {"0 0 100", "", 200, 200, {1, 1, 0, 0}},
        {"0 0 100 50", "", 0, 200, {1, 1, 0, 0}},
        {"0 0 -100 50", "", 200, 200, {1, 1, 0, 0}},
        {"0 0 x 50", "", 200, 200, {1, 1, 0, 0}},
        {"", "none", 200, 200, {1, 1, 0, 0}},
    };
    for (const auto &[viewBox, aspect, width, height, expected] : cases) {
        SCOPED_TRACE(std::string(viewBox) + " / " + aspect);
        const ViewBoxMapping got = parsePreserveAspectRatio(viewBox, aspect, width, height);
        EXPECT_DOUBLE_EQ(got.sx, expected.sx);
        EXPECT_DOUBLE_EQ(got.sy, expected.sy);
        EXPECT_DOUBLE_EQ(got.tx, expected.tx);
        EXPECT_DOUBLE_EQ(got.ty, expected.ty);
    }
}

TEST_F(CommaLocale, LengthsReadThePointInEveryLocale)
{
    EXPECT_DOUBLE_EQ(*parseLengthPx("1.5in", 16), 144.0);
    EXPECT_DOUBLE_EQ(parsePreserveAspectRatio("0 0 0.5 0.5", "", 1, 1).sx, 2.0);
}
