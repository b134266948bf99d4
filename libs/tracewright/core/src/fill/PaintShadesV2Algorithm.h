#pragma once

#include <vector>

#include "tracewright/fill/IFillAlgorithm.h"

namespace tracewright::threading {
class ThreadPool;
}

namespace tracewright::fill {

// Paints the image with brush strokes of the palette's pigments: a virtual
// palette separates it into pigment densities; per brush, largest first, and
// per pass, Voronoi seeds grow into strokes along the edge tangent field, a
// greedy allocator keeps those that bring a simulated paper closer to the
// image, and water strokes follow them. Paths come out in millimetres,
// grouped by brush size in the context's paths_by_brush as well.
class PaintShadesV2Algorithm final : public IFillAlgorithm
{
public:
    // Without a pool the library's global pool does the per-pigment work.
    explicit PaintShadesV2Algorithm(threading::ThreadPool *pool = nullptr);

    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override { return "Fill Generation (Paint Shades V2)"; }
    std::string get_description() const override
    {
        return "Stochastic color separation with Voronoi seeding and flow-based strokes";
    }

private:
    threading::ThreadPool *pool;
};

// The brush sizes in mm, largest first, each once; the single default size
// when none are listed.
std::vector<double> paint_brush_sizes(const std::vector<double> &listed, double default_size_mm);

// Coverage each brush aims the paper at, cumulative from the largest brush:
// 1 for one brush, else 0.8 × (sum of squares so far) / (sum of all squares).
std::vector<float> brush_coverage_targets(const std::vector<double> &sizes);

// Colour steps one stroke may take: 50 brush widths, within 100 … 10000.
int brush_step_budget(double brush_px);

// More seeds for small brushes, fewer for large ones.
double brush_seed_scale(double brush_mm);

}  // namespace tracewright::fill
