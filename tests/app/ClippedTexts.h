#pragma once

// Finds the texts on screen that a user can't read whole: a line wider than
// its box (it runs under its neighbour or is cut), a wrapped line with a word
// longer than the box, a box that reaches past the side of the subtree (the
// dialog or menu) it is shown in, or two texts drawn over each other.
// Elided texts are shortened on purpose and pass the width test.
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

struct ShownText
{
    QString text;
    QRectF painted;  // in the subtree's coordinates
};

// `shownArea`: the part of the subtree that clipping ancestors leave on screen.
inline void collectClippedTexts(
    QQuickItem *item, QQuickItem *within, QRectF shownArea, QStringList &found, QList<ShownText> &shown)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (item->clip())
        shownArea &= item->mapRectToItem(within, QRectF(0, 0, item->width(), item->height()));
    const QString text = item->property("text").toString();
    if (item->inherits("QQuickText") && !text.isEmpty()) {
        const double width = item->width();
        const bool wraps = item->property("wrapMode").toInt() != 0;
        const bool elides = item->property("elide").toInt() != 0;
        const double needed = wraps ? item->property("contentWidth").toDouble() : item->implicitWidth();
        const QRectF box = item->mapRectToItem(within, QRectF(0, 0, width, item->height()));
        const QString where = QStringLiteral("\"%1\" (needs %2, has %3)").arg(text).arg(needed).arg(width);
        if (!elides && needed > width + 1)
            found << where;
        else if (box.left() < -1 || box.right() > within->width() + 1)
            found << where + QStringLiteral(" past the side");
        // What is drawn: the text's own width, placed by its alignment.
        const double drawn = std::min(width, item->property("contentWidth").toDouble());
        const int align = item->property("horizontalAlignment").toInt();
        const double left = align == Qt::AlignRight ? width - drawn
            : align == Qt::AlignHCenter             ? (width - drawn) / 2
                                                    : 0;
        const double drawnHeight = std::min(item->height(), item->property("contentHeight").toDouble());
        const QRectF painted = item->mapRectToItem(within, QRectF(left, 0, drawn, drawnHeight)) & shownArea;
        if (!painted.isEmpty())
            shown.append({text, painted});
    }
    for (QQuickItem *child : item->childItems())
        collectClippedTexts(child, within, shownArea, found, shown);
}

inline QStringList clippedTexts(QQuickItem *within)
{
    QStringList found;
    QList<ShownText> shown;
    if (!within)
        return found;
    collectClippedTexts(within, within, QRectF(-1e6, -1e6, 2e6, 2e6), found, shown);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QRectF both = shown[i].painted.intersected(shown[j].painted);
            if (both.width() > 1 && both.height() > 1)
                found << QStringLiteral("\"%1\" over \"%2\"").arg(shown[i].text, shown[j].text);
        }
    }
    return found;
}

// The elided texts within the subtree that are shortened now.
inline void collectShortenedTexts(QQuickItem *item, QStringList &found)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (item->inherits("QQuickText") && item->property("elide").toInt() != 0
        && item->property("truncated").toBool())
        found << QStringLiteral("\"%1\" (needs %2, has %3)")
                     .arg(item->property("text").toString())
                     .arg(item->implicitWidth())
                     .arg(item->width());
    for (QQuickItem *child : item->childItems())
        collectShortenedTexts(child, found);
}

inline QStringList shortenedTexts(QQuickItem *within)
{
    QStringList found;
    if (within)
        collectShortenedTexts(within, found);
    return found;
}

// The texts drawn on screen within the subtree, whole or not.
inline QStringList shownTexts(QQuickItem *within)
{
    QStringList found;
    QList<ShownText> shown;
    QStringList texts;
    if (!within)
        return texts;
    collectClippedTexts(within, within, QRectF(-1e6, -1e6, 2e6, 2e6), found, shown);
    for (const ShownText &text : shown)
        texts << text.text;
    return texts;
}

// For EXPECT_TRUE: lists what is not whole.
inline testing::AssertionResult allTextsWhole(QQuickItem *within)
{
    if (!within)
        return testing::AssertionFailure() << "nothing to look at";
    const QStringList clipped = clippedTexts(within);
    if (clipped.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << clipped.join(QLatin1Char('\n')).toStdString();
}
