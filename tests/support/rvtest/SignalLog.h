#pragma once

#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <vector>

namespace rv::test {

// Records every signal of an object in emission order as "name(arg, arg)".
class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(QObject *source);

    const QStringList &entries() const { return m_entries; }
    // The signals' names alone, in emission order.
    QStringList names() const;
    void clear() { m_entries.clear(); }

private Q_SLOTS:
    void record();

private:
    // The spy of each signal is connected before the log, so it already holds
    // the arguments when record() runs.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_entries;
};

}  // namespace rv::test
