#include "tracewright/image/Thinning.h"

#include <vector>

#include <opencv2/core.hpp>

namespace tracewright::image {

namespace {

// One of the two sub-iterations on a 0/1 image: every pixel that passes the
// tests is found first and all of them go together, so the result doesn't
// depend on the scan order. Says whether any went.
bool remove_pass(cv::Mat &image, bool first, std::vector<cv::Point> &removable)
{
    removable.clear();
    for (int y = 1; y + 1 < image.rows; ++y) {
        const uchar *north = image.ptr<uchar>(y - 1);
        const uchar *here = image.ptr<uchar>(y);
        const uchar *south = image.ptr<uchar>(y + 1);
        for (int x = 1; x + 1 < image.cols; ++x) {
            if (here[x] == 0)
                continue;
            // The neighbours P2 … P9 clockwise from north, P2 again at the end
            // to close the ring for the transition count.
            const uchar p[9] = {north[x], north[x + 1], here[x + 1], south[x + 1], south[x], south[x - 1],
                here[x - 1], north[x - 1], north[x]};
            int neighbours = 0;
            int transitions = 0;
            for (int k = 0; k < 8; ++k) {
                neighbours += p[k];
                transitions += p[k] == 0 && p[k + 1] == 1;
            }
            // An end point (one neighbour), an inside pixel (seven or eight)
            // or a pixel whose removal would split its neighbours stays.
            if (neighbours < 2 || neighbours > 6 || transitions != 1)
                continue;
            const bool north_set = p[0], east_set = p[2], south_set = p[4], west_set = p[6];
            // The first pass peels south-east boundaries and north-west
            // corners, the second north-west boundaries and south-east corners.
            const bool peel = first
                ? !(north_set && east_set && south_set) && !(east_set && south_set && west_set)
                : !(north_set && east_set && west_set) && !(north_set && south_set && west_set);
            if (peel)
                removable.emplace_back(x, y);
        }
    }
    for (const cv::Point &p : removable)
        image.at<uchar>(p) = 0;
    return !removable.empty();
}

}  // namespace

cv::Mat zhang_suen_thinning(const cv::Mat &binary)
{
    CV_Assert(binary.channels() == 1);
    cv::Mat image;
    binary.convertTo(image, CV_8U, 1.0 / 255.0);  // rounds: 128 and up become 1
    if (image.rows >= 3 && image.cols >= 3) {
        std::vector<cv::Point> removable;
        for (;;) {
            const bool first = remove_pass(image, true, removable);
            const bool second = remove_pass(image, false, removable);
            if (!first && !second)
                break;
        }
    }
    return image * 255;
}

}  // namespace tracewright::image
