#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace rv::app {

// Tells QML, for the rest of the current event-loop turn, that the application
// was asked to quit, so window-close handlers can tell a quit from a close.
// Installed as an event filter on the application object.
class RvQuitIntent : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool quitRequested READ quitRequested NOTIFY quitRequestedChanged)

public:
    explicit RvQuitIntent(QObject *parent = nullptr);

    bool quitRequested() const { return m_quitRequested; }
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void quitRequestedChanged();

private:
    void setQuitRequested(bool requested);

    bool m_quitRequested = false;
};

}  // namespace rv::app
