/*
 * Traces lines that follow an orientation field inside a mask, and evens out the seed points from
 * which such lines can start. A line is walked from its seed in both directions and joined into
 * one run of points. The relaxation assigns mask pixels to their nearest seed and moves the seeds,
 * in place, to the weighted centres of their pixels. The two functions share no state.
 */
#include "image/infill/StreamlineTracing.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/NumberText.h"
#include "console/Console.h"

namespace tracewright::image::detail {

namespace {

constexpr size_t kMinStreamlinePoints = 5;
constexpr size_t kClosurePoints = 11;  // a line this long may close on itself
constexpr double kClosureDistance = 3.0;

// Walks in straight steps, taking the angle in radians from the pixel nearest the current
// position; a sign of -1 walks against the field. The tests apply to the position being left, so
// the last point may lie just outside the mask. A seed outside it returns alone.
std::vector<cv::Point2f> traceOneWay(const cv::Point2f &seed, const cv::Mat &orientation, const cv::Mat &mask,
    double step, int steps, double sign)
{
    std::vector<cv::Point2f> points {seed};
    std::unordered_set<long long> visited;
    cv::Point2f position = seed;
    for (int i = 0; i < steps; ++i) {
        const long ix = std::lround(position.x);  // halves away from zero
        const long iy = std::lround(position.y);
        if (ix < 0 || iy < 0 || ix >= mask.cols || iy >= mask.rows)
            break;
        if (mask.at<uint8_t>(static_cast<int>(iy), static_cast<int>(ix)) == 0)
            break;
        // The bounds test above keeps ix below the column count, which makes this key unique per
        // pixel: in a 100-column mask, x 5 and y 2 give 205. Coming back to a pixel ends the walk,
        // so circular fields cannot loop.
        if (!visited.insert(iy * mask.cols + ix).second)
            break;
        const double theta = orientation.at<float>(static_cast<int>(iy), static_cast<int>(ix));
        const cv::Point2f next(static_cast<float>(position.x + step * sign * std::cos(theta)),
            static_cast<float>(position.y + step * sign * std::sin(theta)));
        // The length condition keeps the first steps, which are naturally close to the seed, from
        // counting as closure.
        if (points.size() >= kClosurePoints && cv::norm(next - seed) < kClosureDistance)
            break;
        points.push_back(next);
        position = next;
    }
    return points;
}

}  // namespace

std::vector<cv::Point2f> trace_streamline(
    const cv::Point2f &seed, const cv::Mat &orientation, const cv::Mat &mask, double step, int max_steps)
{
    // Each direction gets half the budget, rounded down: 101 allows 50 steps each way.
    const int steps = max_steps / 2;
    const std::vector<cv::Point2f> forward = traceOneWay(seed, orientation, mask, step, steps, 1.0);
    std::vector<cv::Point2f> line;
    if (forward.size() > 1) {
        const std::vector<cv::Point2f> backward = traceOneWay(seed, orientation, mask, step, steps, -1.0);
        // Both halves begin with the seed, so the reversed one drops its last element. Backward s,
        // b1, b2 and forward s, f1 join as b2, b1, s, f1, which at 4 points is still too short and
        // is cleared.
        line.assign(backward.rbegin(), backward.rend() - 1);
    }
    line.insert(line.end(), forward.begin(), forward.end());
    if (line.size() < kMinStreamlinePoints)
        line.clear();
    return line;
}

namespace {

struct VoronoiCell
{
    cv::Point2f centroid;
    double weight_sum = 0.0;
    int pixel_count = 0;
};

}  // namespace

void voronoi_relaxation(std::vector<cv::Point2f> &seeds, const cv::Mat &mask, const cv::Mat &brightness,
    int iterations, double brightness_weight)
{
    if (iterations <= 0 || seeds.empty())
        return;
    console::write_out("[FlowInfill] Applying Voronoi relaxation (" + rv::base::formatGeneral(6, iterations)
        + " iterations)...");
    // A brightness image smaller than the mask is ignored, and every pixel then weighs the same.
    const bool hasBrightness
        = !brightness.empty() && brightness.cols >= mask.cols && brightness.rows >= mask.rows;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // Starts afresh each round, because the moved seeds change which pixels belong to whom.
        std::vector<VoronoiCell> cells(seeds.size());
        for (int y = 0; y < mask.rows; ++y) {
            const uint8_t *row = mask.ptr<uint8_t>(y);
            for (int x = 0; x < mask.cols; ++x) {
                if (row[x] == 0)
                    continue;
                size_t nearest = 0;
                double best = -1.0;
                for (size_t i = 0; i < seeds.size(); ++i) {
                    const double dx = x - seeds[i].x, dy = y - seeds[i].y;
                    const double d = dx * dx + dy * dy;
                    // On a tie the seed with the lower index keeps the pixel.
                    if (best < 0.0 || d < best) {
                        best = d;
                        nearest = i;
                    }
                }
                const double b = hasBrightness ? brightness.at<float>(y, x) : 0.5;
                // Darker pixels pull harder: with a brightness weight of 2, brightness 0 weighs
                // 2.1 and brightness 1 weighs 0.1. The constant keeps bright areas from dropping
                // out.
                const double w = (1.0 - b) * brightness_weight + 0.1;
                VoronoiCell &cell = cells[nearest];
                const cv::Point2f pixel(static_cast<float>(x), static_cast<float>(y));
                if (cell.weight_sum < 1e-9) {
                    cell.centroid = pixel;
                    cell.weight_sum = w;
                } else {
                    const double sum = cell.weight_sum;
                    // Running weighted mean: a centre at 10 with weight 2 and a pixel at 16 with
                    // weight 1 give 36 / 3 = 12.
                    cell.centroid.x = static_cast<float>((cell.centroid.x * sum + w * x) / (sum + w));
                    cell.centroid.y = static_cast<float>((cell.centroid.y * sum + w * y) / (sum + w));
                    cell.weight_sum = sum + w;
                }
                ++cell.pixel_count;
            }
        }
        for (size_t i = 0; i < seeds.size(); ++i) {
            // A seed that won no pixels, such as a duplicate of an earlier one, stays where it is.
            if (cells[i].pixel_count == 0)
                continue;
            const int cx = static_cast<int>(cells[i].centroid.x);
            const int cy = static_cast<int>(cells[i].centroid.y);
            // The centre of a curved or hollow cell can fall outside the mask; the seed then keeps
            // its old place.
            if (cx >= 0 && cy >= 0 && cx < mask.cols && cy < mask.rows && mask.at<uint8_t>(cy, cx) != 0)
                seeds[i] = cells[i].centroid;
        }
    }
    console::write_out("[FlowInfill] Voronoi relaxation complete");
}

}  // namespace tracewright::image::detail
