#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace rv::test {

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

}  // namespace rv::test
