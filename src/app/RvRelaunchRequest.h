#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace rv::app {

// Records that the user asked the application to restart itself; the process
// entry reads `armed` after the event loop has returned.
class RvRelaunchRequest : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)

public:
    // An empty program means the application's own file, looked up at each arm().
    explicit RvRelaunchRequest(const QString &program = QString(), QObject *parent = nullptr);

    Q_INVOKABLE bool arm();
    Q_INVOKABLE void disarm();
    // An abandoned quit (neither quitting nor a quit prompt open) drops the relaunch.
    Q_INVOKABLE void settleQuitFlow(bool appIsQuitting, bool quitPromptOpen);

    bool armed() const { return m_armed; }

signals:
    void armedChanged();

private:
    void setArmed(bool armed);

    QString m_program;
    bool m_armed = false;
};

}  // namespace rv::app
