#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

// The notifications that a tool's warning wiring re-emits after each of its
// inputs; tests of other behaviour leave them out of their lists.
inline const QStringList kToolWarningSignals {
    "longZMoveWarningChanged", "softTouchdownStateChanged", "zCeilingWarningChanged"};

// Records, in emission order, the argument-less signals that the watched
// objects declare themselves (not those of QObject), as "prefix" + name.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    void watch(QObject *source, const QString &prefix = {});
    // Signals of these names (without prefix) are not recorded.
    void ignore(const QStringList &signalNames);

    QStringList names;

private slots:
    void record();

private:
    QHash<const QObject *, QString> m_prefixes;
    QSet<QString> m_ignored;
};
