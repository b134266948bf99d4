#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace rv::settings {

class JSettings;

// One Z-height field of a tool as the user sees it; a hidden field has no label.
struct ZFieldLabel
{
    QString label;
    bool visible = false;

    bool operator==(const ZFieldLabel &) const = default;
};

// The six Z-height fields of a tool. The pen-up height is always visible.
struct ZFieldLabels
{
    ZFieldLabel penUp;
    ZFieldLabel drawDepth;
    ZFieldLabel setupBlockHeight;
    ZFieldLabel zOffset;
    ZFieldLabel water;
    ZFieldLabel paint;

    bool operator==(const ZFieldLabels &) const = default;
};

// The facts of one tool that decide its Z fields and their values. Heights in
// millimetres as stored; one below -999000 is unset.
struct ZFieldToolFacts
{
    int machineType = 0;
    bool isBrushTool = false;
    bool effectiveAbsoluteZ = false;
    float userCanvasZ = 0;  // machine Z of the paper surface; absolute heights add to it
    float penUpHeight = 0;
    float drawDepth = 0;
    float setupBlockHeight = 0;
    float zOffset = 0;
    float waterDishZOffset = 0;
    float paintPanZOffset = 0;
};

// Which Z fields a tool shows and under which name. Machine types without
// rules of their own (any other number too) share the general labels; only
// park source 1 (park at the setup height) changes labels.
ZFieldLabels zFieldLabelsFor(int machineType, bool isBrush, bool absoluteMode, int parkHeightSource);

// Whether the machine type uses the pressure-depth geometry (the Scriveno 85).
bool machineUsesPressureDepth(int machineType);

// The six fields of one tool for its setup sheet: "<field>Label",
// "<field>Value" (formatted Z height) and "<field>Visible" for the fields
// penUp, drawDepth, setupBlock, zOffset, water and paint. Absolute tools show
// heights over the paper surface; an unset height shows as -999999.
QVariantMap zFieldLabelMapForTool(const ZFieldToolFacts &tool, bool useInches, int parkHeightSource);

// Serves the Z-field labels and the fixed facts of the pressure-depth
// geometry to the tool editor.
class ZFieldBridge : public QObject
{
    Q_OBJECT

public:
    explicit ZFieldBridge(JSettings *settings = nullptr, QObject *parent = nullptr);

    Q_INVOKABLE int parkHeightSource() const;
    // The machine's catalogue entry names the kind of labels; any other
    // type gets the general ones.
    Q_INVOKABLE QVariantMap getLabels(bool isBrush, bool absoluteMode, int machineType = 0) const;
    Q_INVOKABLE bool usesPressureDepth(int machineType) const;
    // The three facts come from a fresh machine description, 0 off the pressure-depth geometry.
    Q_INVOKABLE double compiledInstallBaseZ(int machineType) const;
    Q_INVOKABLE double compiledEscapeMargin(int machineType) const;
    Q_INVOKABLE double installBaseZMax(int machineType) const;
    Q_INVOKABLE double escapeMarginMax() const;

Q_SIGNALS:
    void labelsChanged();

private:
    JSettings *m_settings;
};

}  // namespace rv::settings
