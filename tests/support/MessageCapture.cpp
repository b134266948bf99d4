#include "rvtest/MessageCapture.h"

namespace rv::test {

namespace {

QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

}  // namespace

MessageCapture::MessageCapture()
{
    g_messages.clear();
    m_previous = qInstallMessageHandler(collect);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

const QStringList &MessageCapture::messages() const
{
    return g_messages;
}

bool MessageCapture::contains(const QString &text) const
{
    return g_messages.contains(text);
}

}  // namespace rv::test
