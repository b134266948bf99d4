// Loads OpenCV's image codecs, which no program on Tracewright may: the
// counter-example of Layering.TracewrightLoadsOnlyOpenCVCoreAndImgproc.
#include <vector>

#include <opencv2/imgcodecs.hpp>

int main()
{
    std::vector<uchar> png;
    return cv::imencode(".png", cv::Mat(1, 1, CV_8U, cv::Scalar(0)), png) ? 0 : 1;
}
