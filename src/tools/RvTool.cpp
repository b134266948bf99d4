/*
 * Expands the RV_TOOL_PROPERTIES table into the setters and copy rules of one drawing tool and
 * adds by hand the setters that announce more than their own signal. Plain values live in
 * m_fields, while the colour is a separate object whose colorChanged leads back into setIsEdited.
 * Edits go through storePlain or storeOnChange; machine context is stored directly. copyFrom
 * merges another tool into this one with signals blocked and then sends a few summary signals, and
 * clone copies the same fields into a tool with a new identity.
 */
#include "tools/RvTool.h"

#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "tools/LogCategories.h"
#include "tools/RvToolSetters.h"

namespace rv::tools {

namespace {

using rv::tools::isVarious;
using rv::tools::storeOnChange;
using rv::tools::storePlain;

// Clamps of the property table. Each lets the Various marker through.
template <typename T> T asIs(T value)
{
    return value;
}

// The test is written as a negated less-than so that NaN passes through unchanged: -2.5 becomes 0,
// 3 stays 3.
template <typename T> T nonNegative(T value)
{
    return rv::tools::isVarious(value) || !(value < T(0)) ? value : T(0);
}

float leadAngleRange(float degrees)
{
    return rv::tools::isVarious(degrees) ? degrees : std::clamp(degrees, 30.0f, 90.0f);
}

// No approach zone (0) or one of at least 0.25 mm; NaN means none.
float approachHeight(float height)
{
    if (rv::tools::isVarious(height))
        return height;
    if (!(height > 0.0f))
        return 0.0f;
    return std::max(height, 0.25f);
}

// Negative values mean "automatic"; -1 is their one stored form.
float automaticOrAbove(float value)
{
    return rv::tools::isVarious(value) || !(value < -1.0f) ? value : -1.0f;
}

// Copies a colour's value channel by channel: a channel that differs goes
// through its setter (its own signal, then colorChanged); the space is
// stored without a signal. Returns whether anything differed.
bool assignColorValue(RvColor &target, const RvColor &source)
{
    bool changed = false;
    const auto channel = [&](float current, float wanted, void (RvColor::*set)(float)) {
        if (current == wanted)
            return;
        changed = true;
        (target.*set)(wanted);
    };
    channel(target.a(), source.a(), &RvColor::setA);
    channel(target.b(), source.b(), &RvColor::setB);
    channel(target.c(), source.c(), &RvColor::setC);
    channel(target.alpha(), source.alpha(), &RvColor::setAlpha);
    // The space goes last, so listeners to the channel signals still see the old one. It counts as
    // a change though it is silent, which is why setColor announces the result itself.
    if (target.space() != source.space()) {
        changed = true;
        const QSignalBlocker quiet(target);
        target.setSpace(source.space());
    }
    return changed;
}

}  // namespace

// Member pointers let one loop or helper serve all four actions. The rows have to follow the order
// of ActionKind, from prime at 0 to post-refill at 3.
const std::array<RvTool::MacroAction, 4> RvTool::kMacroActions = {{
    {&Fields::primeActionSource, &Fields::primeActionCount, &Fields::primeCustomZ, &RvTool::primeZChanged,
        "displayPrimeZ"},
    {&Fields::preRefillActionSource, &Fields::preRefillActionCount, &Fields::preRefillCustomZ,
        &RvTool::preRefillZChanged, "displayPreRefillZ"},
    {&Fields::refillActionSource, &Fields::refillActionCount, &Fields::refillCustomZ, &RvTool::refillZChanged,
        "displayRefillZ"},
    {&Fields::postRefillActionSource, &Fields::postRefillActionCount, &Fields::postRefillCustomZ,
        &RvTool::postRefillZChanged, "displayPostRefillZ"},
}};

// Setter bodies of the Plain and OnChange rows; ByHand rows follow below.
// clang-format off
#define RV_TOOL_SETTER_Plain(Type, name, Name, Clamp) \
    void RvTool::set##Name(Type value) \
    { \
        rv::tools::storePlain(*this, m_fields.name, Type(Clamp(value)), &RvTool::name##Changed); \
    }
#define RV_TOOL_SETTER_OnChange(Type, name, Name, Clamp) \
    void RvTool::set##Name(Type value) \
    { \
        rv::tools::storeOnChange(*this, m_fields.name, Type(Clamp(value)), &RvTool::name##Changed); \
    }
// Expands to nothing, so a ByHand row needs its setter written out below; without one the class
// declares a setter that nothing defines.
#define RV_TOOL_SETTER_ByHand(Type, name, Name, Clamp)
#define RV_TOOL_SETTER_FIELD(Type, name, Name, Default, Write, Clamp, Copy) \
    RV_TOOL_SETTER_##Write(Type, name, Name, Clamp)
#define RV_TOOL_SETTER_MACRO(name, Name, Write) RV_TOOL_SETTER_##Write(QString, name, Name, asIs)
#define RV_TOOL_NOTHING(...)
// clang-format on

RV_TOOL_PROPERTIES(
    RV_TOOL_SETTER_FIELD, RV_TOOL_NOTHING, RV_TOOL_SETTER_MACRO, RV_TOOL_NOTHING, RV_TOOL_NOTHING)

RvTool::RvTool(QObject *parent)
    : QObject(parent)
    , m_uuid(QUuid::createUuid())
{
    adoptNewColor();
    connectWarningInputs();
}

RvTool::~RvTool() = default;

QString RvTool::uniqueID() const
{
    return m_uuid.toString(QUuid::WithBraces);
}

// The connection belongs to this one object. When setColorPointer puts another in m_color, changes
// of that other colour do not mark the tool edited by this route, while changes of the child still
// do.
void RvTool::adoptNewColor()
{
    m_color = new RvColor(this);
    connect(m_color, &RvColor::colorChanged, this, [this] { setIsEdited(true); });
}

RvColor *RvTool::color() const
{
    return m_color;
}

// Only the pointer: no ownership and no edit mark. Edit copies write none
// here to mark their colour Various.
void RvTool::setColorPointer(RvColor *color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
}

bool RvTool::enableTwoStageLiftVarious() const
{
    return m_fields.enableTwoStageLiftVarious;
}

// A bool has no spare value for the Various marker, so the state sits in a flag of its own. It
// shares the signal of the value, which makes readers of either refresh, and it does not mark the
// tool edited.
void RvTool::setEnableTwoStageLiftVarious(bool various)
{
    if (various == m_fields.enableTwoStageLiftVarious)
        return;
    m_fields.enableTwoStageLiftVarious = various;
    emit enableTwoStageLiftChanged();
}

bool RvTool::pressureDepthModel() const
{
    return m_fields.pressureDepth.pressureDepthModel;
}

float RvTool::installBaseZ() const
{
    return m_fields.pressureDepth.installBaseZ;
}

float RvTool::escapeMargin() const
{
    return m_fields.pressureDepth.escapeMargin;
}

bool RvTool::zGeometryOverridden() const
{
    return m_fields.pressureDepth.zGeometryOverridden;
}

bool RvTool::hasRefillAction() const
{
    return !m_fields.refillAction.isEmpty();
}

// The listed types 0 to 5 decide alone, and only Paintbrush gives true: Felt with mode Tempera is
// no brush. Any other number, such as Other (99), leaves the answer to the painting mode, so Other
// with Tempera is one.
bool RvTool::isBrushTool() const
{
    const int type = m_fields.type;
    if (type >= Ballpoint && type <= Calligraphy)
        return type == Paintbrush;
    static const QStringList brushModes {QStringLiteral("WaterColor"),
        QStringLiteral("WaterColor + Post-Dip"), QStringLiteral("Tempera"), QStringLiteral("Dip Pen")};
    return brushModes.contains(m_fields.paintingMode, Qt::CaseSensitive);
}

void RvTool::setIsEdited(bool edited)
{
    if (edited == m_fields.isEdited)
        return;
    m_fields.isEdited = edited;
    emit isEditedChanged();
}

void RvTool::setType(ToolType type)
{
    if (rv::tools::storeOnChange(*this, m_fields.type, type, &RvTool::typeChanged))
        emit isBrushToolChanged();
}

void RvTool::setPaintingMode(QString mode)
{
    // The mode is moved away here and must not be read afterwards. The brush signal below is sent
    // on every write, whether or not the mode differs.
    rv::tools::storePlain(*this, m_fields.paintingMode, std::move(mode), &RvTool::paintingModeChanged);
    emit isBrushToolChanged();
}

void RvTool::setRefillAction(QString text)
{
    rv::tools::storePlain(*this, m_fields.refillAction, std::move(text), &RvTool::refillActionChanged);
    emit hasRefillActionChanged();
}

void RvTool::setActionSource(int &source, int value, Signal sourceChanged, Signal zChanged)
{
    if (rv::tools::storeOnChange(*this, source, value, sourceChanged))
        emit(this->*zChanged)();
}

void RvTool::setPrimeActionSource(int source)
{
    setActionSource(
        m_fields.primeActionSource, source, &RvTool::primeActionSourceChanged, &RvTool::primeZChanged);
}

void RvTool::setPreRefillActionSource(int source)
{
    setActionSource(m_fields.preRefillActionSource, source, &RvTool::preRefillActionSourceChanged,
        &RvTool::preRefillZChanged);
}

void RvTool::setRefillActionSource(int source)
{
    setActionSource(
        m_fields.refillActionSource, source, &RvTool::refillActionSourceChanged, &RvTool::refillZChanged);
}

void RvTool::setPostRefillActionSource(int source)
{
    setActionSource(m_fields.postRefillActionSource, source, &RvTool::postRefillActionSourceChanged,
        &RvTool::postRefillZChanged);
}

// The Z of every action that takes its height from this dish moves with it.
void RvTool::setSourceOffset(float &offset, float value, Signal offsetChanged, int source)
{
    if (!rv::tools::storeOnChange(*this, offset, value, offsetChanged))
        return;
    // With prime and refill on Water and the other two on Paint, a new water offset announces the
    // Z of prime and refill only.
    for (const MacroAction &action : kMacroActions) {
        if (m_fields.*action.source == source)
            emit(this->*action.zChanged)();
    }
}

void RvTool::setWaterDishZOffset(float offset)
{
    setSourceOffset(m_fields.waterDishZOffset, offset, &RvTool::waterDishZOffsetChanged, MacroZSource::Water);
}

void RvTool::setPaintPanZOffset(float offset)
{
    setSourceOffset(m_fields.paintPanZOffset, offset, &RvTool::paintPanZOffsetChanged, MacroZSource::Paint);
}

// Any write resolves the Various mark; writing the value it already has
// only announces that the mark is gone.
void RvTool::setEnableTwoStageLift(bool enable)
{
    // Clearing the mark before the comparison lets both paths run with it resolved. Marked with
    // false stored: writing false emits the signal without an edit mark, writing true goes through
    // storePlain.
    const bool wasVarious = std::exchange(m_fields.enableTwoStageLiftVarious, false);
    if (enable == m_fields.enableTwoStageLift) {
        if (wasVarious)
            emit enableTwoStageLiftChanged();
        return;
    }
    rv::tools::storePlain(*this, m_fields.enableTwoStageLift, enable, &RvTool::enableTwoStageLiftChanged);
}

void RvTool::setMachineID(int machineID)
{
    if (machineID == m_fields.machineID)
        return;
    m_fields.machineID = machineID;
    emit machineIDChanged();
}

void RvTool::setMachineZMax(float zMax)
{
    if (zMax == m_fields.machineZMax)
        return;
    m_fields.machineZMax = zMax;
    emit machineZMaxChanged();
}

// copyFrom's per-field rules, from the Copy column of the table.
// clang-format off
#define RV_TOOL_COPY_UnlessVarious(name) if (!rv::tools::isVarious(source.name)) m_fields.name = source.name;
// An empty source text counts as not set, so copying cannot blank a text this tool has.
#define RV_TOOL_COPY_UnlessEmpty(name) if (!source.name.isEmpty()) m_fields.name = source.name;
// clang-format on
#define RV_TOOL_COPY_Always(name) m_fields.name = source.name;
#define RV_TOOL_COPY_Never(name)
// Rows marked ByHand need a statement of their own in copyFrom; a forgotten one still compiles and
// the field just stays as it was.
#define RV_TOOL_COPY_ByHand(name)
#define RV_TOOL_COPY_FIELD(Type, name, Name, Default, Write, Clamp, Copy) RV_TOOL_COPY_##Copy(name)
#define RV_TOOL_COPY_FIELD_RO(Type, name, Default, Notify, Copy) RV_TOOL_COPY_##Copy(name)
#define RV_TOOL_COPY_MACRO(name, Name, Write) RV_TOOL_COPY_Always(name)

void RvTool::copyFrom(const RvTool *other)
{
    if (!other) {
        qCWarning(logTools, "copyFrom: other tool is null");
        return;
    }
    {
        // Listeners refresh from toolChanged instead of a storm of field
        // signals. The colour object stays unblocked: its change marks the
        // tool edited as any colour edit does.
        const QSignalBlocker blocker(this);
        const Fields &source = other->m_fields;
        RV_TOOL_PROPERTIES(
            RV_TOOL_COPY_FIELD, RV_TOOL_COPY_FIELD_RO, RV_TOOL_COPY_MACRO, RV_TOOL_NOTHING, RV_TOOL_NOTHING)
        if (source.refillMode > kVariousThreshold)
            m_fields.refillMode = source.refillMode;
        if (!source.enableTwoStageLiftVarious)
            m_fields.enableTwoStageLift = source.enableTwoStageLift;
        m_fields.paletteMacroLocations = source.paletteMacroLocations;
        // A null colour on the source stands for Various and keeps this tool's colour. The return
        // value is not needed, because the edit mark is set next in any case.
        if (m_color && other->m_color)
            assignColorValue(*m_color, *other->m_color);
        m_fields.isEdited = true;
    }
    // The blocker has ended with the inner block; sent inside it, these signals would be lost.
    // isEditedChanged goes out even when the tool was already edited.
    emit toolChanged();
    emit nameChanged();
    emit isEditedChanged();
    emit holdOnToolchangeChanged();
    emit paletteMacroLocationsChanged();
}

std::unique_ptr<RvTool> RvTool::clone() const
{
    auto copy = std::make_unique<RvTool>();
    // Fields holds neither the identity, the colour nor the settings, so the copy keeps the new
    // UUID and the colour object its constructor made. Everything in Fields comes over first, and
    // the exceptions are reset after it.
    copy->m_fields = m_fields;
    copy->m_fields.isCustom = true;
    copy->m_fields.isEdited = true;
    copy->m_fields.refillLocationX = 0.0f;
    copy->m_fields.refillLocationY = 0.0f;
    copy->m_fields.compatibleMachines.clear();
    copy->m_fields.toolVersion = RvVersionNumber();
    if (m_color) {
        const QSignalBlocker quiet(copy->m_color);
        assignColorValue(*copy->m_color, *m_color);
    }
    return copy;
}

void RvTool::setColor(const RvColor *color)
{
    if (!color) {
        qCWarning(logTools, "setColor called with null color pointer");
        return;
    }
    if (!m_color) {
        qCWarning(logTools, "Error in setColor in rvtool: tool has no RvColor instance");
        return;
    }
    if (!assignColorValue(*m_color, *color))
        return;
    // The colour's own signal cannot be relied on for the mark: a change of space alone is silent,
    // and an object from setColorPointer is not connected.
    setIsEdited(true);
    emit colorChanged();
}

}  // namespace rv::tools
