#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <array>
#include <limits>
#include <memory>

#include "tools/RvColor.h"
#include "tools/RvSerializable.h"
#include "tools/RvToolProperties.h"
#include "tools/RvToolRecords.h"
#include "tools/RvVersionNumber.h"

namespace rv::settings {
class PlotterConfig;
}  // namespace rv::settings
namespace rvsvgcore {
struct ToolParams;
}

namespace rv::tools {

// Expansions of the property table for the class body. moc sees them too.
// clang-format off
#define RV_TOOL_QPROP_FIELD(Type, name, Name, Default, Write, Clamp, Copy) \
    Q_PROPERTY(Type name READ name WRITE set##Name NOTIFY name##Changed)
#define RV_TOOL_QPROP_FIELD_RO(Type, name, Default, Notify, Copy) Q_PROPERTY(Type name READ name NOTIFY Notify)
#define RV_TOOL_QPROP_MACRO(name, Name, Write) \
    Q_PROPERTY(QString name READ name WRITE set##Name NOTIFY name##Changed)
#define RV_TOOL_QPROP_OWN(Type, name, Write, Notify) Q_PROPERTY(Type name READ name WRITE Write NOTIFY Notify)
#define RV_TOOL_QPROP_OWN_RO(Type, name, Notify) Q_PROPERTY(Type name READ name NOTIFY Notify)

#define RV_TOOL_ACCESS_FIELD(Type, name, Name, Default, Write, Clamp, Copy) \
    Type name() const { return m_fields.name; } \
    void set##Name(Type value);
#define RV_TOOL_ACCESS_FIELD_RO(Type, name, Default, Notify, Copy) Type name() const { return m_fields.name; }
// A macro text reads expanded; stored##Name() gives it as written, with its
// placeholders, for editors to show and write back.
#define RV_TOOL_ACCESS_MACRO(name, Name, Write) \
    QString name() const; \
    Q_INVOKABLE QString stored##Name() const { return m_fields.name; } \
    void set##Name(QString value);
#define RV_TOOL_ACCESS_OWN(Type, name, Write, Notify) \
    Type name() const; \
    void Write(Type value);
#define RV_TOOL_ACCESS_OWN_RO(Type, name, Notify) Type name() const;

#define RV_TOOL_MEMBER_FIELD(Type, name, Name, Default, Write, Clamp, Copy) Type name = Default;
#define RV_TOOL_MEMBER_FIELD_RO(Type, name, Default, Notify, Copy) Type name = Default;
#define RV_TOOL_MEMBER_MACRO(name, Name, Write) QString name;
#define RV_TOOL_MEMBER_NONE(...)

#define RV_TOOL_DECLARE_SIGNAL(name) void name();

// The palette location families: one per macro action, each naming its
// list of PaletteMacroLocations. The QML interface lists some operations in
// the record's order and others with prime first.
#define RV_PALETTE_ACTIONS_RECORD_ORDER(OP) \
    OP(PreRefill, preRefill) OP(Refill, refill) OP(PostRefill, postRefill) OP(Prime, prime)
#define RV_PALETTE_ACTIONS_PRIME_FIRST(OP) \
    OP(Prime, prime) OP(PreRefill, preRefill) OP(Refill, refill) OP(PostRefill, postRefill)

#define RV_PALETTE_DECLARE_SET(A, a) \
    Q_INVOKABLE void setPalette##A##Locations(const QUuid &paletteUuid, const QList<size_t> &locations);
#define RV_PALETTE_DECLARE_GET(A, a) \
    Q_INVOKABLE QList<size_t> getPalette##A##Locations(const QUuid &paletteUuid) const;
#define RV_PALETTE_DECLARE_ADD(A, a) \
    Q_INVOKABLE void addPalette##A##Location(const QUuid &paletteUuid, size_t location);
#define RV_PALETTE_DECLARE_REMOVE(A, a) \
    Q_INVOKABLE void removePalette##A##Location(const QUuid &paletteUuid, size_t location);
#define RV_PALETTE_DECLARE_TOGGLE(A, a) \
    Q_INVOKABLE void togglePalette##A##Location(const QUuid &paletteUuid, int locationNumber, int locationCount);
#define RV_PALETTE_DECLARE_USES(A, a) \
    Q_INVOKABLE bool usesPalette##A##Location(const QUuid &paletteUuid, int locationNumber) const;
#define RV_PALETTE_DECLARE_REMOVE_AT(A, a) \
    Q_INVOKABLE void removePalette##A##LocationAt(const QUuid &paletteUuid, int index);
#define RV_PALETTE_DECLARE_SET_AT(A, a) \
    Q_INVOKABLE void setPalette##A##LocationAt( \
        const QUuid &paletteUuid, int index, int locationNumber, int locationCount);
#define RV_PALETTE_DECLARE_MOVE(A, a) \
    Q_INVOKABLE void movePalette##A##Location(const QUuid &paletteUuid, int fromIndex, int toIndex);
#define RV_PALETTE_DECLARE_HAS_SAME(A, a) \
    Q_INVOKABLE bool hasSamePalette##A##Locations(const QUuid &paletteUuid, const RvTool *other) const;
#define RV_PALETTE_DECLARE_CLEAR(A, a) Q_INVOKABLE void clearPalette##A##Locations(const QUuid &paletteUuid);
// clang-format on

// One drawing tool (pen, brush or other implement) with its heights, feeds,
// refill behaviour, macro texts and palette wells. Setters mark the tool
// edited before they emit; the table in RvToolProperties.h says which ones
// compare, clamp or fan out. Numeric fields may hold the Various marker of
// edit copies (isVariousValue) and every clamp lets it through.
class RvTool : public QObject, public RvSerializable
{
    Q_OBJECT

public:
    // Any int is kept, including numbers outside the list and the marker.
    enum ToolType : int {
        Ballpoint = 0,
        Fountain = 1,
        Gel = 2,
        Felt = 3,
        Paintbrush = 4,
        Calligraphy = 5,
        Other = 99,
    };
    Q_ENUM(ToolType)

private:
    RV_TOOL_PROPERTIES(RV_TOOL_QPROP_FIELD, RV_TOOL_QPROP_FIELD_RO, RV_TOOL_QPROP_MACRO, RV_TOOL_QPROP_OWN,
        RV_TOOL_QPROP_OWN_RO)

public:
    Q_INVOKABLE explicit RvTool(QObject *parent = nullptr);
    ~RvTool() override;

    RV_TOOL_PROPERTIES(RV_TOOL_ACCESS_FIELD, RV_TOOL_ACCESS_FIELD_RO, RV_TOOL_ACCESS_MACRO,
        RV_TOOL_ACCESS_OWN, RV_TOOL_ACCESS_OWN_RO)

    QUuid uuid() const { return m_uuid; }
    int getRefillMode() const { return m_fields.refillMode; }
    int machineID() const { return m_fields.machineID; }
    const PressureDepthGeometry &pressureDepthGeometry() const { return m_fields.pressureDepth; }
    float escapeLimit() const { return m_fields.pressureDepth.escapeLimit; }
    const QList<int> &compatibleMachines() const { return m_fields.compatibleMachines; }
    const RvVersionNumber &toolVersion() const { return m_fields.toolVersion; }

    // Machine context, pushed in by the tool library; never marks the tool
    // edited and emits only on a change.
    void setMachineID(int machineID);
    void setMachineZMax(float zMax);
    // Borrowed; any object with the bool property "enableAbsoluteZPositions"
    // serves, and its signal enableAbsoluteZPositionsChanged(bool), when the
    // class declares it, is relayed as effectiveAbsoluteZChanged.
    void setSettings(QObject *settings);
    // Emits the signals of every height the geometry moves; never marks edited.
    void setPressureDepthGeometry(const PressureDepthGeometry &geometry);

    // What G-code generation reads for every move of this tool.
    rvsvgcore::ToolParams toToolParams() const;
    // Negative stored values mean automatic: 0.5 mm, and the touchdown speed.
    float effectiveLiftApproachHeight() const;
    float effectiveLiftTouchdownSpeed() const;

    // Long fast Z moves against a machine's limits; the properties judge
    // against a fresh description of machineID on every read.
    LongZMoveAnalysis longZMoveAnalysis(const settings::PlotterConfig &machine) const;
    static QString describeLongZMoves(const LongZMoveAnalysis &analysis);
    // The zProfileReadout given when no profile can be worked out.
    static QVariantMap indeterminateZProfileReadout();

    // The tool file: tool folder, "/", uniqueID, ".json". The name comes
    // from the identity alone, so no stored text can point elsewhere.
    // Deleting concerns custom tools only; a missing file counts as deleted.
    Q_INVOKABLE bool deleteFromDisk() const;
    Q_INVOKABLE void printTool() const { }
    Q_INVOKABLE QString fileName() const;
    // Indented, keys sorted.
    Q_INVOKABLE QString toJsonString() const;

    // Applies an edit copy: Various-marked and empty source values are
    // skipped, identity and machine context stay. Emits toolChanged and four
    // summary signals afterwards instead of one signal per field.
    Q_INVOKABLE void copyFrom(const RvTool *other);

    // Palette wells per palette UUID, as 1-based location numbers in
    // visiting order. Every change that passes its guards marks the tool
    // edited and emits paletteMacroLocationsChanged; storing a non-empty list
    // also switches macros on. Out-of-range input changes nothing.
    RV_PALETTE_ACTIONS_RECORD_ORDER(RV_PALETTE_DECLARE_SET)
    RV_PALETTE_ACTIONS_RECORD_ORDER(RV_PALETTE_DECLARE_GET)
    // Removes the palette's entry.
    Q_INVOKABLE void clearPaletteMacroLocations(const QUuid &paletteUuid);
    // Whether any of the entry's four lists is non-empty.
    Q_INVOKABLE bool hasPaletteMacroLocations(const QUuid &paletteUuid) const;
    // Every entry, empty ones included.
    Q_INVOKABLE QList<QUuid> getPalettesWithMacroLocations() const;
    RV_PALETTE_ACTIONS_RECORD_ORDER(RV_PALETTE_DECLARE_ADD)
    RV_PALETTE_ACTIONS_RECORD_ORDER(RV_PALETTE_DECLARE_REMOVE)
    RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DECLARE_TOGGLE)
    RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DECLARE_USES)
    Q_INVOKABLE bool usesAnyPaletteLocation(const QUuid &paletteUuid, int locationNumber) const;
    // Drops the number from all four lists; later numbers keep theirs.
    Q_INVOKABLE void clearPaletteLocation(const QUuid &paletteUuid, int locationNumber);
    RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DECLARE_REMOVE_AT)
    RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DECLARE_SET_AT)
    RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DECLARE_MOVE)
    // Same numbers with the same repeats, in any order.
    RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DECLARE_HAS_SAME)
    RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DECLARE_CLEAR)
    // Macro id 0 prime, 1 pre-refill, 2 refill, 3 post-refill.
    bool hasPaletteMacroLocationsForAction(const QUuid &paletteUuid, int macroId) const;
    const PaletteMacroLocationMap &getAllPaletteMacroLocations() const
    {
        return m_fields.paletteMacroLocations;
    }
    void setAllPaletteMacroLocations(const PaletteMacroLocationMap &locations);

    // The tool's hold, prime/wash and refill behaviour in plain sentences,
    // one blank line between them, lines broken near 65 columns. A null
    // palette means none is selected.
    Q_INVOKABLE QString generateBehaviorNarrative(
        const QUuid &paletteUuid, bool unitsInMM, bool palettesEnabled = true) const;

    // Field limits and range text of the tool editor.
    Q_INVOKABLE bool isFieldVarious(const QString &propertyName) const;
    Q_INVOKABLE float displayFieldMin(const QString &fieldName) const;
    Q_INVOKABLE float displayFieldMax(const QString &fieldName) const;
    Q_INVOKABLE QString formatAvailableRange(double min, double max, int decimals) const;

    // A parentless copy under a new identity, marked custom and edited,
    // without settings, machine list or version; emits nothing.
    std::unique_ptr<RvTool> clone() const;
    // Copies the colour's value into the tool's own colour object.
    void setColor(const RvColor *color);

    QJsonObject toJson() const override;
    // Fills a freshly constructed tool and older file forms; leaves it clean.
    bool fromJson(const QJsonObject &json) override;

signals:
    RV_TOOL_SIGNALS(RV_TOOL_DECLARE_SIGNAL)

private:
    // Marks and restores fields that have no setter for it.
    friend class ToolsetEditCopy;

    using Signal = void (RvTool::*)();
    struct JsonKey;

    // A new default colour as the tool's child, wired to the edit mark.
    void adoptNewColor();
    bool readColor(const QJsonValue &value);
    void readLists(const QJsonObject &json);
    void readApproachZone(const QJsonObject &json);

    struct Fields
    {
        RV_TOOL_PROPERTIES(RV_TOOL_MEMBER_FIELD, RV_TOOL_MEMBER_FIELD_RO, RV_TOOL_MEMBER_MACRO,
            RV_TOOL_MEMBER_NONE, RV_TOOL_MEMBER_NONE)
        bool enableTwoStageLiftVarious = false;
        int machineID = 0;
        PressureDepthGeometry pressureDepth;
        QList<int> compatibleMachines;
        PaletteMacroLocationMap paletteMacroLocations;
        RvVersionNumber toolVersion;
    };

    // The four macro actions in their fixed order: prime, pre-refill,
    // refill, post-refill.
    struct MacroAction
    {
        int Fields::*source;
        int Fields::*count;
        float Fields::*customZ;
        Signal zChanged;
        const char *displayField;  // the editor field that shows the action's Z
    };
    static const std::array<MacroAction, 4> kMacroActions;
    enum ActionKind : int { PrimeKind, PreRefillKind, RefillKind, PostRefillKind };

    void setActionSource(int &source, int value, Signal sourceChanged, Signal zChanged);
    void setSourceOffset(float &offset, float value, Signal offsetChanged, int source);

    // "Every … of travel" or "Every n strokes" of the behaviour narrative.
    QString narrativeRefillTrigger(bool unitsInMM) const;

    // Z model
    bool hasSetupBlock() const;
    bool isActionActive(const MacroAction &action) const;
    float sourceOffset(const MacroAction &action) const;
    float clampToMachine(float z) const;
    float actionZ(const MacroAction &action) const;
    void setActionZ(const MacroAction &action, float z);
    float toDisplay(float value, bool belowCanvas) const;
    float fromDisplay(float shown, bool belowCanvas) const;
    void setActionDisplay(const MacroAction &action, float shown);
    bool isDrivenBy(const MacroAction &action, const QString &field) const;
    float topReach(const QString &ignoredField = {}) const;
    float canvasFloor(const QString &ignoredField) const;
    float touchdownSpeedMax() const;
    void moveCanvasKeepingPositions(float delta);
    float engageZ() const;
    float travelZ() const;
    float installZ() const;

    QString expandMacroPlaceholders(const QString &text) const;

    // Warnings
    void connectWarningInputs();
    void announceWarningInputs();
    bool hasVariousZInputs() const;
    LongZMoveAnalysis longZMoveAnalysis() const;
    float pressureCeiling() const;
    float pressureDepth() const;

    QUuid m_uuid;
    // Starts as the tool's own child colour; the color property may point
    // elsewhere or nowhere, the child stays.
    RvColor *m_color = nullptr;
    Fields m_fields;
    // Not part of the fields: clones start without settings.
    QPointer<QObject> m_settings;
};

#undef RV_TOOL_QPROP_FIELD
#undef RV_TOOL_QPROP_FIELD_RO
#undef RV_TOOL_QPROP_MACRO
#undef RV_TOOL_QPROP_OWN
#undef RV_TOOL_QPROP_OWN_RO
#undef RV_TOOL_ACCESS_FIELD
#undef RV_TOOL_ACCESS_FIELD_RO
#undef RV_TOOL_ACCESS_MACRO
#undef RV_TOOL_ACCESS_OWN
#undef RV_TOOL_ACCESS_OWN_RO
#undef RV_TOOL_MEMBER_FIELD
#undef RV_TOOL_MEMBER_FIELD_RO
#undef RV_TOOL_MEMBER_MACRO
#undef RV_TOOL_MEMBER_NONE
#undef RV_TOOL_DECLARE_SIGNAL
#undef RV_PALETTE_DECLARE_SET
#undef RV_PALETTE_DECLARE_GET
#undef RV_PALETTE_DECLARE_ADD
#undef RV_PALETTE_DECLARE_REMOVE
#undef RV_PALETTE_DECLARE_TOGGLE
#undef RV_PALETTE_DECLARE_USES
#undef RV_PALETTE_DECLARE_REMOVE_AT
#undef RV_PALETTE_DECLARE_SET_AT
#undef RV_PALETTE_DECLARE_MOVE
#undef RV_PALETTE_DECLARE_HAS_SAME
#undef RV_PALETTE_DECLARE_CLEAR

}  // namespace rv::tools
