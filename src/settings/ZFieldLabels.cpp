/*
 * Decides which Z-height fields a tool shows, under which label and with which value. The
 * machine's facts give a label kind, labelRowFor() turns kind, brush, Z mode and park source into
 * one row of six texts, and labelsOfKind() spreads that row over ZFieldLabels. A second table,
 * kZFields, ties each label to its height and map keys. Both map builders loop over it, one for
 * the setup sheet with values, the other for the editor without.
 */
#include "settings/ZFieldLabels.h"

#include <array>

#include "settings/JSettings.h"
#include "settings/MachineID.h"
#include "settings/PlotterConfig.h"
#include "settings/UnitFormatter.h"

namespace rv::settings {

namespace {

// Labels in field order penUp, drawDepth, setupBlockHeight, zOffset, water,
// paint; null hides the field.
using LabelRow = std::array<const char *, 6>;

constexpr LabelRow kAquellon {
    "Travel/Park Height", nullptr, nullptr, nullptr, "Water dip offset", "Paint dip offset"};
constexpr LabelRow kAquellonAbsolute {"Pen Up/Park Height", nullptr, nullptr, "Painting height (fixed)",
    "Water dip height", "Paint dip height"};
constexpr LabelRow kOvoline {"Travel/Park Height", "Draw Depth", nullptr, "Z Offset", nullptr, nullptr};
constexpr LabelRow kPenDownHeightOnly {
    "Pen Up/Park Height", "Pen Down Height", nullptr, nullptr, nullptr, nullptr};
constexpr LabelRow kPressureDepth {
    "Pen Up/Park Height", "Pressure Depth", nullptr, nullptr, nullptr, nullptr};
constexpr LabelRow kDesktop {"Pen Up/Park Height", "Draw Depth", nullptr, "Z Offset", nullptr, nullptr};
constexpr LabelRow kBrush {
    "Pen Up/Park", nullptr, "Setup Tool Height", "Painting height", "Water dip offset", "Paint dip offset"};
constexpr LabelRow kBrushAbsolute {
    "Pen Up/Park", nullptr, "Setup Height", "Painting height", "Water dip height", "Paint dip height"};
constexpr LabelRow kPenParkAtSetup {
    "Pen Up Height", "Draw Depth", "Setup Block/Park Height", "Z Offset", nullptr, nullptr};
constexpr LabelRow kPen {
    "Pen Up/Park Height", "Draw Depth", "Setup Block Height", "Z Offset", nullptr, nullptr};
constexpr LabelRow kPenAbsoluteParkAtSetup {
    "Pen Up Height", "Pen Down Height", "Setup/Park Height", nullptr, nullptr, nullptr};
constexpr LabelRow kPenAbsolute {
    "Pen Up/Park Height", "Pen Down Height", "Setup Height", nullptr, nullptr, nullptr};

constexpr int kParkAtSetupHeight = 1;

// The first four kinds return before brush and park source are looked at, so these count for the
// general kind only. Within it the brush is tested first: a brush tool gets the same labels
// whatever the park source.
const LabelRow &labelRowFor(ZFieldLabelKind kind, bool isBrush, bool absoluteMode, int parkHeightSource)
{
    switch (kind) {
    case ZFieldLabelKind::Watercolour:
        return absoluteMode ? kAquellonAbsolute : kAquellon;
    case ZFieldLabelKind::Rotary:
        return absoluteMode ? kPenDownHeightOnly : kOvoline;
    case ZFieldLabelKind::PressureDepth:
        return kPressureDepth;
    case ZFieldLabelKind::DesktopPen:
        return absoluteMode ? kPenDownHeightOnly : kDesktop;
    case ZFieldLabelKind::General:
        break;
    }
    if (isBrush)
        return absoluteMode ? kBrushAbsolute : kBrush;
    const bool parkAtSetup = parkHeightSource == kParkAtSetupHeight;
    if (absoluteMode)
        return parkAtSetup ? kPenAbsoluteParkAtSetup : kPenAbsolute;
    return parkAtSetup ? kPenParkAtSetup : kPen;
}

// A null text gives the default ZFieldLabel, empty and hidden; a field has no separate visibility
// flag in the rows.
ZFieldLabel fieldLabel(const char *label)
{
    if (!label)
        return {};
    return {QString::fromLatin1(label), true};
}

// How a field's absolute form is built from the paper surface's machine Z.
enum class AbsoluteForm { AboveSurface, BelowSurface, Unchanged };

struct ZField
{
    const char *labelsName;  // key stem of the editor's labels
    const char *mapName;  // key stem of the setup sheet's map
    ZFieldLabel ZFieldLabels::*label;
    float ZFieldToolFacts::*height;
    AbsoluteForm absoluteForm;
};

// The two key stems differ in the third row alone: the editor reads "setupBlockHeightLabel", the
// setup sheet "setupBlockLabel". The draw depth is the one height counted downwards from the
// surface.
constexpr std::array<ZField, 6> kZFields {{
    {"penUp", "penUp", &ZFieldLabels::penUp, &ZFieldToolFacts::penUpHeight, AbsoluteForm::AboveSurface},
    {"drawDepth", "drawDepth", &ZFieldLabels::drawDepth, &ZFieldToolFacts::drawDepth,
        AbsoluteForm::BelowSurface},
    {"setupBlockHeight", "setupBlock", &ZFieldLabels::setupBlockHeight, &ZFieldToolFacts::setupBlockHeight,
        AbsoluteForm::AboveSurface},
    {"zOffset", "zOffset", &ZFieldLabels::zOffset, &ZFieldToolFacts::zOffset, AbsoluteForm::Unchanged},
    {"water", "water", &ZFieldLabels::water, &ZFieldToolFacts::waterDishZOffset, AbsoluteForm::AboveSurface},
    {"paint", "paint", &ZFieldLabels::paint, &ZFieldToolFacts::paintPanZOffset, AbsoluteForm::AboveSurface},
}};

// The threshold lies above the shown value, so a stored -999500 also counts as unset and comes out
// as -999999.
constexpr float kUnsetBelow = -999000.0f;
constexpr float kUnsetShown = -999999.0f;

// The unset test comes before the offset, so the surface height is not added to a marker value.
// With the surface at 20 in absolute mode, a pen-up height of 5 gives 25 and a draw depth of 2
// gives 18. The Z offset is returned as stored in either mode, without the unset test.
float shownHeight(const ZFieldToolFacts &tool, const ZField &field)
{
    const float stored = tool.*field.height;
    if (field.absoluteForm == AbsoluteForm::Unchanged)
        return stored;
    if (stored < kUnsetBelow)
        return kUnsetShown;
    if (!tool.effectiveAbsoluteZ)
        return stored;
    return field.absoluteForm == AbsoluteForm::AboveSurface ? tool.userCanvasZ + stored
                                                            : tool.userCanvasZ - stored;
}

bool isMachineType(int machineType)
{
    return machineType >= Machine::kFirstMachineId && machineType <= Machine::kLastMachineId;
}

ZFieldLabels labelsOfKind(ZFieldLabelKind kind, bool isBrush, bool absoluteMode, int parkHeightSource)
{
    const LabelRow &row = labelRowFor(kind, isBrush, absoluteMode, parkHeightSource);
    // Row order has to match the member order of ZFieldLabels, since the members are filled by
    // position; a swapped pair would still compile.
    return {fieldLabel(row[0]), fieldLabel(row[1]), fieldLabel(row[2]), fieldLabel(row[3]),
        fieldLabel(row[4]), fieldLabel(row[5])};
}

}  // namespace

ZFieldLabels zFieldLabelsFor(int machineType, bool isBrush, bool absoluteMode, int parkHeightSource)
{
    return labelsOfKind(machineFacts(machineType).zFieldLabelKind, isBrush, absoluteMode, parkHeightSource);
}

bool machineUsesPressureDepth(int machineType)
{
    return machineFacts(machineType).usesPressureDepth;
}

QVariantMap zFieldLabelMapForTool(const ZFieldToolFacts &tool, bool useInches, int parkHeightSource)
{
    const ZFieldLabels labels
        = zFieldLabelsFor(tool.machineType, tool.isBrushTool, tool.effectiveAbsoluteZ, parkHeightSource);
    QVariantMap map;
    // Hidden fields get their three keys too, with an empty label and a formatted value, so
    // readers have to go by the "Visible" key.
    for (const ZField &field : kZFields) {
        const QString name = QString::fromLatin1(field.mapName);
        const ZFieldLabel &label = labels.*field.label;
        map.insert(name + QStringLiteral("Label"), label.label);
        map.insert(name + QStringLiteral("Value"),
            UnitFormatter::formatZHeight(shownHeight(tool, field), useInches));
        map.insert(name + QStringLiteral("Visible"), label.visible);
    }
    return map;
}

ZFieldBridge::ZFieldBridge(JSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // The park source is the one setting getLabels() reads, so its change is passed on as
    // labelsChanged() and listeners can ask for the labels again.
    if (m_settings)
        connect(m_settings, &JSettings::parkHeightSourceChanged, this, &ZFieldBridge::labelsChanged);
}

int ZFieldBridge::parkHeightSource() const
{
    // Without settings the result is 0, which differs from kParkAtSetupHeight and so selects the
    // rows that do not park at the setup height.
    return m_settings ? m_settings->parkHeightSource() : 0;
}

QVariantMap ZFieldBridge::getLabels(bool isBrush, bool absoluteMode, int machineType) const
{
    // A type outside the catalogue has the plain description's general labels.
    const ZFieldLabelKind kind = machineFacts(machineType).zFieldLabelKind;

    const ZFieldLabels labels = labelsOfKind(kind, isBrush, absoluteMode, parkHeightSource());
    QVariantMap map;
    for (const ZField &field : kZFields) {
        const QString name = QString::fromLatin1(field.labelsName);
        const ZFieldLabel &label = labels.*field.label;
        map.insert(name + QStringLiteral("Label"), label.label);
        map.insert(name + QStringLiteral("Visible"), label.visible);
    }
    return map;
}

bool ZFieldBridge::usesPressureDepth(int machineType) const
{
    // The range check keeps numbers outside the machine ids from reaching the lookup; the free
    // function passes on whatever it is given.
    return isMachineType(machineType) && machineUsesPressureDepth(machineType);
}

double ZFieldBridge::compiledInstallBaseZ(int machineType) const
{
    // The geometry test comes first, so a description is created only for types that use this
    // fact.
    if (!usesPressureDepth(machineType))
        return 0;
    return createPlotterConfig(machineType)->compiledInstallBaseZ;
}

double ZFieldBridge::compiledEscapeMargin(int machineType) const
{
    if (!usesPressureDepth(machineType))
        return 0;
    return createPlotterConfig(machineType)->compiledEscapeMargin;
}

double ZFieldBridge::installBaseZMax(int machineType) const
{
    // An escape height of 12 gives a maximum of 11.5.
    if (!usesPressureDepth(machineType))
        return 0;
    // Install base plus pressure depth stays half a millimetre under the escape height.
    return createPlotterConfig(machineType)->zEscapeHeight - 0.5;
}

double ZFieldBridge::escapeMarginMax() const
{
    // One fixed limit for all machine types, which is why no type is passed in.
    return 3.0;
}

}  // namespace rv::settings
