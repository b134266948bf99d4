#pragma once

// What a G-code program draws, read back from its text: the moves made with
// the pen down, their count, reach and length.
#include <QByteArray>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

// Calls `move` with each line that moves in X or Y, and whether the pen is
// below the highest Z seen so far then: travel and the parking footer happen
// at the top, drawing below it.
inline void forEachMove(const QByteArray &program, const std::function<void(const QString &, bool)> &move)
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
        if (xyMove.match(line).hasMatch())
            move(line, current < highest);
    }
}

inline void forEachPenDownMove(const QByteArray &program, const std::function<void(const QString &)> &move)
{
    forEachMove(program, [&](const QString &line, bool penDown) {
        if (penDown)
            move(line);
    });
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

// The length of the straight pen-down moves and the box of their ends
// (empty when nothing is drawn).
struct PenDownTrace
{
    double length = 0.0;
    QRectF box;
};

inline PenDownTrace penDownTrace(const QByteArray &program)
{
    static const QRegularExpression xWord(QStringLiteral("\\bX(-?[0-9.]+)"));
    static const QRegularExpression yWord(QStringLiteral("\\bY(-?[0-9.]+)"));
    PenDownTrace trace;
    QPointF at;
    bool drawn = false;
    forEachMove(program, [&](const QString &line, bool penDown) {
        const QPointF from = at;
        const QRegularExpressionMatch x = xWord.match(line);
        const QRegularExpressionMatch y = yWord.match(line);
        if (x.hasMatch())
            at.setX(x.captured(1).toDouble());
        if (y.hasMatch())
            at.setY(y.captured(1).toDouble());
        if (!penDown)
            return;
        trace.length += std::hypot(at.x() - from.x(), at.y() - from.y());
        const QRectF segment = QRectF(from, at).normalized();
        trace.box = drawn ? trace.box.united(segment) : segment;
        drawn = true;
    });
    return trace;
}
