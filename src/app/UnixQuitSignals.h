#pragma once

#include <QObject>

class QSocketNotifier;

namespace rv::app {

// Turns SIGTERM, SIGINT and SIGHUP into a quit request on the GUI thread, so
// a logout or a terminal's Ctrl+C still runs the orderly shutdown that saves
// the user's tools. Signal handlers may only write to a pipe; the notifier
// picks the byte up on the GUI thread.
class UnixQuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit UnixQuitSignals(QObject *parent = nullptr);
    ~UnixQuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void onSignalByte();

    QSocketNotifier *m_notifier = nullptr;
};

}  // namespace rv::app
