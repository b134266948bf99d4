#pragma once

#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <ostream>
#include <vector>

// Readable Qt strings in GoogleTest failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace rv::test {

// Records every signal of an object in emission order as "name(arg, arg)".
class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(QObject *source);

    const QStringList &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private Q_SLOTS:
    void record();

private:
    // The spy of each signal is connected before the log, so it already holds
    // the arguments when record() runs.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_entries;
};

// Collects the messages logged while it lives.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    const QStringList &messages() const;
    bool contains(const QString &text) const;

private:
    QtMessageHandler m_previous;
};

// Removes every settings store of the test process (native and INI) and
// clears RV_SETTINGS_INIFORMAT, so each test starts from an empty store.
void resetSettingsStores();

// Empties the stores when made and again when gone; a first member gives a
// fixture's settings objects an empty store.
struct ScopedEmptySettingsStores
{
    ScopedEmptySettingsStores() { resetSettingsStores(); }
    ~ScopedEmptySettingsStores() { resetSettingsStores(); }
};

// Path of the store file of the given format for the test application's names.
QString settingsFilePath(bool iniFormat);

}  // namespace rv::test
