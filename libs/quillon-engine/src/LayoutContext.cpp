#include "text_engine/LayoutContext.h"

namespace text_engine {

LayoutContext::LayoutContext(
    FontRegistry *registry_, StrokeTarget *target_, const RenderSettings *settings_, std::int64_t ordinal)
    : registry(registry_)
    , target(target_)
    , settings(settings_)
    , variation(makeVariationState(*settings_, ordinal))
    , squeezer(settings_->scrunch)
    , max_scale(settings_->max_scale_to_fit)
{ }

}  // namespace text_engine
