/*
 * Keeps show/hide bits for curves sorted by colour, layer and group, one bit per entry packed into
 * 32-bit words. A text key is turned into an index through the lookup table of its kind, and that
 * index picks the word and bit to flip, set or read. Setters raise dirty flags instead of
 * rebuilding anything here. New content arrives by swapping with another instance, which marks
 * both sides for refresh. The bit words must be sized by resetEnabledBits after the counts are
 * known, since changes to entries without a word are ignored.
 */
#include "renderer/BezierGrouping.h"

#include <algorithm>
#include <utility>

namespace rv::renderer {

namespace {

constexpr std::uint32_t kAllVisible = 0xFFFFFFFFu;

// The sign test is needed because -1 / 32 truncates to 0 and would pass the size test. Only the
// word is checked, not the entry count, so spare bits in the last word also pass.
bool wordExists(const std::vector<std::uint32_t> &bits, int index)
{
    return index >= 0 && static_cast<std::size_t>(index / 32) < bits.size();
}

// Index 37, for example, lies in word 1 at bit 5, giving the mask 0x20. Callers rule out negative
// indexes first, as a negative shift is undefined.
std::uint32_t bitOf(int index)
{
    return 1u << (index % 32);
}

}  // namespace

BezierGrouping::BezierGrouping(QObject *parent)
    : QObject(parent)
{ }

// Pads to six upper-case hex digits, so 0xFF becomes "0000FF". Six is a minimum width: a value
// above 0xFFFFFF yields a longer text.
QString BezierGrouping::colorKeyText(std::uint32_t color)
{
    return QStringLiteral("%1").arg(color, 6, 16, QLatin1Char('0')).toUpper();
}

// Unreadable text gives 0, the same result as the text "000000".
std::uint32_t BezierGrouping::colorKeyFromText(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

std::int32_t BezierGrouping::idFromText(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString BezierGrouping::overflowKeyText(int hiddenCount)
{
    return QStringLiteral("Other (%1 more)").arg(hiddenCount);
}

// The number between the two parts is not examined, so the match holds for whatever count
// overflowKeyText wrote. Both wordings must change together.
bool BezierGrouping::isOverflowText(const QString &text)
{
    return text.startsWith(QLatin1String("Other (")) && text.endsWith(QLatin1String(" more)"));
}

void BezierGrouping::setRenderGroup(unsigned group)
{
    if (group == m_renderGroup)
        return;
    m_renderGroup = group;
    // Set before the signal so that directly connected slots already see the flag.
    enablementDirty = true;
    emit renderGroupChanged();
}

void BezierGrouping::setRenderStrokeWidth(bool enabled)
{
    if (enabled == m_renderStrokeWidth)
        return;
    m_renderStrokeWidth = enabled;
    enablementDirty = true;
    emit renderStrokeWidthChanged();
}

void BezierGrouping::setUseToolColors(bool enabled)
{
    if (enabled == m_useToolColors)
        return;
    m_useToolColors = enabled;
    // The curves carry the other colour source only after the controller
    // has built them again.
    if (!curves.empty()) {
        // Stays false until markContentChanged or clearContents sets it again.
        geometryCurrent = false;
        enablementDirty = true;
    }
    emit useToolColorsChanged();
}

int BezierGrouping::indexOfKey(int kind, const QString &key) const
{
    switch (kind) {
    case kColors:
        return colorIndexByKey.value(colorKeyFromText(key), -1);
    case kLayers:
        return layerIndexById.value(idFromText(key), -1);
    case kGroups:
        return groupIndexById.value(idFromText(key), -1);
    default:
        return -1;
    }
}

std::vector<std::uint32_t> *BezierGrouping::enabledBits(int kind)
{
    switch (kind) {
    case kColors:
        return &colorEnabled;
    case kLayers:
        return &layerEnabled;
    case kGroups:
        return &groupEnabled;
    default:
        return nullptr;
    }
}

const std::vector<std::uint32_t> *BezierGrouping::enabledBits(int kind) const
{
    // The cast is harmless because the other overload only picks an address and writes nothing.
    return const_cast<BezierGrouping *>(this)->enabledBits(kind);
}

int BezierGrouping::countOf(int kind) const
{
    switch (kind) {
    case kColors:
        return colorCount;
    case kLayers:
        return layerCount;
    case kGroups:
        return groupCount;
    default:
        return 0;
    }
}

bool BezierGrouping::flipBit(int kind, int index)
{
    std::vector<std::uint32_t> *bits = enabledBits(kind);
    if (!bits || !wordExists(*bits, index))
        return false;
    (*bits)[index / 32] ^= bitOf(index);
    enablementDirty = true;
    return true;
}

// A key missing from its table gives -1 and changes nothing.
void BezierGrouping::toggleKey(int kind, const QString &key)
{
    const int index = indexOfKey(kind, key);
    if (index >= 0)
        flipBit(kind, index);
}

void BezierGrouping::updateEnableColor(const QString &color)
{
    toggleKey(kColors, color);
}

void BezierGrouping::updateEnableLayer(const QString &layer)
{
    toggleKey(kLayers, layer);
}

void BezierGrouping::updateEnableGroup(const QString &group)
{
    toggleKey(kGroups, group);
}

void BezierGrouping::setRenderEnablement(const QString &group, int val)
{
    setRenderEnablement(static_cast<int>(m_renderGroup), group, val);
}

void BezierGrouping::setRenderEnablement(int kind, const QString &key, int val)
{
    // The unsigned cast also rejects negatives, since -1 becomes the largest unsigned value.
    if (static_cast<unsigned>(val) > 1u)
        return;
    std::vector<std::uint32_t> *bits = enabledBits(kind);
    if (!bits)
        return;
    // The overflow entry has no key in the tables; it is taken to be the last index of its kind.
    // With a count of 0 this gives -1, which is refused below.
    const int index = isOverflowText(key) ? countOf(kind) - 1 : indexOfKey(kind, key);
    if (index < 0 || !wordExists(*bits, index))
        return;
    std::uint32_t &word = (*bits)[index / 32];
    word = val == 1 ? (word | bitOf(index)) : (word & ~bitOf(index));
    enablementDirty = true;
}

void BezierGrouping::setAllEnable(int val)
{
    if (val != 0 && val != 1)
        return;
    // Whole words are filled, spare bits included, and for all three kinds rather than just the
    // current one.
    const std::uint32_t fill = val == 1 ? kAllVisible : 0u;
    for (std::vector<std::uint32_t> *bits : {&colorEnabled, &layerEnabled, &groupEnabled})
        std::fill(bits->begin(), bits->end(), fill);
    enablementDirty = true;
}

void BezierGrouping::toggleGroupingVisibility(const QString &groupingName)
{
    const int kind = static_cast<int>(m_renderGroup);
    if (kind > kGroups)
        return;
    if (isOverflowText(groupingName)) {
        flipBit(kind, countOf(kind) - 1);
        return;
    }
    toggleKey(kind, groupingName);
}

// Anything that cannot be resolved, such as an unknown key or a kind without bits, counts as
// visible.
bool BezierGrouping::getGroupingVisibility(const QString &groupingName) const
{
    const int kind = static_cast<int>(m_renderGroup);
    const std::vector<std::uint32_t> *bits = enabledBits(kind);
    if (!bits)
        return true;
    const int index = isOverflowText(groupingName) ? countOf(kind) - 1 : indexOfKey(kind, groupingName);
    if (!wordExists(*bits, index))
        return true;
    return ((*bits)[index / 32] & bitOf(index)) != 0;
}

// Tables, counts and bits must move together, because the indexes address the bits and the
// overflow slot derives from the count. The render group, stroke width and tool colour choices
// stay with each object, and no signal is emitted.
void BezierGrouping::swapContents(BezierGrouping &other)
{
    if (&other == this) {
        markContentChanged();
        return;
    }
    colorIndexByKey.swap(other.colorIndexByKey);
    layerIndexById.swap(other.layerIndexById);
    layerNameById.swap(other.layerNameById);
    layerIdByName.swap(other.layerIdByName);
    layerIdByText.swap(other.layerIdByText);
    groupIndexById.swap(other.groupIndexById);
    colorEnabled.swap(other.colorEnabled);
    layerEnabled.swap(other.layerEnabled);
    groupEnabled.swap(other.groupEnabled);
    curves.swap(other.curves);
    std::swap(layerCount, other.layerCount);
    std::swap(colorCount, other.colorCount);
    std::swap(groupCount, other.groupCount);
    std::swap(documentWidth, other.documentWidth);
    std::swap(documentHeight, other.documentHeight);
    std::swap(textOverflowScale, other.textOverflowScale);
    markContentChanged();
    other.markContentChanged();
}

void BezierGrouping::markContentChanged()
{
    geometryCurrent = true;
    enablementDirty = true;
    curvesDirty = true;
}

void BezierGrouping::resetEnabledBits()
{
    for (const int kind : {kColors, kLayers, kGroups}) {
        // Adding one after the division leaves at least one word even for a count of 0; 32 entries
        // get two words, 31 get one.
        const auto words = static_cast<std::size_t>(std::max(countOf(kind), 0) / 32 + 1);
        enabledBits(kind)->assign(words, kAllVisible);
    }
}

void BezierGrouping::clearContents()
{
    curves.clear();
    colorIndexByKey.clear();
    layerIndexById.clear();
    layerNameById.clear();
    layerIdByName.clear();
    layerIdByText.clear();
    groupIndexById.clear();
    // With no words left, later toggles do nothing and visibility queries answer true until the
    // bits are sized again.
    colorEnabled.clear();
    layerEnabled.clear();
    groupEnabled.clear();
    documentWidth = 0.0f;
    documentHeight = 0.0f;
    layerCount = 0;
    colorCount = 0;
    groupCount = 0;
    textOverflowScale = 1.0;
    curvesDirty = true;
    geometryCurrent = true;
}

}  // namespace rv::renderer
