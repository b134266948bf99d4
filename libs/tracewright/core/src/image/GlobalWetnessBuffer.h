#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "tracewright/color/Color.h"

namespace tracewright::image {

// The simulated paper of one paint run: per cell, how many strokes covered it
// and the colour they mixed to. Written by one thread at a time.
class GlobalWetnessBuffer
{
public:
    GlobalWetnessBuffer(int width, int height, float opacity, Color paper_color);

    // 0 outside the grid.
    int getStrokeCount(int x, int y) const;
    // max(1, max_strokes + offset), the same for every cell.
    int getSoftLimit(int x, int y, int offset) const;
    // BGR; the paper's colour outside the grid.
    cv::Vec3b getAccumulatedColor(int x, int y) const;

    // Per channel, with c = 0.1 × opacity: (1 − c)(opacity·paint + (1 − opacity)·base)
    // + c·min(base, paint), clamped and truncated to a byte. The second term
    // darkens toward the darker input, a simple model of pigment mixing.
    static cv::Vec3b kmBlend(const cv::Vec3b &base, const cv::Vec3b &paint, float opacity);

    // One layer of BGR paint on one cell; nothing outside the grid.
    void applyStroke(int x, int y, const cv::Vec3b &paint, float opacity);
    // One layer on every cell within the brush disc around any point, each cell
    // at most once per path. Fewer than two points paint nothing.
    void applyPath(
        const std::vector<cv::Point2f> &points, const cv::Vec3b &paint, float opacity, float width);
    void reset();
    // Share of cells covered at least once; 0 without cells.
    float getGlobalCoverage() const;

    cv::Mat stroke_count;  // CV_8UC1, saturating at 255
    cv::Mat accumulated_color;  // CV_8UC3, BGR
    int32_t max_strokes = 1;
    float opacity = 0.0f;
    Color paper_color;

private:
    cv::Vec3b paper_bgr() const;
    void paint_cell(int x, int y, const cv::Vec3b &paint, float opacity);
};

// Strokes a cell takes before it counts as saturated: min(⌊1/opacity⌋, 12) + 3,
// and 1 for an opacity of 0 or less or not a number.
int32_t max_strokes_for_opacity(float opacity);

}  // namespace tracewright::image
