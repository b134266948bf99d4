/*
 * Fills a masked image region with polylines that follow the picture's local direction, closer
 * together where it is dark. Luminance yields an orientation field and a density map; seeds are
 * placed from the mask, traced through the field, and kept only if the coverage map shows little
 * enough overlap. Each kept line is marked in that map at once, so seed order affects the result.
 * Gap-fill passes then seed what is still unpainted, using the same map with limits that loosen
 * from pass to pass.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include <opencv2/imgproc.hpp>

#include "base/Luminance.h"
#include "base/NumberText.h"
#include "console/Console.h"
#include "image/infill/ScaleCheck.h"
#include "image/infill/StreamlineTracing.h"
#include "support/LargestContour.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/image/CoverageMap.h"
#include "tracewright/image/InfillGenerator.h"

namespace tracewright::image {

namespace {

constexpr float kPi = static_cast<float>(CV_PI);
constexpr float kHalfPi = static_cast<float>(CV_PI / 2.0);
constexpr int kTensorPad = 10;
constexpr int kBorderBlend = 5;  // rows and columns turned along the image edge
// Density keeps 40 % of its value where the edge weight is 1: 0.5 becomes 0.2.
constexpr double kEdgeDensityReduction = 0.6;
// An upper limit; gapFillPass can end the passes sooner.
constexpr int kGapPasses = 4;
// The adaptive seeds' jitter draws from its own generator, seeded afresh on
// every call, so that results repeat and threads share no state.
constexpr unsigned kJitterSeed = 42;

void out(const std::string &line)
{
    console::write_out("[FlowInfill] " + line);
}

void err(const std::string &line)
{
    console::write_err("[FlowInfill] " + line);
}

std::string number(double value)
{
    return rv::base::formatGeneral(6, value);
}

// A stroke has no forward or backward, so angles half a turn apart mean the same. The result lies
// from -90° to 90°, both ends included: 135° becomes -45°.
float foldHalfTurn(float theta)
{
    while (theta > kHalfPi)
        theta -= kPi;
    while (theta < -kHalfPi)
        theta += kPi;
    return theta;
}

// Reads pixels row by row, so the image must hold exactly width × height of them; the generator
// checks that before it calls this.
cv::Mat luminanceOf(const Image &image)
{
    cv::Mat luminance(image.height, image.width, CV_32FC1);
    for (int y = 0; y < image.height; ++y) {
        float *row = luminance.ptr<float>(y);
        for (int x = 0; x < image.width; ++x) {
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            row[x] = static_cast<float>(rv::base::luminance<double>(c.r, c.g, c.b) / 255.0);
        }
    }
    return luminance;
}

// Scales 0 to 1 up to 0 to 255, since Canny needs 8-bit input; convertTo rounds and clamps.
cv::Mat toBytes(const cv::Mat &unit)
{
    cv::Mat bytes;
    unit.convertTo(bytes, CV_8U, 255.0);
    return bytes;
}

// Edge tangents (the direction along the local edge) folded to half turns.
cv::Mat tangentFieldAngles(const cv::Mat &luminance, const cv::Mat &mask, const InfillConfig &config)
{
    CoherentLineDrawingConfig etfConfig;
    etfConfig.etf_iterations = config.etf_iterations;
    etfConfig.etf_kernel_size = config.etf_kernel_size;
    const EdgeTangentField etf = CoherentLineDrawing::compute_etf(toBytes(luminance), etfConfig);
    // Pixels off the mask keep the angle 0, here and in the structure tensor version.
    cv::Mat theta(mask.size(), CV_32FC1, cv::Scalar(0));
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (mask.at<uint8_t>(y, x) != 0)
                theta.at<float>(y, x)
                    = foldHalfTurn(std::atan2(etf.tangent_y.at<float>(y, x), etf.tangent_x.at<float>(y, x)));
    return theta;
}

// Direction across the gradient from the smoothed structure tensor, turned
// towards the image edge near it so that strokes do not run off the picture.
cv::Mat structureTensorAngles(const cv::Mat &luminance, const cv::Mat &mask)
{
    cv::Mat padded, gx, gy;
    // The mirrored border gives Sobel real neighbours at the picture's edge. The crop to inner
    // afterwards makes gradient and mask coordinates agree again.
    cv::copyMakeBorder(luminance, padded, kTensorPad, kTensorPad, kTensorPad, kTensorPad, cv::BORDER_REFLECT);
    cv::Sobel(padded, gx, CV_32F, 1, 0, 3);
    cv::Sobel(padded, gy, CV_32F, 0, 1, 3);
    const cv::Rect inner(kTensorPad, kTensorPad, luminance.cols, luminance.rows);
    gx = gx(inner);
    gy = gy(inner);
    // Products of gradients are smoothed rather than the gradients themselves, because the
    // opposite gradients on the two sides of a thin line would cancel out, while their products
    // add up.
    cv::Mat jxx = gx.mul(gx), jyy = gy.mul(gy), jxy = gx.mul(gy);
    for (cv::Mat *j : {&jxx, &jyy, &jxy})
        cv::GaussianBlur(*j, *j, cv::Size(9, 9), 2.0);

    const int cols = mask.cols, rows = mask.rows;
    cv::Mat theta(mask.size(), CV_32FC1, cv::Scalar(0));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (mask.at<uint8_t>(y, x) == 0)
                continue;
            // Half the atan2 is the main gradient direction, and the quarter turn added gives the
            // direction across it. At an upright edge only jxx is above 0, so the angle is 0° +
            // 90°, along the edge.
            float t = std::atan2(2.0F * jxy.at<float>(y, x), jxx.at<float>(y, x) - jyy.at<float>(y, x)) / 2.0F
                + kHalfPi;
            t = foldHalfTurn(t);
            const int dx = std::min(x, cols - 1 - x);
            if (dx < kBorderBlend) {
                // The weight falls from 0.5 in the outermost column to 0.1 four columns in. The
                // target takes the sign of t, as 90° and -90° are the same direction and the
                // nearer one avoids a swing through 0. In column 0, 30° becomes 60°.
                const float w = 0.5F * (1.0F - static_cast<float>(dx) / kBorderBlend);
                t = (1.0F - w) * t + w * (t > 0.0F ? kHalfPi : -kHalfPi);
            }
            // Near the top and bottom the angle shrinks towards 0, which is horizontal: 60°
            // becomes 30° in the outermost row. In a corner this acts on the angle already turned
            // by the column step.
            const int dy = std::min(y, rows - 1 - y);
            if (dy < kBorderBlend)
                t *= 1.0F - 0.5F * (1.0F - static_cast<float>(dy) / kBorderBlend);
            theta.at<float>(y, x) = t;
        }
    }
    return theta;
}

cv::Mat orientationField(const cv::Mat &luminance, const cv::Mat &mask, const InfillConfig &config)
{
    const std::string size = number(mask.cols) + "x" + number(mask.rows);
    cv::Mat theta;
    if (config.use_etf_orientation) {
        out("Computing orientation field for " + size + " region (using ETF with "
            + number(config.etf_iterations) + " smoothing iterations)");
        theta = tangentFieldAngles(luminance, mask, config);
    } else {
        out("Computing orientation field for " + size + " region (using structure tensor)");
        theta = structureTensorAngles(luminance, mask);
    }
    // The offset turns the strokes relative to the picture's direction and is folded again: 45°
    // with an offset of 90° ends as -45°. Offsets up to 0.001° are ignored.
    if (std::abs(config.flow_angle_offset_deg) > 0.001) {
        const float offset = static_cast<float>(config.flow_angle_offset_deg * CV_PI / 180.0);
        for (int y = 0; y < mask.rows; ++y)
            for (int x = 0; x < mask.cols; ++x)
                if (mask.at<uint8_t>(y, x) != 0)
                    theta.at<float>(y, x) = foldHalfTurn(theta.at<float>(y, x) + offset);
    }
    return theta;
}

// 1 where the picture is dark, thinned out along strong edges.
cv::Mat densityMap(const cv::Mat &luminance, const InfillConfig &config)
{
    // The clamp keeps the exponent 1 / gamma finite and between 0.25 and 2.
    const double gamma = std::clamp(config.density_gamma, 0.5, 4.0);
    cv::Mat density;
    if (config.perceptual_density) {
        // A gamma above 1 lightens the midtones before the inversion: luminance 0.25 with gamma 2
        // becomes 0.5, so the density is 0.5 instead of 0.75.
        cv::pow(luminance, 1.0 / gamma, density);
        density = 1.0 - density;
        if (gamma != config.density_gamma)
            out("Gamma clamped from " + number(config.density_gamma) + " to " + number(gamma));
        out("Applied perceptual gamma correction (gamma=" + number(gamma) + ")");
    } else {
        density = 1.0 - luminance;
    }
    cv::GaussianBlur(density, density, cv::Size(21, 21), 5.0);

    cv::Mat edges;
    cv::Canny(toBytes(luminance), edges, 50, 150, 3);
    // Edges are widened by about three pixels to each side and then blurred, so the density falls
    // off gradually around them and not in a single step.
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
    cv::Mat edgeWeight;
    edges.convertTo(edgeWeight, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(edgeWeight, edgeWeight, cv::Size(11, 11), 3.0);
    density = density.mul(1.0 - kEdgeDensityReduction * edgeWeight);
    out("Applied edge density reduction (factor=" + number(kEdgeDensityReduction) + ")");
    out("Computed density map (perceptual=" + std::string(config.perceptual_density ? "1" : "0")
        + ", gamma=" + number(config.density_gamma) + ")");
    return density;
}

// The outer contour of largest area (the first on ties), every boundary pixel.
std::vector<cv::Point> largestOutline(const cv::Mat &mask, size_t *count = nullptr)
{
    std::vector<std::vector<cv::Point>> contours;
    // The clone keeps the caller's mask untouched whatever findContours does with its input. Only
    // outer contours are returned, so holes play no part in the outline.
    cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    if (count)
        *count = contours.size();
    return contours.empty() ? std::vector<cv::Point> {} : contours[support::largest_contour_index(contours)];
}

// The bounds are tested before the pixel is read, so callers may pass positions outside the mask.
bool onMask(const cv::Mat &mask, int x, int y)
{
    return x >= 0 && y >= 0 && x < mask.cols && y < mask.rows && mask.at<uint8_t>(y, x) != 0;
}

// Turns a length into a whole step of at least 2: 4.9 gives 4 and 0.5 gives 2. Loops that add the
// step therefore always advance, and a remainder by it is always defined.
int gridStep(double length)
{
    const int step = static_cast<int>(length);
    return step < 3 ? 2 : step;
}

// Walks a fine grid over the bounding box of the largest outline and keeps more of its points
// where density is high. Mask parts outside that box get no seeds here; gap filling can still
// reach them. An outline of fewer than three points gives no seeds.
std::vector<cv::Point2f> adaptiveSeeds(
    const cv::Mat &mask, const cv::Mat &density, double spacingPx, double densityWeight)
{
    std::vector<cv::Point2f> seeds;
    const std::vector<cv::Point> outline = largestOutline(mask);
    if (outline.size() >= 3) {
        const cv::Rect box = cv::boundingRect(outline);
        const int grid = gridStep(0.3 * spacingPx);
        const int margin = std::max(0, static_cast<int>(0.5 * spacingPx));
        const int half = grid / 2;
        out("Generating density-adaptive seeds with base_spacing=" + number(spacingPx)
            + "px, grid_step=" + number(grid) + "px");
        std::mt19937 jitter(kJitterSeed);
        // Without a density map that spans the mask, d stays 0 and the spacing is the same
        // everywhere.
        const bool hasDensity = !density.empty() && density.cols >= mask.cols && density.rows >= mask.rows;
        for (int y = box.y; y < box.y + box.height; y += grid) {
            if (y < margin)
                continue;
            for (int x = box.x; x < box.x + box.width; x += grid) {
                if (!onMask(mask, x, y) || x < margin || x >= mask.cols - margin || y >= mask.rows - margin)
                    continue;
                const double d = hasDensity ? density.at<float>(y, x) : 0.0;
                // With spacing 20 and weight 1, the local spacing is 20 at density 0 and shrinks
                // to about 6 at density 1; it never goes below the grid step.
                const int local = gridStep(
                    std::max((1.0 - 0.7 * densityWeight * d) * spacingPx, static_cast<double>(grid)));
                // Keeps the first grid point or so of every local interval. With grid 6 and local
                // 20, x = 0, 24, 42 and 60 pass while those between fall out. When local equals
                // grid, every point passes.
                if (x % local >= grid || y % local >= grid)
                    continue;
                // With grid 6 the shift runs from -3 to +2. Each kept point takes two draws, x
                // before y, so a change in the number or order of draws moves all later seeds. The
                // clamp holds a seed within the box but does not test the mask again.
                const int sx = static_cast<int>(jitter() % static_cast<unsigned>(grid)) + x - half;
                const int sy = static_cast<int>(jitter() % static_cast<unsigned>(grid)) + y - half;
                seeds.emplace_back(static_cast<float>(std::clamp(sx, box.x, box.x + box.width - 1)),
                    static_cast<float>(std::clamp(sy, box.y, box.y + box.height - 1)));
            }
        }
        out("Generated " + number(static_cast<double>(seeds.size())) + " density-adaptive seeds");
    }
    out("Generated " + number(static_cast<double>(seeds.size())) + " seed points (density-adaptive spacing)");
    return seeds;
}

// The pixel of largest distance in the 5 × 5 window round p; p when none is above 0.
cv::Point deepestNear(const cv::Mat &distance, cv::Point p)
{
    cv::Point best = p;
    float bestValue = 0.0F;
    for (int y = p.y - 2; y <= p.y + 2; ++y) {
        for (int x = p.x - 2; x <= p.x + 2; ++x) {
            if (x < 0 || y < 0 || x >= distance.cols || y >= distance.rows)
                continue;
            if (distance.at<float>(y, x) > bestValue) {
                bestValue = distance.at<float>(y, x);
                best = {x, y};
            }
        }
    }
    return best;
}

// Places seeds evenly along the largest outline and, in larger regions, on a regular grid inside
// it as well.
std::vector<cv::Point2f> uniformSeeds(const cv::Mat &mask, double spacingPx)
{
    std::vector<cv::Point2f> seeds;
    size_t count = 0;
    const std::vector<cv::Point> outline = largestOutline(mask, &count);
    out("Found " + number(static_cast<double>(count)) + " contours");
    if (count == 0) {
        err("WARNING: No contours found in mask!");
        return seeds;
    }
    if (outline.size() < 3) {
        err("WARNING: Boundary too small (" + number(static_cast<double>(outline.size())) + " points)");
        return seeds;
    }
    cv::Mat distance;
    // Gives each mask pixel its distance to the nearest pixel off the mask. It serves to pull
    // outline seeds inwards and to keep interior seeds away from the outline.
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_3);
    const double perimeter = cv::arcLength(outline, true);
    const double area = cv::contourArea(outline);
    // At least one seed, and capped before the cast so that a long outline with a tiny spacing
    // cannot overflow int.
    const int k = std::max(1, static_cast<int>(std::min(perimeter / spacingPx, 1.0e9)));
    out("Boundary stats: perimeter=" + number(perimeter) + "px, area=" + number(area)
        + "px^2, seeds=" + number(k));

    // About two pixels inside the outline, one per spacing; near the image
    // border only every third, so strokes do not pile up along it.
    const int margin = static_cast<int>(0.5 * spacingPx);
    // A fractional step spreads the rounding over the whole outline: 410 points and 20 seeds give
    // steps of 20.5, so indices 0, 20, 41, 61 and so on.
    const double step = static_cast<double>(outline.size()) / k;
    int skipped = 0;
    for (int m = 0; m < k; ++m) {
        const cv::Point p = outline[static_cast<size_t>(m * step) % outline.size()];
        const bool inside
            = p.x >= margin && p.x < mask.cols - margin && p.y >= margin && p.y < mask.rows - margin;
        if (m % 3 == 0 || inside)
            seeds.emplace_back(deepestNear(distance, p));
        else
            ++skipped;
    }
    if (skipped > 0)
        out("Skipped " + number(skipped) + " edge seeds to prevent overlap");

    // With spacing 10 this needs more than 2000 square pixels. Smaller regions rely on the outline
    // seeds alone.
    if (area > 20.0 * spacingPx * spacingPx) {
        out("Region detected (area=" + number(area) + "px^2), adding interior seeds");
        const cv::Rect box = cv::boundingRect(outline);
        const int s = gridStep(spacingPx);
        const int h = s / 2;
        size_t added = 0;
        if (h < box.height && h < box.width) {
            for (int y = box.y + h; y < box.y + box.height; y += s) {
                if (y < 0)
                    continue;
                for (int x = box.x + h; x < box.x + box.width; x += s) {
                    // The contour's area and box include holes, so each point is tested against
                    // the mask itself. With spacing 10 it must also lie more than 4 pixels from
                    // the mask's edge, which keeps it clear of the outline seeds.
                    if (onMask(mask, x, y) && distance.at<float>(y, x) > 0.4 * spacingPx) {
                        seeds.emplace_back(static_cast<float>(x), static_cast<float>(y));
                        ++added;
                    }
                }
            }
        }
        out("Added " + number(static_cast<double>(added)) + " interior seed points");
    }
    out("Generated " + number(static_cast<double>(seeds.size())) + " seed points (uniform spacing)");
    return seeds;
}

double polylineLength(const std::vector<cv::Point2f> &points)
{
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        length += cv::norm(points[i] - points[i - 1]);
    return length;
}

cv::Point nearestPixel(const cv::Point2f &p)
{
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// The highest share of covered points and the highest mean cell count a line may have; both bounds
// are inclusive.
struct Limits
{
    double overlap;
    double coverage;
};

bool acceptable(const CoverageMap &coverage, const std::vector<cv::Point2f> &line, Limits limits)
{
    return coverage.overlap_fraction(line) <= limits.overlap
        && coverage.average_coverage(line) <= limits.coverage;
}

// Layer 0 holds the lines of the main run, and gap pass n, counted from 0, writes layer n + 1.
void appendPath(InfillResult &result, std::vector<cv::Point2f> line, int layer)
{
    InfillPath path;
    path.points = std::move(line);
    path.layer = layer;
    result.paths.push_back(std::move(path));
}

// Seeds the uncovered parts left by the passes so far; false when it should stop.
bool gapFillPass(int pass, InfillResult &result, CoverageMap &coverage, const cv::Mat &mask,
    const cv::Mat &orientation, double spacingPx, double brushPx, const InfillConfig &config)
{
    cv::Mat painted = cv::Mat::zeros(mask.size(), CV_8UC1);
    // Half the brush is rounded up before doubling, so the painted width is never below the brush:
    // a brush of 5 paints 6. All paths are painted anew in each pass, the lines of earlier passes
    // included.
    const int thickness = static_cast<int>(std::ceil(0.5 * brushPx)) * 2;
    for (const InfillPath &path : result.paths)
        for (size_t i = 1; i < path.points.size(); ++i)
            cv::line(painted, nearestPixel(path.points[i - 1]), nearestPixel(path.points[i]), cv::Scalar(255),
                thickness, cv::LINE_8);
    cv::Mat uncovered;
    cv::bitwise_and(mask, ~painted, uncovered);
    const int missing = cv::countNonZero(uncovered);
    const int region = cv::countNonZero(mask);
    // An empty region gives 0 instead of a division by zero, and the pass then stops.
    const double fraction = region > 0 ? static_cast<double>(missing) / region : 0.0;
    out("Gap pass " + number(pass + 1) + ": " + number(missing) + " uncovered pixels ("
        + number(fraction * 100.0) + "% of region)");
    // Both tests look at the gaps before erosion. One is enough to stop: at most a tenth of the
    // region open, or at most 20 pixels.
    if (fraction <= 0.1 || missing <= 20) {
        out("Coverage acceptable, stopping gap-fill passes");
        return false;
    }
    out("Generating gap-fill pass " + number(pass + 1) + "...");
    // The erosion drops slivers too thin to be worth a stroke and separates gaps joined by narrow
    // necks. With spacing 20 the radius is 5, 4, 3 and 2 over the four passes, so later passes
    // keep finer gaps.
    const int r = std::max(1, static_cast<int>(spacingPx / (pass + 4)));
    cv::erode(
        uncovered, uncovered, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
    cv::Mat labels, stats, centroids;
    const int components = cv::connectedComponentsWithStats(uncovered, labels, stats, centroids, 8);

    // Limits, smallest area and seed grid all loosen with the pass. With spacing 20, overlap goes
    // from 0.7 to 1.0, mean coverage from 4 to 7, the area from 200 to 80 pixels and the grid from
    // 20 to 11.
    const Limits limits {0.7 + 0.1 * pass, static_cast<double>(pass + 4)};
    const int minArea = static_cast<int>(spacingPx * spacingPx / (pass + 2));
    const int grid = gridStep(spacingPx / (1.0 + 0.25 * pass));
    const int steps = config.max_streamline_steps / 2;
    int added = 0, tried = 0;
    const auto attempt = [&](const cv::Point2f &seed) {
        ++tried;
        std::vector<cv::Point2f> line
            = detail::trace_streamline(seed, orientation, mask, config.streamline_step, steps);
        // The test for an empty line is needed: its overlap fraction is 1.0 and its mean coverage
        // 0, which the last pass would accept.
        if (line.empty() || !acceptable(coverage, line, limits))
            return;
        // Marking comes before the move, which gives the points away. Later seeds of the same pass
        // already see this line in the coverage map, while the uncovered mask stays as it was
        // until the next pass.
        coverage.mark_streamline(line);
        appendPath(result, std::move(line), pass + 1);
        ++added;
    };
    // Label 0 is the background.
    for (int label = 1; label < components; ++label) {
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (area < minArea)
            continue;
        // With spacing 20, a gap above 800 pixels gets a grid of seeds and a smaller one a single
        // try at its centroid. For a bent gap the centroid can lie outside the gap itself.
        if (area > 2.0 * spacingPx * spacingPx) {
            const int left = stats.at<int>(label, cv::CC_STAT_LEFT),
                      top = stats.at<int>(label, cv::CC_STAT_TOP);
            const int width = stats.at<int>(label, cv::CC_STAT_WIDTH);
            const int height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
            for (int y = top; y < top + height; y += grid)
                for (int x = left; x < left + width; x += grid)
                    if (onMask(uncovered, x, y))
                        attempt({static_cast<float>(x), static_cast<float>(y)});
        } else {
            attempt({static_cast<float>(centroids.at<double>(label, 0)),
                static_cast<float>(centroids.at<double>(label, 1))});
        }
    }
    out("Gap-fill pass " + number(pass + 1) + ": added " + number(added) + " streamlines from "
        + number(tried) + " seeds");
    if (added == 0) {
        out("No new streamlines added, stopping gap-fill passes");
        return false;
    }
    return true;
}

}  // namespace

// The scale is millimetres per pixel and is checked before anything divides by it. Unusable masks
// or images are reported and give an empty result, not an exception. Within a result, paths stand
// in the order they were accepted, so layers never decrease.
InfillResult InfillGenerator::generate_flow_aligned_infill(
    const cv::Mat &mask, const Image &image, double scale, const InfillConfig &config)
{
    detail::require_usable_scale(scale, "[FlowInfill] ");
    InfillResult result;
    if (mask.empty() || mask.type() != CV_8UC1) {
        err("Invalid mask input");
        return result;
    }
    if (image.width != mask.cols || image.height != mask.rows
        || image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        err("Image size mismatch with mask");
        return result;
    }
    const int regionPixels = cv::countNonZero(mask);
    out("Generating flow-aligned infill for " + number(mask.cols) + "x" + number(mask.rows) + " region");
    out("Region stats: " + number(regionPixels) + " pixels, " + number(regionPixels * scale * scale)
        + " mm^2");

    const cv::Mat luminance = luminanceOf(image);
    const cv::Mat orientation = orientationField(luminance, mask, config);

    // A spacing of 0.5 mm at 0.05 mm per pixel becomes 10 pixels. The floor of 2 pixels keeps seed
    // grids and coverage cells from becoming finer than the image can show.
    const double spacingPx = std::max(config.spacing_mm / scale, 2.0);
    const double brushPx = std::max(config.brush_width_mm / scale, 2.0);
    out("Spacing: " + number(config.spacing_mm) + "mm = " + number(spacingPx) + "px");
    out("Brush width: " + number(config.brush_width_mm) + "mm = " + number(brushPx) + "px");
    out("Min seed spacing: " + number(0.5 * brushPx) + "px");
    out(std::string("ETF orientation: ") + (config.use_etf_orientation ? "enabled" : "disabled"));

    const cv::Mat density = densityMap(luminance, config);
    std::vector<cv::Point2f> seeds = config.adaptive_spacing
        ? adaptiveSeeds(mask, density, spacingPx, config.adaptive_density_weight)
        : uniformSeeds(mask, spacingPx);
    if (config.voronoi_relaxation && config.voronoi_iterations > 0 && !seeds.empty()) {
        // The relaxation is given brightness, the inverse of density, so its weight refers to
        // light areas.
        detail::voronoi_relaxation(
            seeds, mask, 1.0 - density, config.voronoi_iterations, config.voronoi_brightness_weight);
        out("Voronoi relaxation: " + number(config.voronoi_iterations)
            + " iterations, brightness_weight=" + number(config.voronoi_brightness_weight));
    }

    // The density goes in as well, so dark places take up to twice as many marks before they count
    // as covered.
    CoverageMap coverage(mask.cols, mask.rows, brushPx, spacingPx, density);
    int noClearance = 0, alreadyCovered = 0, tooMuchOverlap = 0;
    for (const cv::Point2f &seed : seeds) {
        // A seed without clearance would also fail the next test, so this order only decides which
        // counter it goes to: here the whole neighbourhood is full, there just the seed's own
        // cell.
        if (!coverage.has_clearance(seed.x, seed.y)) {
            ++noClearance;
            continue;
        }
        if (coverage.is_covered(seed.x, seed.y)) {
            ++alreadyCovered;
            continue;
        }
        std::vector<cv::Point2f> line = detail::trace_streamline(
            seed, orientation, mask, config.streamline_step, config.max_streamline_steps);
        // Seeds that yield no line are dropped without being counted.
        if (line.empty())
            continue;
        // Compared with the first gap pass, the main run is stricter on overlap, 0.5 against 0.7,
        // but allows a mean coverage of 5 instead of 4.
        if (coverage.overlap_fraction(line) > 0.5 || coverage.average_coverage(line) > 5.0) {
            ++tooMuchOverlap;
            continue;
        }
        coverage.mark_streamline(line);
        appendPath(result, std::move(line), 0);
    }
    // Summed before the gap passes, so the logged length covers layer 0 alone; the scale turns
    // pixels into millimetres.
    double length = 0.0;
    for (const InfillPath &path : result.paths)
        length += polylineLength(path.points) * scale;
    out("Generated " + number(static_cast<double>(result.paths.size()))
        + " streamlines, total length: " + number(length) + "mm");
    out("Skipped: " + number(noClearance) + " (no clearance), " + number(alreadyCovered)
        + " (already covered), " + number(tooMuchOverlap) + " (too much overlap)");

    for (int pass = 0; pass < kGapPasses; ++pass)
        if (!gapFillPass(pass, result, coverage, mask, orientation, spacingPx, brushPx, config))
            break;

    return result;
}

}  // namespace tracewright::image
