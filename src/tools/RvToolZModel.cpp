// The tool's Z model: every machine Z is derived from a few heights stored
// relative to the paper and from the machine the tool is used with.

#include "tools/RvTool.h"

#include <QMetaMethod>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include "gcodecore/gcode/ToolParams.h"
#include "gcodecore/gcode/ZMovePlanner.h"
#include "settings/PlotterConfig.h"
#include "tools/RvToolSetters.h"

namespace rv::tools {

namespace {

using rv::tools::isVarious;
using rv::tools::storeOnChange;
using rv::tools::storePlain;

// A canvas move this small in absolute display is rounding, not an edit.
constexpr float kMinCanvasMove = 0.00001f;

// The Various marker counts as no height at all.
float clean(float value)
{
    return rv::tools::isVarious(value) ? 0.0f : value;
}

}  // namespace

bool RvTool::hasSetupBlock() const
{
    return settings::machineFacts(m_fields.machineID).hasSetupBlock;
}

bool RvTool::isActionActive(const MacroAction &action) const
{
    return m_fields.enableMacros && m_fields.*action.count > 0;
}

float RvTool::sourceOffset(const MacroAction &action) const
{
    switch (m_fields.*action.source) {
    case MacroZSource::Paint:
        return m_fields.paintPanZOffset;
    case MacroZSource::Water:
        return m_fields.waterDishZOffset;
    default:
        return m_fields.*action.customZ;
    }
}

// -0 becomes 0 too, so no macro ever reads "Z-0".
float RvTool::clampToMachine(float z) const
{
    if (z <= 0.0f)
        return 0.0f;
    if (z > m_fields.machineZMax)
        return m_fields.machineZMax;
    return z;
}

// An action is driven by an editor field when editing that field moves the
// action's Z: its own field, or the dish or pan it takes its Z from.
bool RvTool::isDrivenBy(const MacroAction &action, const QString &field) const
{
    if (field.isEmpty())
        return false;
    if (field == QLatin1String(action.displayField))
        return true;
    const int source = m_fields.*action.source;
    return (source == MacroZSource::Water && field == u"displayWaterHeight")
        || (source == MacroZSource::Paint && field == u"displayPaintHeight");
}

// The highest relative height the tool visits above the paper, leaving out
// what the ignored field drives.
float RvTool::topReach(const QString &ignoredField) const
{
    float reach = std::max(hasSetupBlock() ? m_fields.setupBlockHeight : 0.0f, m_fields.penUpHeight);
    for (const MacroAction &action : kMacroActions) {
        if (isActionActive(action) && !isDrivenBy(action, ignoredField))
            reach = std::max(reach, sourceOffset(action));
    }
    return reach;
}

// The plain canvas Z without the ignored field's own contribution: high
// enough that the pen can go its draw depth below it and every active dish,
// pan or custom Z below it stays at or above machine Z 0; never below zOffset.
float RvTool::canvasFloor(const QString &ignoredField) const
{
    const bool ignoreDepth = isBrushTool() || ignoredField == u"displayPenDownHeight";
    const float depth = ignoreDepth ? 0.0f : m_fields.drawDepth;
    float lowest = 0.0f;
    for (const MacroAction &action : kMacroActions) {
        if (isActionActive(action))
            lowest = std::min(isDrivenBy(action, ignoredField) ? 0.0f : sourceOffset(action), lowest);
    }
    // 0 - lowest, not -lowest: without dips the canvas is 0, never -0.
    return std::max({0.0f - lowest, depth, m_fields.zOffset});
}

float RvTool::userCanvasZ() const
{
    const PressureDepthGeometry &geometry = m_fields.pressureDepth;
    if (!geometry.pressureDepthModel)
        return canvasFloor({});
    // Where the installed pen meets the paper at the set pressure, kept under
    // the escape limit and low enough for the pen-up height to fit.
    const float depth = isBrushTool() ? 0.0f : clean(m_fields.drawDepth);
    return std::max(0.0f,
        std::min({geometry.escapeLimit, m_fields.machineZMax - clean(m_fields.penUpHeight),
            geometry.installBaseZ + depth}));
}

void RvTool::setUserCanvasZ(float z)
{
    if (m_fields.pressureDepth.pressureDepthModel)
        return;
    if (!effectiveAbsoluteZ()) {
        rv::tools::storePlain(*this, m_fields.zOffset, z, &RvTool::zOffsetChanged);
        emit userCanvasZChanged();
        return;
    }
    const float delta = z - userCanvasZ();
    // Written as "not above" so that a NaN cannot spread into every height.
    if (!(std::fabs(delta) > kMinCanvasMove))
        return;
    moveCanvasKeepingPositions(delta);
}

// Moves the canvas while every absolute position shown stays where it is.
void RvTool::moveCanvasKeepingPositions(float delta)
{
    const bool brush = isBrushTool();
    m_fields.zOffset += delta;
    setIsEdited(true);
    m_fields.penUpHeight -= delta;
    m_fields.setupBlockHeight -= delta;
    if (!brush)
        m_fields.drawDepth += delta;
    m_fields.waterDishZOffset -= delta;
    m_fields.paintPanZOffset -= delta;
    for (const MacroAction &action : kMacroActions)
        m_fields.*action.customZ -= delta;

    emit zOffsetChanged();
    emit penUpHeightChanged();
    emit setupBlockHeightChanged();
    if (!brush)
        emit drawDepthChanged();
    emit waterDishZOffsetChanged();
    emit paintPanZOffsetChanged();
    for (const MacroAction &action : kMacroActions)
        emit(this->*action.zChanged)();
    emit userCanvasZChanged();
}

float RvTool::actionZ(const MacroAction &action) const
{
    return clampToMachine(userCanvasZ() + sourceOffset(action));
}

// Only an action with its own Z can be moved here; dish and pan heights are
// edited through their own fields.
void RvTool::setActionZ(const MacroAction &action, float z)
{
    if (rv::tools::isVarious(z) || m_fields.*action.source != MacroZSource::Own)
        return;
    rv::tools::storeOnChange(*this, m_fields.*action.customZ, z - userCanvasZ(), action.zChanged);
}

// The action Z and displayed action Z properties of the four actions.
// clang-format off
#define RV_TOOL_ACTION_ACCESSORS(Action, name) \
    float RvTool::name##Z() const { return actionZ(kMacroActions[Action##Kind]); } \
    void RvTool::set##Action##Z(float z) { setActionZ(kMacroActions[Action##Kind], z); } \
    float RvTool::display##Action##Z() const { return toDisplay(sourceOffset(kMacroActions[Action##Kind]), false); } \
    void RvTool::setDisplay##Action##Z(float shown) { setActionDisplay(kMacroActions[Action##Kind], shown); }
// clang-format on
RV_TOOL_ACTION_ACCESSORS(Prime, prime)
RV_TOOL_ACTION_ACCESSORS(PreRefill, preRefill)
RV_TOOL_ACTION_ACCESSORS(Refill, refill)
RV_TOOL_ACTION_ACCESSORS(PostRefill, postRefill)
#undef RV_TOOL_ACTION_ACCESSORS

bool RvTool::effectiveAbsoluteZ() const
{
    if (m_fields.pressureDepth.pressureDepthModel || !m_settings)
        return false;
    return m_settings->property("enableAbsoluteZPositions").toBool();
}

void RvTool::setSettings(QObject *settings)
{
    if (settings == m_settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (settings) {
        const QMetaObject *meta = settings->metaObject();
        const int signal = meta->indexOfSignal("enableAbsoluteZPositionsChanged(bool)");
        if (signal >= 0) {
            connect(settings, meta->method(signal), this,
                QMetaMethod::fromSignal(&RvTool::effectiveAbsoluteZChanged));
        }
    }
    emit effectiveAbsoluteZChanged();
}

void RvTool::setPressureDepthGeometry(const PressureDepthGeometry &geometry)
{
    if (geometry == m_fields.pressureDepth)
        return;
    const bool modelChanged = geometry.pressureDepthModel != m_fields.pressureDepth.pressureDepthModel;
    m_fields.pressureDepth = geometry;
    emit pressureDepthGeometryChanged();
    emit drawDepthChanged();
    emit penUpHeightChanged();
    emit setupBlockHeightChanged();
    emit waterDishZOffsetChanged();
    emit paintPanZOffsetChanged();
    for (const MacroAction &action : kMacroActions)
        emit(this->*action.zChanged)();
    emit userCanvasZChanged();
    if (modelChanged)
        emit effectiveAbsoluteZChanged();
}

// Relative heights as the editor shows them: as they are, or as machine Z in
// absolute display (not clamped). belowCanvas: the height counts downward.
float RvTool::toDisplay(float value, bool belowCanvas) const
{
    if (rv::tools::isVarious(value))
        return kVariousValue;
    if (!effectiveAbsoluteZ())
        return value;
    const float canvas = userCanvasZ();
    return belowCanvas ? canvas - value : canvas + value;
}

float RvTool::fromDisplay(float shown, bool belowCanvas) const
{
    if (!effectiveAbsoluteZ())
        return shown;
    const float canvas = userCanvasZ();
    return belowCanvas ? canvas - shown : shown - canvas;
}

float RvTool::displayPenUpHeight() const
{
    return toDisplay(m_fields.penUpHeight, false);
}

float RvTool::displayPenDownHeight() const
{
    return toDisplay(m_fields.drawDepth, true);
}

float RvTool::displaySetupHeight() const
{
    return toDisplay(m_fields.setupBlockHeight, false);
}

float RvTool::displayWaterHeight() const
{
    return toDisplay(m_fields.waterDishZOffset, false);
}

float RvTool::displayPaintHeight() const
{
    return toDisplay(m_fields.paintPanZOffset, false);
}

void RvTool::setDisplayPenUpHeight(float shown)
{
    rv::tools::storePlain(
        *this, m_fields.penUpHeight, fromDisplay(shown, false), &RvTool::penUpHeightChanged);
}

void RvTool::setDisplayPenDownHeight(float shown)
{
    rv::tools::storePlain(*this, m_fields.drawDepth, fromDisplay(shown, true), &RvTool::drawDepthChanged);
}

void RvTool::setDisplaySetupHeight(float shown)
{
    rv::tools::storePlain(
        *this, m_fields.setupBlockHeight, fromDisplay(shown, false), &RvTool::setupBlockHeightChanged);
}

void RvTool::setDisplayWaterHeight(float shown)
{
    setWaterDishZOffset(fromDisplay(shown, false));
}

void RvTool::setDisplayPaintHeight(float shown)
{
    setPaintPanZOffset(fromDisplay(shown, false));
}

void RvTool::setActionDisplay(const MacroAction &action, float shown)
{
    if (rv::tools::isVarious(shown) || m_fields.*action.source != MacroZSource::Own)
        return;
    rv::tools::storeOnChange(*this, m_fields.*action.customZ, fromDisplay(shown, false), action.zChanged);
}

bool RvTool::isFieldVarious(const QString &propertyName) const
{
    const QVariant value = property(propertyName.toLatin1().constData());
    if (!value.isValid() || value.isNull())
        return true;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber && isVariousValue(number);
}

float RvTool::displayFieldMin(const QString &fieldName) const
{
    static const QStringList fromZero {QStringLiteral("zOffset"), QStringLiteral("userCanvasZ"),
        QStringLiteral("touchdownSpeed"), QStringLiteral("slowPastContact"),
        QStringLiteral("displayPenDownHeight")};
    if (fromZero.contains(fieldName))
        return 0.0f;
    const bool absolute = effectiveAbsoluteZ();
    if (fieldName == u"displayPenUpHeight" || fieldName == u"displaySetupHeight")
        return absolute ? userCanvasZ() : 0.0f;
    return absolute ? 0.0f : topReach(fieldName) - m_fields.machineZMax;
}

float RvTool::displayFieldMax(const QString &fieldName) const
{
    const float zMax = m_fields.machineZMax;
    const PressureDepthGeometry &geometry = m_fields.pressureDepth;
    if (geometry.pressureDepthModel) {
        if (fieldName == u"zOffset" || fieldName == u"userCanvasZ")
            return zMax;
        if (fieldName == u"slowPastContact")
            return geometry.escapeMargin;
        if (fieldName == u"displayPenUpHeight")
            return std::max(0.0f, zMax - geometry.installBaseZ);
        if (fieldName == u"displayPenDownHeight") {
            const float ceiling = std::min(geometry.escapeLimit, zMax - clean(m_fields.penUpHeight));
            return std::max(0.0f, ceiling - geometry.installBaseZ);
        }
    }
    const bool absolute = effectiveAbsoluteZ();
    if (fieldName == u"zOffset")
        return zMax - topReach();
    if (fieldName == u"userCanvasZ")
        return absolute ? std::min(zMax, userCanvasZ() + m_fields.penUpHeight) : zMax - topReach();
    if (fieldName == u"touchdownSpeed")
        return touchdownSpeedMax();
    if (fieldName == u"slowPastContact") {
        if (isBrushTool())
            return 0.0f;
        return m_fields.drawDepth >= 0.0f ? m_fields.drawDepth : zMax;
    }
    if (fieldName == u"displayPenUpHeight" || fieldName == u"displaySetupHeight")
        return absolute ? zMax : zMax - userCanvasZ();
    if (fieldName == u"displayPenDownHeight")
        return absolute ? canvasFloor(fieldName) : zMax - topReach();
    return absolute ? zMax : zMax - canvasFloor(fieldName);
}

// The fast feed, or the machine's Z speed limit while the feeds that decide
// the fast feed are unknown (Various or not positive).
float RvTool::touchdownSpeedMax() const
{
    const bool zFeedUnknown = !(m_fields.zFeedrate > 0.0);
    const bool rampFeedUnknown = m_fields.enableLeadInOut
        && (rv::tools::isVarious(m_fields.leadAngle) || !(m_fields.xyFeedrate > 0.0));
    if (zFeedUnknown || rampFeedUnknown)
        return static_cast<float>(settings::createPlotterConfig(m_fields.machineID)->zSpeedMax);
    return static_cast<float>(rvsvgcore::fastZFeed(toToolParams()));
}

QString RvTool::formatAvailableRange(double min, double max, int decimals) const
{
    return QStringLiteral("Available range: %1 to %2")
        .arg(QString::number(min, 'f', decimals), QString::number(max, 'f', decimals));
}

}  // namespace rv::tools
