#pragma once

// What a saved program and a picture of the window show of a drawing, for
// the tests that run the main window or the real program.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

// Calls `move` with each line that moves in X or Y while the pen is below
// the highest Z seen so far: travel and the parking footer happen at the
// top, drawing below it.
inline void forEachPenDownMove(const QByteArray &program, const std::function<void(const QString &)> &move)
{
    static const QRegularExpression zWord(QStringLiteral("\\bZ(-?[0-9.]+)"));
    static const QRegularExpression xyMove(QStringLiteral("^G[0-3]\\b.*\\b[XY]-?[0-9.]"));
    double highest = -1e9;
    double current = -1e9;
    for (const QByteArray &raw : program.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QRegularExpressionMatch z = zWord.match(line);
        if (line.startsWith(QLatin1Char('G')) && z.hasMatch()) {
            current = z.captured(1).toDouble();
            highest = std::max(highest, current);
        }
        if (xyMove.match(line).hasMatch() && current < highest)
            move(line);
    }
}

inline int penDownMoveCount(const QByteArray &program)
{
    int moves = 0;
    forEachPenDownMove(program, [&](const QString &) { ++moves; });
    return moves;
}

// The lowest and highest X the pen draws at.
inline std::pair<double, double> penDownXRange(const QByteArray &program)
{
    static const QRegularExpression xWord(QStringLiteral("\\bX(-?[0-9.]+)"));
    double low = 1e9;
    double high = -1e9;
    forEachPenDownMove(program, [&](const QString &line) {
        const QRegularExpressionMatch x = xWord.match(line);
        if (!x.hasMatch())
            return;
        low = std::min(low, x.captured(1).toDouble());
        high = std::max(high, x.captured(1).toDouble());
    });
    return {low, high};
}

// The bounding box of the strongly red pixels of a part of a picture.
inline QRect redBounds(const QImage &image, const QRect &within)
{
    QRect bounds;
    const QRect area = within & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}
