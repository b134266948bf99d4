#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

// Records, in emission order, the argument-less signals that the watched
// objects declare themselves (not those of QObject), as "prefix" + name.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    void watch(QObject *source, const QString &prefix = {});

    QStringList names;

private slots:
    void record();

private:
    QHash<const QObject *, QString> m_prefixes;
};
