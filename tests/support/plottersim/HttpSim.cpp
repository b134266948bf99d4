/*
 * Runs a small HTTP/1.1 server for tests on the Qt event loop. Bytes collect in a buffer for each
 * connection until a request is complete; then a reply is chosen, the request is logged, and the
 * reply is sent at once, later or not at all. The connection table and the count of open exchanges
 * are shared by all these steps, and the disconnect handler tidies both however a connection ends.
 */
#include "plottersim/HttpSim.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace rv::plottersim {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

}  // namespace

HttpSim::HttpSim(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpSim::onNewConnection);
    m_clock.start();
}

HttpSim::~HttpSim()
{
    // The sockets belong to m_server, which is destroyed after m_connections. Closing them here
    // lets their disconnect handlers run while the table still exists.
    closeConnections();
}

bool HttpSim::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

QUrl HttpSim::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2").arg(m_server.serverAddress().toString()).arg(port()));
}

void HttpSim::closeConnections()
{
    // abort() emits disconnected at once and the handler removes the entry, so the loop runs over
    // a copy of the keys.
    const QList<QTcpSocket *> sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

void HttpSim::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // This looks the socket up in the table, so it must come before the removal.
            finishExchange(socket);
            m_connections.remove(socket);
            // The socket is still emitting its signal here, so it can't be deleted directly.
            socket->deleteLater();
        });
    }
}

void HttpSim::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    // One read may bring part of a request or several requests; the loop takes out each complete
    // one and leaves the rest for the next read.
    for (;;) {
        const qsizetype headEnd = it->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> headLines = it->buffer.left(headEnd).split('\n');
        // Splitting at "\n" leaves a "\r" on each line, which trimmed() takes off.
        const QList<QByteArray> requestLine = headLines.value(0).trimmed().split(' ');
        HttpRequest request;
        // An incomplete request is parsed anew at each read, so the logged time is that of its
        // completion, not of its first byte.
        request.atMs = m_clock.elapsed();
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < headLines.size(); ++i) {
            const qsizetype colon = headLines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(
                    headLines[i].left(colon).trimmed().toLower(), headLines[i].mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0, a request without a body.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        const qsizetype bodySoFar = it->buffer.size() - headEnd - 4;
        // With a limit of 1000 and a length of 5000, reads that bring the body to 600 and then
        // 1400 bytes end the connection at 1400, and all 1400 are logged. A limit of 0 closes as
        // soon as the head is in.
        if (length > 0 && m_closeAfterBodyBytes >= 0 && bodySoFar >= m_closeAfterBodyBytes) {
            request.body = it->buffer.mid(headEnd + 4);
            m_requests.append(std::move(request));
            Q_EMIT requestReceived(m_requests.size() - 1);
            socket->abort();
            return;
        }
        if (it->buffer.size() < headEnd + 4 + length)
            return;
        request.body = it->buffer.mid(headEnd + 4, length);
        it->buffer.remove(0, headEnd + 4 + length);
        handle(socket, std::move(request));
        // Handling may have closed the socket and removed its entry, so the old iterator can't be
        // used again.
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
    }
}

void HttpSim::handle(QTcpSocket *socket, HttpRequest request)
{
    // The count spans all connections. A stalled request stays open until its connection ends, so
    // one that arrives meanwhile counts as an overlap.
    if (m_openExchanges > 0)
        m_overlapSeen = true;
    ++m_openExchanges;
    m_connections[socket].answering = true;

    const QUrl url(QString::fromLatin1(request.target));
    const QString key
        = QString::fromLatin1(request.method) + QLatin1Char(' ') + QUrl::fromPercentEncoding(request.target);
    // This body stays when the page id is refused; the status is still 200.
    HttpReply reply {200, "Error"};
    // Checked first, so that a hanging controller uses up no script rule.
    if (m_stalled) {
        reply.mode = HttpReply::Mode::Stall;
    } else if (pageIdAccepted(url)) {
        std::optional<HttpReply> scripted = m_script.take(key);
        if (!scripted && m_handler)
            scripted = m_handler(request);
        reply = scripted.value_or(builtInAnswer(url));
    }
    // The request is moved from here, so the handler above must have seen it before. It is logged
    // before the reply goes out, and stalled requests are logged too.
    m_requests.append(std::move(request));
    Q_EMIT requestReceived(m_requests.size() - 1);

    if (reply.mode == HttpReply::Mode::Stall)
        return;
    if (reply.delayMs <= 0) {
        respond(socket, reply);
        return;
    }
    // With the socket as context, the delayed reply is dropped once the socket is deleted.
    QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { respond(socket, reply); });
}

bool HttpSim::pageIdAccepted(const QUrl &url) const
{
    if (url.path() != QLatin1String("/command") || !m_livePageId)
        return true;
    const QUrlQuery query(url);
    const QString command = query.queryItemValue(QStringLiteral("commandText"), QUrl::FullyDecoded);
    // With live page id 7, "$SD/Run=/a" passes with PAGEID=7 and is refused with PAGEID=8 or none.
    return command.contains(QLatin1String("[ESP"))
        || query.queryItemValue(QStringLiteral("PAGEID")) == QString::number(*m_livePageId);
}

HttpReply HttpSim::builtInAnswer(const QUrl &url) const
{
    if (url.path() != QLatin1String("/command"))
        return HttpReply {404, "Not Found"};
    return HttpReply {};
}

void HttpSim::respond(QTcpSocket *socket, const HttpReply &reply)
{
    // The client may have left during the delay while the socket still awaits its deletion.
    if (!m_connections.contains(socket))
        return;
    if (reply.mode == HttpReply::Mode::Close) {
        socket->abort();
        return;
    }
    QByteArray head
        = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n"
        + reply.extraHeaders + "\r\n";
    if (reply.mode == HttpReply::Mode::CloseMidBody) {
        // The head announces the full length: for the body "ok" it says 2 and only "o" follows.
        socket->write(head + reply.body.left(reply.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + reply.body);
    finishExchange(socket);
}

// Runs after an answer and again on disconnect; the answering flag keeps the second call from
// lowering the count twice.
void HttpSim::finishExchange(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || !it->answering)
        return;
    it->answering = false;
    --m_openExchanges;
}

}  // namespace rv::plottersim
