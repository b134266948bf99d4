#pragma once

#include <QByteArray>

// The small drawing the window and program tests open: one line across a
// 100 × 50 mm page, in the stroke colour given ("#ff0000", "blue", …).
inline QByteArray lineDrawing(const QByteArray &stroke = "#ff0000")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
           "viewBox=\"0 0 100 50\"><path d=\"M10 10 L90 40\" stroke=\""
        + stroke + "\" fill=\"none\"/></svg>";
}
