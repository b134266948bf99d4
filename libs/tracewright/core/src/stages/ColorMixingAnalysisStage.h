#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/watercolor/ColorMixingEngine.h"

namespace tracewright {

// Finds the image's most frequent colours and decides for each whether a
// physical paint reproduces it or two paints mixed on paper reach it. Fills the
// context's virtual palette and mixing opportunities. The engine's mix cache
// grows across runs, so one stage object per running pipeline.
class ColorMixingAnalysisStage : public IProcessingStage
{
public:
    // The defaults are the settings a pipeline is built with.
    struct Config
    {
        bool enabled = true;
        int32_t max_mix_colors = 2;  // recipes are searched only from 2 on
        float max_mix_delta_e = 10.0f;  // largest ΔE of a recipe's mix to its target
        int32_t max_candidates = 5;  // recipes kept per target
        float min_confidence = 0.5f;  // of the best recipe, for a colour to count as mixable
        bool verbose = false;
    };

    // A target closer than this (ΔE) to a paint is painted with it directly.
    static constexpr double kDirectMatchDeltaE = 5.0;
    // Colours analysed per run, the most frequent first.
    static constexpr int32_t kAnalysedColors = 100;

    explicit ColorMixingAnalysisStage(const Config &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;

    // The `limit` most frequent colours (all four bytes), most frequent first;
    // colours of equal count in ascending colour order.
    std::vector<Color> extract_unique_colors(const Image &image, int32_t limit) const;
    // Replaces the context's mixing opportunities and adds or updates virtual
    // palette entries for the targets matched directly or mixable.
    void analyze_mixing_opportunities(
        const std::vector<Color> &targets, const std::vector<Color> &palette, RenderContext &context) const;

    const Config &get_config() const { return config; }

private:
    void print(const std::string &text) const;

    Config config;
    mutable watercolor::ColorMixingEngine engine;
};

}  // namespace tracewright
