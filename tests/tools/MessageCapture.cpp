/*
 * Sends Qt's process-wide log messages to the current capture's line list, and puts the previous
 * handler back when that capture ends.
 */
#include "MessageCapture.h"

namespace {
MessageCapture *g_active = nullptr;
}

MessageCapture::MessageCapture()
    : m_previous(qInstallMessageHandler(&MessageCapture::handler))
{
    g_active = this;
}

MessageCapture::~MessageCapture()
{
    g_active = nullptr;
    qInstallMessageHandler(m_previous);
}

bool MessageCapture::contains(const QString &fragment) const
{
    for (const QString &line : m_lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The handler is live shortly before the pointer is set; such messages are dropped.
    if (g_active)
        g_active->m_lines.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
}
