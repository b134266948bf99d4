#include "app/WindowFit.h"

#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace rv::app {

WindowFit::WindowFit(QObject *parent)
    : QObject(parent)
{ }

void WindowFit::fitOnScreen(QWindow *window) const
{
    if (!window)
        return;
    const QWindow *parent = window->transientParent();
    QScreen *screen = parent && parent->screen() ? parent->screen() : window->screen();
    if (!screen)
        return;
    // Before its first show a window has no frame yet; its parent's is the
    // one the window manager will give it.
    QMargins frame = window->frameMargins();
    if (frame.isNull() && parent)
        frame = parent->frameMargins();
    const QRect area = screen->availableGeometry().marginsRemoved(frame);
    if (area.isEmpty())
        return;
    window->setMinimumSize(window->minimumSize().boundedTo(area.size()));
    QRect placed(window->position(), window->size().boundedTo(area.size()));
    // A window never placed opens over its parent, as it would unfitted.
    if (placed.topLeft().isNull())
        placed.moveCenter(parent ? parent->geometry().center() : area.center());
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
    window->setGeometry(placed);
}

}  // namespace rv::app
