#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace rv::test {

// Collects the Qt messages logged while it lives (one capture at a time;
// messages from other threads are collected too).
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    // The message texts, in order.
    QStringList messages() const;
    // "category: text" for every message, in order.
    QStringList lines() const;
    // True when some "category: text" line contains the fragment.
    bool contains(const QString &fragment) const;
    // True when a message of that type has exactly that text.
    bool contains(QtMsgType type, const QString &message) const;

private:
    struct Entry
    {
        QtMsgType type;
        QString category;
        QString message;
    };
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

}  // namespace rv::test
