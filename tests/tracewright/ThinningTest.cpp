/*
 * Thins filled shapes with zhang_suen_thinning and checks properties of the result instead of
 * exact pixels: its levels, its size, and how many pieces and holes it has. The helpers count
 * connected pieces and look for spots that are still two pixels thick. A second test covers the
 * threshold, the border and input of the wrong type.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tracewright/image/Thinning.h"

using tracewright::image::zhang_suen_thinning;

namespace {

int thinning_pieces(const cv::Mat &mask, int connectivity)
{
    cv::Mat labels;
    return cv::connectedComponents(mask, labels, connectivity) - 1;  // less the background
}

// Any 2 by 2 block that is fully set means a line is still too thick. The loops stop one short of
// the edge to keep the window inside the image.
bool has_solid_square(const cv::Mat &mask)
{
    for (int y = 0; y + 1 < mask.rows; ++y)
        for (int x = 0; x + 1 < mask.cols; ++x)
            if (cv::countNonZero(mask(cv::Rect(x, y, 2, 2))) == 4)
                return true;
    return false;
}

}  // namespace

// Shapes thin to lines one pixel wide that keep their pieces and holes: the
// ring's skeleton still encloses its inside.
TEST(Thinning, ShapesKeepTheirPiecesAndHoles)
{
    struct Case
    {
        const char *name;
        cv::Mat mask;
        int pieces;
        int holes;
    };
    cv::Mat disc = cv::Mat::zeros(80, 80, CV_8U);
    cv::circle(disc, {40, 40}, 25, 255, cv::FILLED);
    cv::Mat ring = cv::Mat::zeros(90, 90, CV_8U);
    cv::circle(ring, {45, 45}, 35, 255, cv::FILLED);
    cv::circle(ring, {45, 45}, 20, 0, cv::FILLED);
    // The two bars overlap at their corner and form one L; the ellipse lies apart from it, which
    // makes two pieces.
    cv::Mat shapes = cv::Mat::zeros(70, 120, CV_8U);
    shapes(cv::Rect(10, 10, 60, 12)).setTo(255);
    shapes(cv::Rect(10, 10, 9, 50)).setTo(255);
    cv::ellipse(shapes, {90, 40}, {18, 9}, 30, 0, 360, 255, cv::FILLED);
    const Case cases[] = {{"disc", disc, 1, 0}, {"ring", ring, 1, 1}, {"L and ellipse", shapes, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat thin = zhang_suen_thinning(c.mask);
        ASSERT_EQ(thin.type(), CV_8UC1);
        EXPECT_EQ(cv::countNonZero((thin != 0) & (thin != 255)), 0);
        // Thinning may only remove pixels, so nothing may be set outside the original mask.
        EXPECT_EQ(cv::countNonZero(thin & ~c.mask), 0);
        EXPECT_LT(cv::countNonZero(thin), cv::countNonZero(c.mask) / 4);
        EXPECT_FALSE(has_solid_square(thin));
        EXPECT_EQ(thinning_pieces(thin, 8), c.pieces);
        cv::Mat background;
        cv::bitwise_not(thin, background);
        // Lines are joined across corners (8 neighbours), so the background must be counted with
        // 4, or it would leak through diagonal steps. The outside is one piece and each hole adds
        // one: the ring gives 2.
        EXPECT_EQ(thinning_pieces(background, 4), 1 + c.holes);
    }
}

// A pixel counts as set from 128 up, and the outermost rows and columns are
// only read: a filled image, or one too small to thin, comes back as it was.
TEST(Thinning, InputLevelsAndTheBorder)
{
    cv::Mat bar = cv::Mat::zeros(9, 20, CV_8U);
    bar(cv::Rect(2, 3, 16, 3)).setTo(255);
    const cv::Mat expected = zhang_suen_thinning(bar);
    cv::Mat middle = cv::Mat::zeros(bar.size(), CV_8U);
    middle.row(4).colRange(2, 18).setTo(255);
    EXPECT_EQ(cv::countNonZero(expected & ~middle), 0);
    // The middle row has 16 set pixels; thinning may shorten the ends, but most of the line must
    // remain.
    EXPECT_GE(cv::countNonZero(expected), 10);

    EXPECT_EQ(cv::countNonZero(zhang_suen_thinning(bar / 255 * 128) != expected), 0);
    EXPECT_EQ(cv::countNonZero(zhang_suen_thinning(bar / 255 * 127)), 0);

    const cv::Mat filled(6, 7, CV_8U, cv::Scalar(255));
    // Nothing erodes in 6 * 7 = 42 set pixels: each inner pixel has eight set neighbours, and the
    // algorithm removes only those with two to six.
    EXPECT_EQ(cv::countNonZero(zhang_suen_thinning(filled)), 42);
    const cv::Mat tiny(2, 2, CV_8U, cv::Scalar(200));
    // The input level 200 comes back as 255, so the output is two-valued even where nothing is
    // thinned.
    EXPECT_EQ(cv::countNonZero(zhang_suen_thinning(tiny) == 255), 4);
    EXPECT_THROW(zhang_suen_thinning(cv::Mat(5, 5, CV_8UC3, cv::Scalar::all(255))), cv::Exception);
}
