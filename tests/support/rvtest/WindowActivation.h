#pragma once

class QWindow;

namespace rv::test {

// Gives a window the keyboard, asking again until it has it or the time is
// up. The tests share one X server, and another test's window can take the
// focus at any time, also right after this window got it.
[[nodiscard]] bool activateWindow(QWindow *window, int timeoutMs);

}  // namespace rv::test
