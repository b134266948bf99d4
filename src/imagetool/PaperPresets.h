#pragma once

#include <QString>

// The paper sizes the image tool offers, in millimetres, width before height.
namespace rv::imagetool::pictorine {

// "210 x 297 mm" for a preset's exact label ("ISO A4 - 210 × 297 mm"),
// empty text for anything else.
QString paperPresetSize(const QString &label);

// Rows 1 to 15 by index; every other index (row 0, "Custom" at 16, negative
// values) gives row 0's size, 215.9 × 279.4.
double paperPresetWidth(int index);
double paperPresetHeight(int index);

}  // namespace rv::imagetool::pictorine
