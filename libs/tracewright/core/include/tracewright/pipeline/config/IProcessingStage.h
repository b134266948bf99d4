#pragma once

#include <string>

#include "tracewright/export.h"

namespace tracewright {

struct RenderContext;

// One step of a pipeline, shared through a shared pointer.
class TRACEWRIGHT_API IProcessingStage
{
public:
    virtual ~IProcessingStage() = default;

    // Runs the stage; false ends the run as failed.
    virtual bool process(RenderContext &context) const = 0;
    // The display name, also the stage's key in the context's timings and metadata.
    virtual std::string get_name() const = 0;
    virtual std::string get_description() const = 0;
    // True when the stage has nothing to do and may be left out.
    virtual bool can_skip(const RenderContext &) const { return false; }
};

}  // namespace tracewright
