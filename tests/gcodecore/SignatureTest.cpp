#include "ImageBuilder.h"

#include "gcodecore/svg/Signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <vector>

using namespace svgtest;
using rvsvgcore::SignatureBox;
using rvsvgcore::SignatureOutline;
using rvsvgcore::signaturePercentile;
using rvsvgcore::SignaturePoint;
using rvsvgcore::svgToSignature;

namespace {

// A document whose user unit is one millimetre.
std::string signatureSvg(const std::string &body)
{
    return R"(<svg width="100mm" height="100mm" viewBox="0 0 100 100">)" + body + "</svg>";
}

std::vector<std::string> tokensOf(const std::string &pathData)
{
    std::vector<std::string> tokens;
    std::istringstream in(pathData);
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

// Path data as expected: "M" and "C" stand for themselves, numbers are compared loosely
// (the document passes through the parser's unit conversion).
void expectPathData(const std::string &pathData, const std::vector<std::string> &expected)
{
    const std::vector<std::string> tokens = tokensOf(pathData);
    ASSERT_EQ(tokens.size(), expected.size()) << pathData;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (expected[i] == "M" || expected[i] == "C") {
            EXPECT_EQ(tokens[i], expected[i]) << "token " << i;
            continue;
        }
        EXPECT_NEAR(std::atof(tokens[i].c_str()), std::atof(expected[i].c_str()), 2e-5) << "token " << i;
    }
}

void expectFailure(const SignatureOutline &outline, const char *error)
{
    EXPECT_FALSE(outline.ok);
    EXPECT_EQ(outline.error, error);
    EXPECT_TRUE(outline.pathData.empty());
    EXPECT_EQ(outline.aspect, 0.0);
}

rvsvgcore::NSVGimage *parseOutOfMemory(char *, const char *, float)
{
    return nullptr;
}

// Paths of at most three points never come out of the parser; this one hands them over.
rvsvgcore::NSVGimage *parseShortPaths(char *, const char *, float)
{
    ImageBuilder builder(10, 10);
    builder.shape(0).path({{0, 0}, {5, 5}, {10, 10}}).path({{1, 1}});
    builder.bounds(0, 0, 10, 10);
    return builder.take().release();
}

std::vector<SignaturePoint> samplesWithY(std::initializer_list<double> ys)
{
    std::vector<SignaturePoint> samples;
    double x = 0.0;
    for (const double y : ys)
        samples.push_back({x++, y});
    return samples;
}

}  // namespace

TEST(Signature, FailuresAreReportedAsText)
{
    expectFailure(svgToSignature(""), "Empty SVG input");
    expectFailure(
        svgToSignature(signatureSvg(R"(<path d="M0 0 L10 10"/>)"), parseOutOfMemory), "Could not parse SVG");
    expectFailure(svgToSignature("not an svg document"), "No plottable vector content");
    expectFailure(
        svgToSignature(signatureSvg(R"(<text x="1" y="1">Jo</text>)")), "No plottable vector content");
    expectFailure(svgToSignature("<svg/>", parseShortPaths), "No usable signature path");
    // Zero height: the baseline can only be the top line.
    expectFailure(svgToSignature(signatureSvg(R"(<path d="M0 10 L50 10 L80 10"/>)")), "Degenerate signature");
    // Zero width.
    expectFailure(svgToSignature(signatureSvg(R"(<path d="M10 0 L10 50"/>)")), "Degenerate signature");
}

TEST(Signature, OutlineIsNormalisedToTopAndBaseline)
{
    // No lowest point between other samples: the baseline is one fifth of the
    // height above the bottom, y = 8, so the foot of the L descends to -0.25.
    const SignatureOutline outline = svgToSignature(signatureSvg(R"(<path d="M0 0 L0 10 L10 10"/>)"));
    ASSERT_TRUE(outline.ok) << outline.error;
    EXPECT_TRUE(outline.error.empty());
    EXPECT_EQ(outline.pathData.rfind("M 0 1 C ", 0), 0u) << outline.pathData;
    EXPECT_EQ(outline.pathData.back(), ' ');
    EXPECT_EQ(outline.pathData.find("  "), std::string::npos);
    expectPathData(outline.pathData,
        {"M", "0", "1", "C", "0", "0.583333", "0", "0.166667", "0", "-0.25", "C", "0.416667", "-0.25",
            "0.833333", "-0.25", "1.25", "-0.25"});
    EXPECT_NEAR(outline.aspect, 1.25, 1e-5);
}

TEST(Signature, BaselineIsTheLargestClusterOfLowestPoints)
{
    // Bottoms at 80, 100 and 80 (the last in a second path): the two at 80 cluster.
    const SignatureOutline outline = svgToSignature(signatureSvg(
        R"(<path d="M0 0 L10 80 L20 0 L30 100 L40 0"/><path d="M40 0 L50 80 L60 0" fill="none" stroke="black"/>)"));
    ASSERT_TRUE(outline.ok) << outline.error;
    EXPECT_NEAR(outline.aspect, 0.75, 1e-5);
    const std::size_t second = outline.pathData.find("M ", 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(outline.pathData.find(" 0.375 -0.25 "), std::string::npos) << outline.pathData;
    expectPathData(outline.pathData.substr(second),
        {"M", "0.5", "1", "C", "0.541667", "0.666667", "0.583333", "0.333333", "0.625", "0", "C", "0.666667",
            "0.333333", "0.708333", "0.666667", "0.75", "1"});
}

TEST(Signature, OutlinesCountWhateverTheirPaint)
{
    // A filled outline, an unpainted one and a line without a stroke: a drawing
    // would show only the first, a signature draws all three.
    const SignatureOutline outline = svgToSignature(
        signatureSvg(R"(<path d="M0 0 L20 0 L20 10 L0 10 Z" fill="black" stroke="none"/>)"
                     R"(<rect x="30" y="0" width="5" height="10" fill="none" stroke="none"/>)"
                     R"(<line x1="0" y1="10" x2="40" y2="10"/>)"));
    ASSERT_TRUE(outline.ok) << outline.error;
    std::size_t moves = 0;
    for (std::size_t at = outline.pathData.find("M "); at != std::string::npos;
         at = outline.pathData.find("M ", at + 1))
        ++moves;
    EXPECT_EQ(moves, 3u);
    // 40 wide; the flat bottoms put the baseline on their bottom line, 10 below the top.
    EXPECT_NEAR(outline.aspect, 4.0, 1e-5);
}

TEST(Signature, PercentileFindsTheBaseline)
{
    const SignatureBox box {0, 0, 10, 10};
    const double fallback = 8.0;
    struct Case
    {
        const char *name;
        std::vector<SignaturePoint> samples;
        double baseline;
    };
    const Case cases[] = {
        {"too few samples", samplesWithY({0, 9}), fallback},
        {"two lowest points", samplesWithY({0, 5, 0, 5, 0}), fallback},
        {"lowest points on the edges do not count", samplesWithY({9, 0, 9, 0, 9, 0, 9}), fallback},
        {"middle of one cluster", samplesWithY({0, 9, 0, 9.5, 0, 9.2, 0}), 9.2},
        {"only one-member clusters", samplesWithY({0, 3, 0, 6, 0, 9, 0}), fallback},
        {"first of two equal clusters", samplesWithY({0, 4, 0, 4.5, 0, 9, 0, 9.5, 0}), 4.5},
        {"first of two equal clusters, reversed", samplesWithY({0, 9, 0, 9.5, 0, 4, 0, 4.5, 0}), 9.5},
        {"flat bottom counts each sample", samplesWithY({0, 7, 7, 7, 0, 9, 0, 9.4, 0}), 7},
        {"cluster distance is inclusive", samplesWithY({0, 8, 0, 9, 0, 5, 0}), 9},
        {"flat run without a later lower sample", samplesWithY({0, 6, 0, 6, 0, 9.5, 9.5, 9.5, 9.5}),
            fallback},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(signaturePercentile(c.samples, box), c.baseline);
    }
}
