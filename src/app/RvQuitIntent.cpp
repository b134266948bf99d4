/*
 * Watches for QEvent::Quit, raises the flag and lets the event travel on.
 */
#include "app/RvQuitIntent.h"

#include <QEvent>
#include <QTimer>

namespace rv::app {

RvQuitIntent::RvQuitIntent(QObject *parent)
    : QObject(parent)
{ }

bool RvQuitIntent::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    if (!event || event->type() != QEvent::Quit)
        return false;
    setQuitRequested(true);
    // A zero timer fires only back in the event loop, so code run synchronously by the quit still
    // sees true.
    QTimer::singleShot(0, this, [this] { setQuitRequested(false); });
    return false;
}

void RvQuitIntent::setQuitRequested(bool requested)
{
    if (m_quitRequested == requested)
        return;
    m_quitRequested = requested;
    emit quitRequestedChanged();
}

}  // namespace rv::app
