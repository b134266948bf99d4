#pragma once

#include <QProcess>
#include <QString>

namespace rv::test {

// An Xvfb of its own for a test that starts the real program, with its own
// screen size whatever the test command's display has. display() is empty
// when the server could not be started.
class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

}  // namespace rv::test
