/*
 * Builds the plain-text account of what a tool does at tool changes and around refills. The
 * sentences are gathered in a fixed order (hold, prime/wash, pre-refill, refill, post-refill), and
 * early returns shorten the list when palettes are off, none is selected or refills are disabled.
 * Each path ends in layOut, which puts blank lines between the sentences and breaks long lines.
 */
#include <QStringList>

#include "settings/UnitFormatter.h"
#include "tools/RvTool.h"
#include "tools/ToolSettingTexts.h"

namespace rv::tools {

namespace {

constexpr qsizetype kLineWidth = 65;
constexpr qsizetype kCommaReach = 80;
const QString kContinuationIndent(6, QLatin1Char(' '));

// Where a long line is broken, and whether the head keeps that character;
// -1 when the line stays whole.
struct BreakPoint
{
    qsizetype position = -1;
    bool keepCharacter = false;
};

// Expects a line longer than kLineWidth that holds a comma, as breakLongLine ensures. A comma at
// positions 65 to 79 wins over an earlier one, so the head may run a little past the limit.
BreakPoint commaBreak(const QString &line)
{
    const qsizetype firstLate = line.indexOf(QLatin1Char(','), kLineWidth);
    if (firstLate >= 0 && firstLate < kCommaReach)
        return {firstLate, true};
    const qsizetype lastEarly = line.lastIndexOf(QLatin1Char(','), kLineWidth - 1);
    if (lastEarly >= 0)
        return {lastEarly, true};
    // Reached only when no comma stands before position 80, so the head stays overlong.
    return {firstLate, true};
}

BreakPoint blankBreak(const QString &line)
{
    const qsizetype firstLate = line.indexOf(QLatin1Char(' '), kLineWidth);
    if (firstLate >= 0 && firstLate < kCommaReach)
        return {firstLate, false};
    const qsizetype lastEarly = line.lastIndexOf(QLatin1Char(' '), kLineWidth - 1);
    // A blank at position 0 is refused because breaking there would leave an empty head.
    if (lastEarly >= 1)
        return {lastEarly, false};
    return {};
}

// Breaks the line once; the tail is never broken again.
QString breakLongLine(const QString &line)
{
    if (line.size() <= kLineWidth)
        return line;
    // A comma anywhere rules out breaking at a blank. The 80-character "Refill action: Every 5
    // strokes, return to loading position and pause for refill." has its only comma at position
    // 30, so the head ends there and the rest becomes the indented second line.
    const BreakPoint point = line.contains(QLatin1Char(',')) ? commaBreak(line) : blankBreak(line);
    if (point.position < 0)
        return line;
    const qsizetype headLength = point.position + (point.keepCharacter ? 1 : 0);
    const QString tail = line.mid(point.position + 1).trimmed();
    // With the break on the last character, a second line would hold nothing but the indent.
    if (tail.isEmpty())
        return line;
    return line.left(headLength) + QLatin1Char('\n') + kContinuationIndent + tail;
}

QString layOut(const QStringList &sentences)
{
    // Splitting after the join also yields the empty separator lines, which are under the limit
    // and pass unchanged.
    QStringList lines = sentences.join(QStringLiteral("\n\n")).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = breakLongLine(line);
    return lines.join(QLatin1Char('\n'));
}

QString refillCyclePhrase(int interval)
{
    // 0 and negative intervals read like 1, while 3 gives "every 3 refill cycles".
    if (interval <= 1)
        return QStringLiteral("each refill cycle");
    return QStringLiteral("every %1 refill cycles").arg(interval);
}

}  // namespace

QString RvTool::narrativeRefillTrigger(bool unitsInMM) const
{
    // Mode 1 measures travel; the other modes are worded as strokes, including 0, for which
    // generateBehaviorNarrative leaves the text unused. The formatter takes the unit flag in the
    // opposite sense, hence the negation.
    if (m_fields.refillMode == 1)
        return QStringLiteral("Every %1 of travel")
            .arg(settings::UnitFormatter::formatRefillDistance(m_fields.refillDist, !unitsInMM));
    const int interval = m_fields.refillInterval;
    return QStringLiteral("Every %1 %2")
        .arg(interval)
        .arg(interval == 1 ? QStringLiteral("stroke") : QStringLiteral("strokes"));
}

QString RvTool::generateBehaviorNarrative(
    const QUuid &paletteUuid, bool unitsInMM, bool palettesEnabled) const
{
    QStringList sentences;
    sentences.append(m_fields.holdOnToolchange ? QStringLiteral("Hold position during all tool changes.")
                                               : QStringLiteral("Do not hold position during tool changes."));
    const bool refills = m_fields.refillMode != 0;
    const QString refillsDisabled = QStringLiteral("Refill actions disabled.");
    const QString pauseForRefill
        = QStringLiteral("Refill action: %1, return to loading position and pause for refill.")
              .arg(narrativeRefillTrigger(unitsInMM));
    if (!palettesEnabled) {
        sentences.append(refills ? pauseForRefill : refillsDisabled);
        return layOut(sentences);
    }
    if (paletteUuid.isNull()) {
        sentences.append(QStringLiteral("Prime/Wash action: Disabled (no palette selected)."));
        if (!refills) {
            sentences.append(refillsDisabled);
            return layOut(sentences);
        }
        sentences << QStringLiteral("Pre-Refill action: Disabled (no palette selected).") << pauseForRefill
                  << QStringLiteral("Post-Refill action: Disabled (no palette selected).");
        return layOut(sentences);
    }

    // Words one palette action through its kMacroActions entry, whose member pointers select the
    // count and the height source in m_fields. The prefix and tail appear only when the action has
    // both a count and locations.
    const auto actionSentence = [&](ActionKind kind, const QString &name, const QList<size_t> &locations,
                                    const QString &dipPrefix, const QString &tail) {
        const MacroAction &action = kMacroActions[kind];
        // Tested before the locations, so an action that is switched off reads as disabled even
        // when it has no locations either.
        if (m_fields.*action.count < 1)
            return name + QStringLiteral(" action: Disabled.");
        if (locations.isEmpty())
            return name + QStringLiteral(" action: Disabled (no locations defined).");
        const int count = m_fields.*action.count;
        return dipPrefix
            + QStringLiteral("%1 %2 in %3 %4, at %5")
                  .arg(QString::number(count), count == 1 ? QStringLiteral("time") : QStringLiteral("times"),
                      locations.size() == 1 ? QStringLiteral("location") : QStringLiteral("locations"),
                      ToolSettingTexts::joinedNumbers(locations),
                      ToolSettingTexts::dipHeightText(m_fields.*action.source, unitsInMM,
                          effectiveAbsoluteZ(), sourceOffset(action), userCanvasZ(),
                          ToolSettingTexts::DipWording::Narrative))
            + tail;
    };
    sentences.append(actionSentence(PrimeKind, QStringLiteral("Prime/Wash"),
        getPalettePrimeLocations(paletteUuid), QStringLiteral("Prime/Wash action: Dip "),
        QStringLiteral(", after tool change, and before other actions.")));
    // Prime/wash does not depend on refills, so its sentence is already in the list when this path
    // ends the text.
    if (!refills) {
        sentences.append(refillsDisabled);
        return layOut(sentences);
    }
    sentences.append(actionSentence(PreRefillKind, QStringLiteral("Pre-Refill"),
        getPalettePreRefillLocations(paletteUuid), QStringLiteral("Pre-Refill action: Dip "),
        QStringLiteral(", %1, before main refill action.")
            .arg(refillCyclePhrase(m_fields.preRefillInterval))));
    // The trigger sits in the prefix, so this sentence goes on in lower case: "Refill action:
    // Every 5 strokes, dip 2 times in locations".
    sentences.append(
        actionSentence(RefillKind, QStringLiteral("Refill"), getPaletteRefillLocations(paletteUuid),
            QStringLiteral("Refill action: %1, dip ").arg(narrativeRefillTrigger(unitsInMM)),
            QStringLiteral(".")));
    sentences.append(actionSentence(PostRefillKind, QStringLiteral("Post-Refill"),
        getPalettePostRefillLocations(paletteUuid), QStringLiteral("Post-Refill action: Dip "),
        QStringLiteral(", %1, after main refill action.")
            .arg(refillCyclePhrase(m_fields.postRefillInterval))));
    return layOut(sentences);
}

}  // namespace rv::tools
