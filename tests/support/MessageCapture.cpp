/*
 * Collects Qt's log messages while an object of this class lives, in place of the handler that was
 * installed before. Qt calls a plain function, so the static handler finds its object through
 * g_active, and a mutex guards the entries because messages may come from several threads.
 */
#include "rvtest/MessageCapture.h"

#include <QMutexLocker>

#include <atomic>

namespace rv::test {

namespace {

std::atomic<MessageCapture *> g_active {nullptr};

}  // namespace

MessageCapture::MessageCapture()
{
    // Set before the handler goes in, so that the first message already finds its capture.
    g_active = this;
    m_previous = qInstallMessageHandler(&MessageCapture::handle);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    g_active = nullptr;
}

void MessageCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    MessageCapture *capture = g_active;
    if (!capture)
        return;
    QMutexLocker lock(&capture->m_mutex);
    capture->m_entries.append(
        {type, QString::fromUtf8(context.category ? context.category : "default"), message});
}

QStringList MessageCapture::messages() const
{
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.message;
    return result;
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.category + QStringLiteral(": ") + entry.message;
    return result;
}

// Searches category and text together, so "default: " can match too. lines() takes the mutex
// itself; locking here as well would deadlock.
bool MessageCapture::contains(const QString &fragment) const
{
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

bool MessageCapture::contains(QtMsgType type, const QString &message) const
{
    QMutexLocker lock(&m_mutex);
    for (const Entry &entry : m_entries) {
        if (entry.type == type && entry.message == message)
            return true;
    }
    return false;
}

}  // namespace rv::test
