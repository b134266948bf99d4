#pragma once

#include <memory>
#include <string>

#include "tracewright/export.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

namespace tracewright {

struct RenderContext;

namespace fill {

// One way of filling a drawing. An algorithm holds no data: it reads the
// context (the working image when it has pixels, else the input image; the
// palette; the document size) and the configuration, appends its paths to the
// context's generated paths, and may record metadata under its own name.
// Timings are the stage's business.
class TRACEWRIGHT_API IFillAlgorithm
{
public:
    virtual ~IFillAlgorithm() = default;

    // False when nothing usable came out because of an error.
    virtual bool process(RenderContext &context, const PipelineConfig &config) const = 0;
    virtual std::string get_name() const = 0;
    virtual std::string get_description() const = 0;
};

// A new algorithm for the value; null for NONE and for values that name none
// (yet).
TRACEWRIGHT_API std::unique_ptr<IFillAlgorithm> create_fill_algorithm(FillGenerationAlgorithm algorithm);

}  // namespace fill
}  // namespace tracewright
