#pragma once

#include "tracewright/color/Image.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright {

// The form algorithms draw the working image once a stage has made one.
inline const Image &form_input_image(const RenderContext &context)
{
    return context.working_image.pixels.empty() ? context.input_image : context.working_image;
}

}  // namespace tracewright
