#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

#include "plottersim/ReplyScript.h"

class QTcpSocket;

namespace rv::plottersim {

// How the simulator answers one request.
struct HttpReply
{
    enum class Mode {
        Answer,  // status and body after delayMs
        Stall,  // never answers; the connection stays open
        Close,  // closes the connection without an answer after delayMs
        CloseMidBody,  // sends the head and half the body after delayMs, then closes
    };
    int status = 200;
    QByteArray body = "ok";
    int delayMs = 0;
    Mode mode = Mode::Answer;
    QByteArray extraHeaders {};  // whole header lines, each ending in CRLF
};

struct HttpRequest
{
    qint64 atMs = 0;
    QByteArray method;
    QByteArray target;  // as sent: path and query, percent-encoded
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
};

// The controller's web server on one address and port (127.0.0.N, port 0 for
// any free one). GET "/command?commandText=…": commands containing "[ESP"
// are answered directly; others only when they carry "&PAGEID=" equal to the
// live page id (else the body "Error"), unless no live page id is set. Other
// paths answer 404. A script rule is matched against the method, a space and
// the fully decoded target (e.g. "GET /command?commandText=$SD/Run=/a&PAGEID=7")
// and replaces the built-in answer, after the page id check.
//
// The controller serves one exchange at a time: overlapSeen() tells whether a
// request ever arrived while another was still unanswered.
class HttpSim : public QObject
{
    Q_OBJECT

public:
    explicit HttpSim(QObject *parent = nullptr);
    ~HttpSim() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    // "http://<address>:<port>"
    QUrl baseUrl() const;

    // 7 by default; none accepts every command.
    void setLivePageId(std::optional<int> pageId) { m_livePageId = pageId; }
    ReplyScript<HttpReply> &script() { return m_script; }
    // Answers what no script rule takes, before the built-in answers; nullopt passes it on.
    void setHandler(std::function<std::optional<HttpReply>(const HttpRequest &)> handler)
    {
        m_handler = std::move(handler);
    }
    // Every request with a body loses its connection once this many body
    // bytes have arrived (a controller that drops mid-upload, also when the
    // client resends); each is logged with the bytes received. -1 stops it.
    void closeDuringBody(qint64 afterBytes) { m_closeAfterBodyBytes = afterBytes; }
    // A controller that hangs: every request is logged and none answered,
    // script rules included, until it is set back.
    void setStalled(bool stalled) { m_stalled = stalled; }

    const QList<HttpRequest> &requests() const { return m_requests; }
    bool overlapSeen() const { return m_overlapSeen; }
    // Closes every open connection at once.
    void closeConnections();

Q_SIGNALS:
    void requestReceived(int index);

private:
    struct Connection
    {
        QByteArray buffer;
        bool answering = false;  // a request is in, its answer is not out yet
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, HttpRequest request);
    bool pageIdAccepted(const QUrl &url) const;
    HttpReply builtInAnswer(const QUrl &url) const;
    void respond(QTcpSocket *socket, const HttpReply &reply);
    void finishExchange(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, Connection> m_connections;
    int m_openExchanges = 0;
    bool m_overlapSeen = false;
    std::optional<int> m_livePageId = 7;
    ReplyScript<HttpReply> m_script;
    std::function<std::optional<HttpReply>(const HttpRequest &)> m_handler;
    qint64 m_closeAfterBodyBytes = -1;
    bool m_stalled = false;
    QList<HttpRequest> m_requests;
    QElapsedTimer m_clock;
};

}  // namespace rv::plottersim
