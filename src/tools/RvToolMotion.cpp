// The motion record that G-code generation, the editor's readout and the
// warnings read from a tool, so that all three agree.

#include "tools/RvTool.h"

#include "gcodecore/gcode/ToolParams.h"

namespace rv::tools {

namespace {

constexpr float kAutomaticLiftApproachHeight = 0.5f;

}  // namespace

// A negative or NaN stored value means automatic.
float RvTool::effectiveLiftApproachHeight() const
{
    const float height = m_fields.liftApproachHeight;
    return height >= 0.0f ? height : kAutomaticLiftApproachHeight;
}

float RvTool::effectiveLiftTouchdownSpeed() const
{
    const float speed = m_fields.liftTouchdownSpeed;
    return speed >= 0.0f ? speed : m_fields.touchdownSpeed;
}

rvsvgcore::ToolParams RvTool::toToolParams() const
{
    rvsvgcore::ToolParams params;
    params.zEngage = engageZ();
    params.zTravel = travelZ();
    params.zFeed = m_fields.zFeedrate;
    params.xyFeed = m_fields.xyFeedrate;
    params.enableLeadInOut = m_fields.enableLeadInOut;
    params.leadAngle = m_fields.leadAngle;
    params.touchdownSpeed = m_fields.touchdownSpeed;
    params.canvasZ = userCanvasZ();
    params.approachAbovePaper = m_fields.approachAbovePaper;
    params.slowPastContact = m_fields.slowPastContact;
    params.enableTwoStageLift = m_fields.enableTwoStageLift;
    params.liftApproachHeight = effectiveLiftApproachHeight();
    params.liftTouchdownSpeed = effectiveLiftTouchdownSpeed();
    return params;
}

}  // namespace rv::tools
