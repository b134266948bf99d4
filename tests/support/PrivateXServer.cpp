#include "rvtest/PrivateXServer.h"

#include <QDeadlineTimer>

namespace rv::test {

PrivateXServer::PrivateXServer()
{
    m_server.start(
        QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!m_server.waitForStarted(10000))
        return;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && !m_server.canReadLine())
        m_server.waitForReadyRead(200);
    const QByteArray number = m_server.readLine().trimmed();
    if (!number.isEmpty())
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

PrivateXServer::~PrivateXServer()
{
    m_server.terminate();
    m_server.waitForFinished(5000);
}

}  // namespace rv::test
