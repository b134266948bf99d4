#pragma once

// What a saved program and a picture of the window show of a drawing, for
// the tests that run the main window or the real program.
#include "rvtest/PenDownMoves.h"

#include <QColor>
#include <QImage>
#include <QRect>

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
