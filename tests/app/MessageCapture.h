/*
 * Takes over Qt's process-wide message handler for the life of an object and records each
 * message's text and type, without passing it on to the previous handler.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace rv::test {

// Collects the Qt messages logged while it lives (one capture at a time).
class MessageCapture
{
public:
    // s_active is set before the handler goes in, and the destructor clears it only after the old
    // handler is back, because handle() uses the pointer without a null check.
    MessageCapture() { s_active = this, m_previous = qInstallMessageHandler(&MessageCapture::handle); }
    ~MessageCapture() { qInstallMessageHandler(m_previous), s_active = nullptr; }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    const QStringList &messages() const { return m_messages; }
    bool contains(QtMsgType type, const QString &message) const
    {
        return m_entries.contains(qMakePair(int(type), message));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        s_active->m_messages.append(message);
        s_active->m_entries.append(qMakePair(int(type), message));
    }

    inline static MessageCapture *s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
    QList<QPair<int, QString>> m_entries;
};

}  // namespace rv::test
