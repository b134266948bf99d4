#pragma once

#include "tracewright/fill/IFillAlgorithm.h"

namespace tracewright::fill {

// Hatch lines in the palette colours through the lines mode, in one or more
// layers at stepped angles.
class HatchingAlgorithm final : public IFillAlgorithm
{
public:
    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override { return "Fill Generation (Hatching)"; }
    std::string get_description() const override { return "Generates crosshatch/line fills"; }
};

// One density spiral per grid cell.
class SpiralPatternAlgorithm final : public IFillAlgorithm
{
public:
    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override { return "Fill Generation (Spiral Pattern)"; }
    std::string get_description() const override { return "Generates density-based spiral patterns"; }
};

// Concentric squares per grid cell.
class SquaresPatternAlgorithm final : public IFillAlgorithm
{
public:
    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override { return "Fill Generation (Squares Pattern)"; }
    std::string get_description() const override { return "Generates density-based concentric squares"; }
};

}  // namespace tracewright::fill
