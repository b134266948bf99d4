#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "UploadBenchSupport.h"
#include "plotter/JNetworkManager.h"
#include "settings/JSettings.h"

// A 100 MB Wi-Fi upload through the link manager (a multipart POST that
// streams the file) against curl -F posting the same form. Both go to the
// same receiver on 127.0.0.150:80, the controller's upload endpoint reduced
// to counting the bytes, so the sender's memory is what is measured. Binding
// port 80 needs root, as the link tests do.
namespace {

constexpr qint64 kUploadSize = 100LL * 1024 * 1024;
const QHostAddress kAddress(QStringLiteral("127.0.0.150"));

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// Reads each request's head, discards its body and answers {"status":"Ok"}.
class UploadSink : public QObject
{
public:
    bool listen() { return m_server.listen(kAddress, 80); }
    UploadSink()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto head = std::make_shared<QByteArray>();
        auto remaining = std::make_shared<qint64>(-1);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, head, remaining] {
            while (socket->bytesAvailable() > 0) {
                if (*remaining < 0) {
                    *head += socket->read(4096);
                    const qsizetype end = head->indexOf("\r\n\r\n");
                    if (end < 0)
                        continue;
                    const qsizetype at = head->toLower().indexOf("content-length:");
                    const qint64 length = at < 0
                        ? 0
                        : head->mid(at + 15, head->indexOf('\r', at) - at - 15).trimmed().toLongLong();
                    *remaining = length - (head->size() - end - 4);
                } else {
                    *remaining -= socket->read(1 << 20).size();
                }
                if (*remaining == 0) {
                    const QByteArray body = R"({"status":"Ok"})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    head->clear();
                    *remaining = -1;
                }
            }
        });
    }

    QTcpServer m_server;
};

// Runs this thread's event loop until the condition holds or the deadline
// passes. QTest::qWaitFor sleeps 10 ms between passes, which would throttle
// the sender and the receiver sharing this loop and measure the sleeps.
bool runUntil(const std::function<bool()> &condition, int deadlineMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

long maxRssKb(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

void BM_WifiUploadThroughLinkManager(benchmark::State &state)
{
    benchApplication();
    const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
    QTemporaryDir dir;
    const QString path = writeGCodeFile(dir, QStringLiteral("x.gcode"), kUploadSize);
    UploadSink sink;
    if (!sink.listen()) {
        state.SkipWithError("cannot bind 127.0.0.150:80 (needs root)");
        return;
    }
    rv::settings::JSettings settings;
    settings.setPlotterIP(kAddress.toString());
    const long before = maxRssKb(RUSAGE_SELF);
    for (auto _ : state) {
        rv::plotter::JNetworkManager manager;
        manager.setSettings(&settings);
        manager.uploadToServer(path);
        const auto done = [&] {
            return manager.uploadState() == rv::plotter::JNetworkManager::UploadState::Completing
                || manager.uploadState() == rv::plotter::JNetworkManager::UploadState::Error;
        };
        if (!runUntil(done, 300000)
            || manager.uploadState() != rv::plotter::JNetworkManager::UploadState::Completing) {
            const std::string error = manager.lastUploadError().toStdString();
            state.SkipWithError(error.empty() ? "upload did not finish" : error.c_str());
            break;
        }
    }
    settings.setPlotterIP(QStringLiteral("0.0.0.0"));
    qInstallMessageHandler(previous);
    state.SetBytesProcessed(state.iterations() * kUploadSize);
    state.counters["peak_rss_growth_MB"] = double(maxRssKb(RUSAGE_SELF) - before) / 1024.0;
}
BENCHMARK(BM_WifiUploadThroughLinkManager)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// The baseline: curl -F with the same two parts to the same receiver.
void BM_CurlFormBaseline(benchmark::State &state)
{
    benchApplication();
    QTemporaryDir dir;
    const QString path = writeGCodeFile(dir, QStringLiteral("x.gcode"), kUploadSize);
    UploadSink sink;
    if (!sink.listen()) {
        state.SkipWithError("cannot bind 127.0.0.150:80 (needs root)");
        return;
    }
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"),
            {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-F"),
                QStringLiteral("x.gcodeS=%1").arg(kUploadSize), QStringLiteral("-F"),
                QStringLiteral("myfile[]=@%1;filename=x.gcode").arg(path),
                QStringLiteral("http://127.0.0.150/upload?dontlist=yes")});
        // The receiver runs in this event loop, so wait in it.
        if (!runUntil([&] { return curl.state() == QProcess::NotRunning; }, 300000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kUploadSize);
    state.counters["curl_peak_rss_MB"] = double(maxRssKb(RUSAGE_CHILDREN)) / 1024.0;
}
BENCHMARK(BM_CurlFormBaseline)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
