#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

namespace rv::app {

// Keeps a window that is about to show inside the screen it opens on: a
// window taller or wider than that screen's free area would open with its
// buttons out of reach.
class WindowFit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit WindowFit(QObject *parent = nullptr);

    // Shrinks the window to the free area of its screen (its parent's, for
    // a window that belongs to another) and centres it there when it would
    // stick out; a window already inside stays where it is.
    Q_INVOKABLE void fitOnScreen(QWindow *window) const;
};

}  // namespace rv::app
