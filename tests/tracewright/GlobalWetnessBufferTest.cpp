/*
 * Checks a grid that stores, per cell, an accumulated paint colour and a stroke count, starting
 * from a paper colour. Single strokes and whole paths both feed the same two layers, and the tests
 * read them back through the accessors or directly from the count matrix. Constructing a buffer
 * logs a line, so a console capture is set up before the buffer in each test that creates one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <opencv2/core.hpp>

#include "ConsoleCapture.h"
#include "image/GlobalWetnessBuffer.h"

using namespace tracewright;
using namespace tracewright::image;

namespace {

const Color kPaper {250, 240, 230, 255};
// The same paper colour in OpenCV's blue, green, red order: the buffer takes a Color but returns
// cells as BGR.
const cv::Vec3b kPaperBgr {230, 240, 250};
const cv::Vec3b kBlack {0, 0, 0};

}  // namespace

TEST(GlobalWetnessBuffer, MaxStrokesFollowTheOpacity)
{
    struct Case
    {
        float opacity;
        int max_strokes;
    };
    // For the larger opacities the limit falls as opacity rises, from 15 at 0.05 to 3 at 2.0.
    // Zero, negative, NaN and vanishingly small opacities give 1, so a degenerate value still
    // leaves one stroke.
    const Case cases[] {{0.25f, 7}, {0.05f, 15}, {1.0f, 4}, {2.0f, 3}, {0.0f, 1}, {-0.5f, 1}, {-1.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1}, {1e-12f, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opacity);
        ConsoleCapture console;
        const GlobalWetnessBuffer buffer(4, 3, c.opacity, kPaper);
        EXPECT_EQ(buffer.max_strokes, c.max_strokes);
        EXPECT_EQ(buffer.getSoftLimit(0, 0, 0), c.max_strokes);
        // A large negative third argument cannot push the limit below 1.
        EXPECT_EQ(buffer.getSoftLimit(2, 1, -100), 1);
    }
    // A fresh capture, so that it holds the one line logged by the buffer constructed next.
    ConsoleCapture console;
    GlobalWetnessBuffer buffer(4, 3, 0.25f, kPaper);
    EXPECT_EQ(console.out,
        std::vector<std::string> {"[GlobalWetnessBuffer] Initialized 4x3, max_strokes=7, opacity=0.25"});
}

TEST(GlobalWetnessBuffer, OutsideTheGridReadsPaperAndNothingIsPainted)
{
    ConsoleCapture console;
    GlobalWetnessBuffer buffer(4, 3, 0.5f, kPaper);
    // Both sides of the range are probed: -1 lies before the first column, and 4 and 3 are the
    // first column and row past a 4 × 3 grid.
    EXPECT_EQ(buffer.getAccumulatedColor(-1, 0), kPaperBgr);
    EXPECT_EQ(buffer.getAccumulatedColor(4, 0), kPaperBgr);
    EXPECT_EQ(buffer.getStrokeCount(-1, 0), 0);
    EXPECT_EQ(buffer.getStrokeCount(0, 3), 0);
    buffer.applyStroke(-1, 0, kBlack, 0.5f);
    buffer.applyStroke(0, 3, kBlack, 0.5f);
    EXPECT_EQ(cv::countNonZero(buffer.stroke_count), 0);
    EXPECT_FLOAT_EQ(buffer.getGlobalCoverage(), 0.0f);
}

TEST(GlobalWetnessBuffer, MixesTowardTheDarkerInputAndTruncates)
{
    // The result fits a darkening share of 0.1 × opacity: the even mix is 127.5, and 0.95 × 127.5
    // + 0.05 × 0 = 121.125, cut to 121.
    EXPECT_EQ(GlobalWetnessBuffer::kmBlend({255, 255, 255}, kBlack, 0.5f), (cv::Vec3b {121, 121, 121}));
    // Opacity 1: 0.9 × paint + 0.1 × min(base, paint).
    EXPECT_EQ(
        GlobalWetnessBuffer::kmBlend({200, 10, 100}, {100, 110, 100}, 1.0f), (cv::Vec3b {100, 100, 100}));
    // Opacity 0 must return the base unchanged, even where the paint is darker.
    EXPECT_EQ(GlobalWetnessBuffer::kmBlend({17, 200, 3}, {90, 90, 90}, 0.0f), (cv::Vec3b {17, 200, 3}));
}

TEST(GlobalWetnessBuffer, CountsSaturateAt255)
{
    ConsoleCapture console;
    GlobalWetnessBuffer buffer(2, 2, 0.5f, kPaper);
    // 300 exceeds what eight bits can hold: a wrapping counter would end at 300 - 256 = 44 instead
    // of 255.
    for (int i = 0; i < 300; ++i)
        buffer.applyStroke(1, 1, kBlack, 0.5f);
    EXPECT_EQ(buffer.getStrokeCount(1, 1), 255);
    EXPECT_EQ(buffer.getAccumulatedColor(1, 1), kBlack);
    // One painted cell out of four; repeated strokes on it do not raise the coverage.
    EXPECT_FLOAT_EQ(buffer.getGlobalCoverage(), 0.25f);
    buffer.reset();
    EXPECT_EQ(buffer.getStrokeCount(1, 1), 0);
    EXPECT_EQ(buffer.getAccumulatedColor(1, 1), kPaperBgr);
}

TEST(GlobalWetnessBuffer, PathsPaintEachCellOncePerPath)
{
    // The cells a path paints, for brush widths that round to radius 1 and 2.
    struct Case
    {
        float width;
        std::vector<cv::Point2f> points;
        int painted;
    };
    // Discs are stamped at the given points without filling between them: from (-1, 5) to (10, 5)
    // only cells (0, 5) and (9, 5) are painted. Width 0 still gives radius 1, and points round to
    // the nearest cell, so (5.4, 4.6) lands on (5, 5).
    const Case cases[] {
        {1.0f, {{5, 5}, {5, 5}}, 5},  // a plus; two identical points paint it once
        {0.0f, {{5, 5}, {5.4f, 4.6f}}, 5},
        {3.0f, {{5, 5}, {5, 5}}, 13},  // radius round(1.5) = 2: the disc of 13 cells
        {1.0f, {{0, 0}, {0, 0}}, 3},  // clipped at the corner
        {1.0f, {{5, 5}}, 0},  // one point paints nothing
        {1.0f, {{-1, 5}, {10, 5}}, 2},  // discs just over the left and right edges
        {1.0f, {{-3, -3}, {12, 14}}, 0},  // every disc off the grid
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        ConsoleCapture console;
        GlobalWetnessBuffer buffer(10, 10, 0.5f, kPaper);
        buffer.applyPath(c.points, kBlack, 0.5f, c.width);
        EXPECT_EQ(cv::countNonZero(buffer.stroke_count), c.painted);
        // The highest count proves that overlapping discs of one path did not count a cell twice.
        double most = 0;
        cv::minMaxLoc(buffer.stroke_count, nullptr, &most);
        EXPECT_LE(most, 1.0);
    }
    ConsoleCapture console;
    GlobalWetnessBuffer buffer(10, 10, 0.5f, kPaper);
    // Cells (5, 5) and (6, 5) lie in both discs. The colour at (6, 5) must still equal a single
    // blend over paper, and (4, 4) stays bare because a radius 1 disc has no diagonal cells.
    buffer.applyPath({{5, 5}, {6, 5}}, kBlack, 0.5f, 1.0f);
    EXPECT_EQ(buffer.getStrokeCount(5, 4), 1);
    EXPECT_EQ(buffer.getStrokeCount(4, 4), 0);
    EXPECT_EQ(buffer.getAccumulatedColor(6, 5), GlobalWetnessBuffer::kmBlend(kPaperBgr, kBlack, 0.5f));
}
