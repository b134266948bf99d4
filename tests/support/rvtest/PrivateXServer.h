#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What the tests that run the real program share: a private X server, the
// program started on it, and waiting for what it leaves behind.
namespace rv::test {

// Generous: on a loaded machine a debug build of the whole program takes a
// while to start and to save on the way out; a healthy run never waits this long.
inline constexpr int kProcessDeadlineMs = 90000;

// Its own screen size, whatever the test command's display has.
class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // Empty when the server could not be started.
    QString display() const { return m_display; }
    // The system environment on this display, without a platform override.
    QProcessEnvironment environment() const;

    // Output of one xdotool command on this display.
    QString xdotool(const QStringList &arguments) const;
    // The visible windows whose title matches the pattern.
    QStringList windowsNamed(const QString &titlePattern) const;
    // That process's first-made window of a matching title (its
    // _NET_WM_PID), or empty.
    QString windowOf(qint64 pid, const QString &titlePattern) const;
    // Looks that window up again and gives it the keyboard; returns it, or
    // empty when it can't be found. A lookup on a loaded machine can come
    // back empty once, and keys sent to no window are lost.
    QString focusWindowOf(qint64 pid, const QString &titlePattern) const;
    // What the window shows, as xwd dumps it; null when it can't be read.
    QImage grabWindow(const QString &window) const;
    // What the screen shows where the window lies, windows over it included.
    // A whole-screen xwd dump is no witness here: it composes windows of a
    // visual other than the screen's own (Qt's GL windows) by itself and
    // shows a window lying inside another of that visual as black, though
    // the screen holds its pixels.
    QImage grabScreenAt(const QString &window) const;

private:
    // Starts the server and returns its display, or empty.
    QString start();
    // Ends the server, waiting until it has removed its files.
    void stop();

    QProcess m_server;
    QString m_display;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs = kProcessDeadlineMs);

// A top-level window of that exact title exists on the display.
bool windowIsMapped(const QString &display, const QString &title);

// Ends the program the way a session does (SIGTERM) and expects a clean exit.
void terminate(QProcess &process);

// The program's support folder and its current session log.
QString supportFolder();
QString sessionLog();

}  // namespace rv::test
