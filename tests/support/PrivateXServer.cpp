#include "rvtest/PrivateXServer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace rv::test {

namespace {

bool acceptsClients(const QString &display)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

}  // namespace

PrivateXServer::PrivateXServer()
{
    // A display number can come back that refuses every client, when a
    // server of another test ends beside this one's start: then another.
    for (int attempt = 0; attempt < 3 && m_display.isEmpty(); ++attempt) {
        const QString display = start();
        if (!display.isEmpty() && acceptsClients(display))
            m_display = display;
        else
            stop();
    }
}

QString PrivateXServer::start()
{
    // No reset when the last client leaves: a server still resetting after
    // the start-up probe disconnected refuses the program that connects next.
    m_server.start(QStringLiteral("Xvfb"),
        {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    if (!m_server.waitForStarted(10000))
        return {};
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && !m_server.canReadLine())
        m_server.waitForReadyRead(200);
    const QByteArray number = m_server.readLine().trimmed();
    return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

PrivateXServer::~PrivateXServer()
{
    stop();
}

void PrivateXServer::stop()
{
    // Only return once the server is gone: a server still shutting down
    // removes its display's lock and socket files late, after the next test's
    // server may already have taken the same display number, which then
    // refuses every client. Killed, it removes nothing.
    m_server.terminate();
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
}

QProcessEnvironment PrivateXServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The sanitizer's leak checker would report fontconfig's and the GL
    // driver's one-off allocations, which are not ours. The options the test
    // run set (the sanitized run's link-order check) stay.
    const QString asanOptions = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
        asanOptions.isEmpty() ? QStringLiteral("detect_leaks=0")
                              : asanOptions + QStringLiteral(":detect_leaks=0"));
    return env;
}

QString PrivateXServer::xdotool(const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(15000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

namespace {

// An xwd dump in the true-colour form an X server of 24 bits gives: a
// header of big-endian 32-bit words, the window name, the colour map, then
// rows of 32-bit pixels in the header's byte order.
QImage imageFromXwd(const QByteArray &dump)
{
    constexpr int kHeaderWords = 25;
    if (dump.size() < kHeaderWords * 4)
        return {};
    const auto word = [&dump](int index) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(dump.constData()) + index * 4);
    };
    const quint32 headerSize = word(0);
    const quint32 format = word(2);
    const int width = int(word(4));
    const int height = int(word(5));
    const bool littleEndian = word(7) == 0;
    const quint32 bitsPerPixel = word(11);
    const qsizetype bytesPerLine = word(12);
    const quint32 colours = word(19);
    constexpr quint32 kZPixmap = 2;
    constexpr qsizetype kColourEntryBytes = 12;
    if (format != kZPixmap || bitsPerPixel != 32 || width <= 0 || height <= 0)
        return {};
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * kColourEntryBytes;
    if (start + bytesPerLine * height > dump.size())
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(dump.constData() + start + bytesPerLine * y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = (littleEndian ? qFromLittleEndian<quint32>(row + x * 4)
                                   : qFromBigEndian<quint32>(row + x * 4))
                | 0xff000000u;
    }
    return image;
}

QImage xwdImage(const QProcessEnvironment &environment, const QStringList &arguments)
{
    QProcess xwd;
    xwd.setProcessEnvironment(environment);
    xwd.start(QStringLiteral("xwd"), QStringList {QStringLiteral("-silent")} + arguments);
    if (!xwd.waitForFinished(15000) || xwd.exitCode() != 0)
        return {};
    return imageFromXwd(xwd.readAllStandardOutput());
}

}  // namespace

QImage PrivateXServer::grabWindow(const QString &window) const
{
    return xwdImage(environment(), {QStringLiteral("-id"), window});
}

QImage PrivateXServer::grabScreenAt(const QString &window) const
{
    return xwdImage(environment(), {QStringLiteral("-screen"), QStringLiteral("-id"), window});
}

QStringList PrivateXServer::windowsNamed(const QString &titlePattern) const
{
    return xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString PrivateXServer::windowOf(qint64 pid, const QString &titlePattern) const
{
    // The first made comes first: the window manager's names of the
    // program's later windows end in the program's name too.
    QStringList windows = windowsNamed(titlePattern);
    std::sort(windows.begin(), windows.end(),
        [](const QString &a, const QString &b) { return a.toULongLong() < b.toULongLong(); });
    for (const QString &window : std::as_const(windows)) {
        if (xdotool({QStringLiteral("getwindowpid"), window}) == QString::number(pid))
            return window;
    }
    return {};
}

QString PrivateXServer::focusWindowOf(qint64 pid, const QString &titlePattern) const
{
    QString window;
    if (waitFor([&] { return !(window = windowOf(pid, titlePattern)).isEmpty(); }, 20000))
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    return window;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

bool windowIsMapped(const QString &display, const QString &title)
{
    QProcess xwininfo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    xwininfo.setProcessEnvironment(env);
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(5000))
        return false;
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput())
        .contains(QStringLiteral("\"%1\"").arg(title));
}

void terminate(QProcess &process)
{
    // A process that has already ended has id 0, and kill(0, …) would signal
    // the whole process group: the test runner and its X server with it.
    const qint64 pid = process.processId();
    ASSERT_GT(pid, 0) << "the program ended before it was asked to quit";
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

QString supportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Rivvel/Rivvel Vantor/support");
}

QString sessionLog()
{
    QFile file(supportFolder() + QStringLiteral("/session-log.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace rv::test
