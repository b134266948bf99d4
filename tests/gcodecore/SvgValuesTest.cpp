#include "gcodecore/svg/SvgValues.h"
#include "gcodecore/svg/SvgColors.h"

#include <QColor>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

using namespace rvsvgcore::svgparse;

TEST(SvgNumberReader, ReadsValuesIndependentOfLocale)
{
    struct Case
    {
        const char *text;
        float value;
        int consumed;
    };
    const Case cases[] = {
        {"1.5", 1.5f, 3},
        {"-2e3", -2000.0f, 4},
        {"+.5e1", 5.0f, 5},
        {".25,", 0.25f, 3},
        {"12.5e+2mm", 1250.0f, 7},
        {"2em", 2.0f, 1},  // "em" stays a unit
        {"3ex", 3.0f, 1},
        {"4E-1", 0.4f, 4},
        {"1e22", 1e22f, 4},
        {"1e-22", 1e-22f, 5},
        {"7e30", 7e30f, 4},  // beyond the table: repeated multiplication
        {"1e39", std::numeric_limits<float>::infinity(), 4},
        {"0e999", 0.0f, 5},
        {"10-5", 10.0f, 2},
        {"1.5.5", 1.5f, 3},
        {"abc", 0.0f, 0},  // no digits: 0, nothing consumed
        {"-", 0.0f, 0},
        {"-.x", 0.0f, 0},
        {"", 0.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[kNumberBufferSize];
        const char *end = nsvgParseNumber(c.text, buffer);
        EXPECT_EQ(end - c.text, c.consumed);
        EXPECT_FLOAT_EQ(nsvgAtof(c.text), c.value);
    }
}

TEST(SvgNumberReader, KeepsAtMost63Characters)
{
    // The "1" stands after the 63rd character: the scan passes it, the value doesn't see it.
    const std::string text = "0." + std::string(70, '0') + "1 next";
    char buffer[kNumberBufferSize];
    const char *end = nsvgParseNumber(text.c_str(), buffer);
    EXPECT_EQ(std::strlen(buffer), 63u);
    EXPECT_EQ(std::string(end), " next");
    EXPECT_EQ(nsvgAtof(text.c_str()), 0.0f);
}

TEST(SvgLengths, ConvertUnitsAtTheGivenResolution)
{
    struct Case
    {
        const char *text;
        float origin, length, pixels;
    };
    const Case cases[] = {
        {"10mm", 0, 0, 37.795277f},
        {"2.54cm", 0, 0, 96.0f},
        {"1in", 0, 0, 96.0f},
        {"72pt", 0, 0, 96.0f},
        {"6pc", 0, 0, 96.0f},
        {"50%", 0, 200, 100.0f},
        {"50%", 10, 200, 110.0f},
        // Against the 16 px font size renderers take when none is given.
        {"2em", 0, 0, 32.0f},
        {"3ex", 0, 0, 24.0f},
        {"10px", 0, 0, 10.0f},
        {"10", 0, 0, 10.0f},
        {"10 mm", 0, 0, 10.0f},
        {"12furlongs", 0, 0, 12.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(nsvgParseCoordinate(c.text, c.origin, c.length, 96.0f), c.pixels);
    }
}

TEST(SvgColors, ReadHexRgbAndKeywords)
{
    struct Case
    {
        const char *text;
        uint32_t rgb;
    };
    const Case cases[] = {
        {"#0f0", 0x00FF00},
        {"#00ff00", 0x00FF00},
        {"#ABCDEF80", 0xABCDEF},  // extra digits ignored
        {"  #fff", 0xFFFFFF},
        {"#ffff", 0xFFFFFF},  // only two 2-digit fields: read as three 1-digit ones
        {"#12", 0x808080},
        {"#", 0x808080},
        {"#xyz", 0x808080},
        {"rgb(50%,50%,50%)", 0x808080},
        {"rgb(0%, 100% ,25.5%)", 0x00FF41},
        {"rgb(300, -5, 10)", 0xFF000A},
        {"rgb(12,34,56)", 0x0C2238},
        {"rgb(10 ,20,30)", 0x808080},  // the comma must follow the number
        {"rgb(10%, 20, 30%)", 0x808080},  // mixed forms
        {"rgb(10%,20%,30%", 0x808080},  // unterminated
        {"red", 0xFF0000},
        {"Red", 0x808080},
        {"gray", 0x808080},
        {"grey", 0x808080},
        {"green", 0x008000},
        {"maroon", 0x800000},
        {"purple", 0x800080},
        {"yellowgreen", 0x9ACD32},
        {"aliceblue", 0xF0F8FF},
        {"url(#g1)", 0x808080},
        {"transparent", 0x808080},
        {"currentColor", 0x808080},
        {"inherit", 0x808080},
        {"", 0x808080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nsvgParseColor(c.text), c.rgb);
    }
}

TEST(SvgColors, KeywordTableIsTheSvgListInByteOrder)
{
    const auto names = svgColorNames();
    ASSERT_EQ(names.size(), 147u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
        [](const SvgColorName &a, const SvgColorName &b) { return std::strcmp(a.name, b.name) < 0; }));
    // Qt knows the same SVG keywords (plus "transparent").
    std::set<std::string> qtNames;
    for (const QString &name : QColor::colorNames())
        qtNames.insert(name.toStdString());
    qtNames.erase("transparent");
    std::set<std::string> ourNames;
    for (const SvgColorName &entry : names) {
        SCOPED_TRACE(entry.name);
        ourNames.insert(entry.name);
        EXPECT_EQ(entry.value, static_cast<uint32_t>(QColor::fromString(entry.name).rgb() & 0xFFFFFF));
        EXPECT_EQ(nsvgParseColor(entry.name), entry.value);
    }
    EXPECT_EQ(ourNames, qtNames);
}

namespace {

void expectMaps(const char *transform, float x, float y, float expectedX, float expectedY)
{
    SCOPED_TRACE(transform);
    float t[6];
    nsvgParseTransform(t, transform);
    float outX = 0, outY = 0;
    nsvgXformPoint(t, x, y, outX, outY);
    EXPECT_NEAR(outX, expectedX, 1e-5f);
    EXPECT_NEAR(outY, expectedY, 1e-5f);
}

}  // namespace

TEST(SvgTransforms, ApplyTheLastItemFirst)
{
    expectMaps("translate(10,0) scale(2)", 1, 1, 12, 2);
    expectMaps("scale(2) translate(10,0)", 1, 1, 22, 2);
    expectMaps("rotate(90 10 10)", 20, 10, 10, 20);
    expectMaps("rotate(90)", 1, 0, 0, 1);
    expectMaps("matrix(1 0 0 1 5 6)", 1, 1, 6, 7);
    expectMaps("matrix(2,0,0,3,0,0)", 1, 1, 2, 3);
    expectMaps("translate(5)", 1, 1, 6, 1);
    expectMaps("scale(3)", 1, 1, 3, 3);
    expectMaps("scale(2, 4)", 1, 1, 2, 4);
    expectMaps("skewX(45)", 0, 1, 1, 1);
    expectMaps("skewY(45)", 1, 0, 1, 1);
    expectMaps("translate(10px, 5px)", 0, 0, 10, 5);  // units are skipped
}

TEST(SvgTransforms, SkipItemsWithTheWrongNumberOfArguments)
{
    expectMaps("matrix(1 0 0 1 5 6 7)", 1, 1, 1, 1);
    expectMaps("matrix(1 0 0 1 5 6 7) translate(1,2)", 0, 0, 1, 2);
    expectMaps("matrix(1 0 0 1 5) translate(1,2)", 0, 0, 1, 2);
    expectMaps("translate(1,2,3)", 0, 0, 0, 0);
    expectMaps("scale() translate(1,2)", 1, 1, 2, 3);
    expectMaps("rotate(30 1) translate(1,2)", 0, 0, 1, 2);
    expectMaps("skewX(10, 20)", 0, 1, 0, 1);
    expectMaps("translate(4,4", 0, 0, 0, 0);  // no closing parenthesis
    expectMaps("bogus(1,2) translate(1,2)", 0, 0, 1, 2);
}

TEST(SvgFillRule, OnlyEvenoddSelectsEvenOdd)
{
    EXPECT_EQ(nsvgParseFillRule("evenodd"), 1);
    EXPECT_EQ(nsvgParseFillRule("nonzero"), 0);
    EXPECT_EQ(nsvgParseFillRule("EvenOdd"), 0);
}
