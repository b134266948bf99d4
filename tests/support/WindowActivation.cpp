#include "rvtest/WindowActivation.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <cstdlib>

#include <xcb/xcb.h>

namespace rv::test {

namespace {

// The X server takes a focus request only with a time later than the last
// focus change, and Qt asks with the time of the last X event it heard. A
// test that drives its window with synthetic events hears none, so once a
// window of another process took the focus, every request would be older
// and ignored: a property change on the window makes the server send one.
void hearTheServersTime(QWindow *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->handle())
        return;
    xcb_connection_t *connection = x11->connection();
    static const char kName[] = "_RV_TEST_SERVER_TIME";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), atom->atom,
        XCB_ATOM_INTEGER, 32, 0, nullptr);
    std::free(atom);
    xcb_flush(connection);
}

}  // namespace

bool activateWindow(QWindow *window, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        hearTheServersTime(window);
        // The property notice comes back through Qt's event reader.
        QTest::qWait(50);
        window->requestActivate();
        if (QTest::qWaitForWindowActive(window, 1000))
            return true;
    }
    return window->isActive();
}

}  // namespace rv::test
