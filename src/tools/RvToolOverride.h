#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include "tools/RvSerializable.h"

namespace rv::tools {

class RvTool;

// The override values in their order: each names the tool setter that
// applies it, whose parameter type also fixes the value's JSON type (float
// and double setters take a JSON number, ToolType an integer). The colour
// is kept, written and read but never applied.
// clang-format off
#define RV_TOOL_OVERRIDE_VALUES(X) \
    X(isCustomOverride,      &RvTool::setIsCustom)      \
    X(isEditedOverride,      &RvTool::setIsEdited)      \
    X(widthOverride,         &RvTool::setToolWidth)     \
    X(refillDistOverride,    &RvTool::setRefillDist)    \
    X(hasOffsetOverride,     &RvTool::setHasOffset)     \
    X(xOffsetOverride,       &RvTool::setToolXOffset)   \
    X(yOffsetOverride,       &RvTool::setToolYOffset)   \
    X(nameOverride,          &RvTool::setName)          \
    X(colorOverride,         NotApplied {})             \
    X(flowRateOverride,      &RvTool::setFlowRate)      \
    X(xClearanceOverride,    &RvTool::setXClearance)    \
    X(yClearanceOverride,    &RvTool::setYClearance)    \
    X(typeOverride,          &RvTool::setType)          \
    X(manufacturerOverride,  &RvTool::setManufacturer)  \
    X(dateOverride,          &RvTool::setDate)          \
    X(versionNumberOverride, &RvTool::setVersionNumber) \
    X(positionOverride,      &RvTool::setPosition)      \
    X(washDepthOverride,     &RvTool::setWashDepth)     \
    X(paintingModeOverride,  &RvTool::setPaintingMode)  \
    X(startActionOverride,   &RvTool::setStartAction)   \
    X(changeActionOverride,  &RvTool::setChangeAction)  \
    X(refillActionOverride,  &RvTool::setRefillAction)  \
    X(penUpHeightOverride,   &RvTool::setPenUpHeight)   \
    X(setupBlockHeightOverride, &RvTool::setSetupBlockHeight) \
    X(drawDepthOverride,     &RvTool::setDrawDepth)     \
    X(zOffsetOverride,       &RvTool::setZOffset)       \
    X(xyFeedrateOverride,    &RvTool::setXyFeedrate)    \
    X(zFeedrateOverride,     &RvTool::setZFeedrate)
#define RV_TOOL_OVERRIDE_DECLARE(name, setter) QVariant name;
// clang-format on

// New values for some fields of one target tool. Each value is unset (an
// invalid QVariant) or holds the value to impose; the JSON key of each is
// its member name.
class RvToolOverride : public QObject, public RvSerializable
{
    Q_OBJECT

public:
    explicit RvToolOverride(QObject *parent = nullptr);

    Q_INVOKABLE QString getTargetToolUuidString() const;

    QJsonObject toJson() const override;
    // False without "uuid" or "targetToolUuid". A present key always sets its
    // value; one of the wrong JSON type reads as false, 0 or empty.
    bool fromJson(const QJsonObject &json) override;

    // Through the tool's setters, in table order, with their clamps, signals
    // and edit mark. The target's identity is not checked.
    void applyToTool(RvTool *tool) const;
    bool hasOverrides() const;

    QUuid uuid;
    QUuid targetToolUuid;
    RV_TOOL_OVERRIDE_VALUES(RV_TOOL_OVERRIDE_DECLARE)
};

#undef RV_TOOL_OVERRIDE_DECLARE

}  // namespace rv::tools
