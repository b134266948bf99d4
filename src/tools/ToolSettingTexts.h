#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace rv::settings {
struct ZFieldLabels;
}  // namespace rv::settings

namespace rv::tools {

// The labels and value texts of tool settings as the change lists show
// them: fixed English, never stored.
namespace ToolSettingTexts {

// Palette UUID text (with braces) to palette name, for location keys.
using PaletteNames = QHash<QString, QString>;
// Setting key to label.
using LabelMap = QHash<QString, QString>;

// How the paint and water dips are named: "Paint" in change rows,
// "Paint depth" in the behaviour narrative.
enum class DipWording { Short, Narrative };

// The 41 plain setting labels.
const LabelMap &settingLabels();
// The six height keys mapped to the machine's Z-field labels, hidden or not.
LabelMap zFieldLabelMap(const settings::ZFieldLabels &labels);
// Feedrate and acceleration labels of the egg and bottle machines; empty
// for other keys.
QString axisSettingLabel(const QString &key, bool isOvoline, bool isBottle);
// Axis label, else a non-empty Z-field label, else the table; an unknown key
// is its own label.
QString settingLabelFor(const QString &key, const LabelMap &zFieldLabels, bool isOvoline, bool isBottle);
// Labels of "_color", "_depth_<role>" and "_loc_<palette>_<role>".
QString syntheticKeyLabel(const QString &key, const PaletteNames &paletteNames);

QString formatSettingValue(const QVariant &value, const QString &key, bool unitsInMM);
// A dip's height. For the paint pan and water dish `height` is the pan's or
// dish's offset, for a custom source the custom height; in absolute mode the
// canvas Z is added.
QString dipHeightText(
    int source, bool unitsInMM, bool absoluteZ, float height, float userCanvasZ, DipWording wording);
QString locationDepthText(int source, bool unitsInMM, bool absoluteZ, float height, float userCanvasZ);
// The numbers as they stand, joined by ", ".
QString joinedNumbers(const QList<size_t> &numbers);
// Sorted, joined by ", "; "None" when empty.
QString locationListText(QList<int> locations);

}  // namespace ToolSettingTexts

}  // namespace rv::tools
