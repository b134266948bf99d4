/*
 * Answers paper-size questions in two independent ways: by label, as a ready-made text, and by
 * table index, as a width or height in millimetres. The label lookup uses a hash and the index
 * lookup two parallel arrays, so a changed size has to be entered in both. An unknown label gives
 * an empty string, while an unknown index falls back to the first row.
 */
#include "imagetool/PaperPresets.h"

#include <QHash>
#include <QLocale>

#include <array>
#include <utility>

namespace rv::imagetool::pictorine {

namespace {

using Size = std::pair<double, double>;

constexpr Size kFirstRow {215.9, 279.4};

// Rows 1 to 15 of the table; row 0 is kFirstRow.
constexpr std::array<double, 15> kWidths {
    279.4, 431.8, 558.8, 228.6, 304.8, 457.2, 609.6, 762.0, 558.8, 1828.8, 210.0, 297.0, 420.0, 594.0, 841.0};
// Paired with kWidths by position: row 11 is 210.0 wide and 297.0 high. An entry added to one
// array needs its partner at the same place in the other.
constexpr std::array<double, 15> kHeights {431.8, 558.8, 863.6, 304.8, 457.2, 609.6, 914.4, 1066.8, 762.0,
    609.6, 297.0, 420.0, 594.0, 841.0, 1189.0};

// Built on the first call and kept. "Custom" has a size here but no row of its own in the arrays.
const QHash<QString, Size> &labelSizes()
{
    // Inch sizes end in a straight double quote; "×" is U+00D7.
    static const QHash<QString, Size> sizes {
        {QStringLiteral("ANSI A (Letter) - 8.5 × 11\""), kFirstRow},
        {QStringLiteral("ANSI B (Tabloid) - 11 × 17\""), {279.4, 431.8}},
        {QStringLiteral("ANSI C - 17 × 22\""), {431.8, 558.8}},
        {QStringLiteral("ANSI D - 22 × 34\""), {558.8, 863.6}},
        {QStringLiteral("Arch A - 9 × 12\""), {228.6, 304.8}},
        {QStringLiteral("Arch B - 12 × 18\""), {304.8, 457.2}},
        {QStringLiteral("Arch C - 18 × 24\""), {457.2, 609.6}},
        {QStringLiteral("Arch D - 24 × 36\""), {609.6, 914.4}},
        {QStringLiteral("Arch E - 30 × 42\""), {762.0, 1066.8}},
        {QStringLiteral("Full Imperial - 22 × 30\""), {558.8, 762.0}},
        {QStringLiteral("Vistara max - 72 × 24\""), {1828.8, 609.6}},
        {QStringLiteral("ISO A4 - 210 × 297 mm"), {210.0, 297.0}},
        {QStringLiteral("ISO A3 - 297 × 420 mm"), {297.0, 420.0}},
        {QStringLiteral("ISO A2 - 420 × 594 mm"), {420.0, 594.0}},
        {QStringLiteral("ISO A1 - 594 × 841 mm"), {594.0, 841.0}},
        {QStringLiteral("ISO A0 - 841 × 1189 mm"), {841.0, 1189.0}},
        {QStringLiteral("Custom"), {200.0, 200.0}},
    };
    return sizes;
}

QString shortest(double value)
{
    // Uses the fewest digits that still give back the same double, so 279.4 is written as "279.4".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Accepts 1 to 15. The callers subtract 1 and convert to an unsigned type, so negative numbers and
// 0 must be turned away here first.
bool inTable(int index)
{
    return index >= 1 && index <= int(kWidths.size());
}

}  // namespace

// The label must match exactly, including case and the "×" sign. "ANSI B (Tabloid) - 11 × 17\""
// gives "279.4 x 431.8 mm", with a plain letter x.
QString paperPresetSize(const QString &label)
{
    const auto found = labelSizes().constFind(label);
    if (found == labelSizes().constEnd())
        return {};
    return QStringLiteral("%1 x %2 mm").arg(shortest(found->first), shortest(found->second));
}

// Index 0, a negative index and 16 or more all give 215.9, the width of the first row.
double paperPresetWidth(int index)
{
    return inTable(index) ? kWidths[std::size_t(index - 1)] : kFirstRow.first;
}

double paperPresetHeight(int index)
{
    return inTable(index) ? kHeights[std::size_t(index - 1)] : kFirstRow.second;
}

}  // namespace rv::imagetool::pictorine
