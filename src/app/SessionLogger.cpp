/*
 * Collects Qt messages and standard stream output into one redacted file. Qt messages arrive
 * through sessionLogMessageHandler, stream output through the two tees, and both end in
 * writeLine(), which serializes threads with m_writeLock. A thread-local flag marks the lock's
 * holder, so a message raised under the lock is not written back into the same logger. Copying the
 * log closes and reopens the file under that lock.
 */
#include "app/SessionLogger.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "app/AppIdentity.h"
#include "app/LogRedaction.h"
#include "app/RvSupportStore.h"
#include "app/SessionLogTeeBuf.h"
#include "app/SupportBundle.h"
#include "base/FileReplacing.h"
#include "base/LocalPathFromUrl.h"

namespace rv::app {

namespace {

// Atomic because Qt may call the message handler from any thread.
std::atomic<SessionLogger *> g_currentLogger {nullptr};

// Set while this thread holds a logger's write lock: a Qt message raised
// there (by the file work of copyLogTo) must only be echoed, or writeLine
// would try to take the lock again and deadlock.
thread_local bool t_holdingWriteLock = false;

// The destructor body runs before m_locker is destroyed, so the flag is cleared while the mutex is
// still held. Holders must not nest on one thread: the mutex is not recursive.
class WriteLockHolder
{
public:
    explicit WriteLockHolder(QMutex &mutex)
        : m_locker(&mutex)
    {
        t_holdingWriteLock = true;
    }
    ~WriteLockHolder() { t_holdingWriteLock = false; }

private:
    QMutexLocker<QMutex> m_locker;
};

QString levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBUG");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARNING");
    case QtCriticalMsg:
        return QStringLiteral("CRITICAL");
    case QtFatalMsg:
        return QStringLiteral("FATAL");
    }
    return QStringLiteral("UNKNOWN");
}

void sessionLogMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QString line = formatLogLine(levelText(type), message);
    if (SessionLogger *logger = SessionLogger::current())
        logger->writeLine(line);
    // C stderr, not std::cerr: the echo must not come back through the tee.
    std::fprintf(stderr, "%s\n", redactLogText(line).toLocal8Bit().constData());
    std::fflush(stderr);
}

// Copies the raw bytes in pieces, so a 150 KiB log takes reads of 64, 64 and 22 KiB. Read errors
// are handed to the replacer too, which leaves finalize() as the single source of the result and
// the error text.
bool copyFileSafely(QFile &source, const QString &destination, QString *errorString)
{
    rv::base::FileReplacer target(destination);
    if (!source.open(QIODevice::ReadOnly))
        target.setFailed(source.errorString());
    while (!target.hasFailed() && !source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        // An empty chunk before the end means that the read failed; without this case the loop
        // could spin forever.
        if (chunk.isEmpty())
            target.setFailed(source.errorString());
        else
            target.write(chunk);
    }
    source.close();
    return target.finalize(errorString);
}

}  // namespace

QString formatLogLine(const QString &level, const QString &message)
{
    // The arguments are filled in by one arg() call, so a "%1" or "%2" inside the message stays as
    // typed. Chained calls would replace it.
    return QStringLiteral("[%1] [%2] %3")
        .arg(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), level, message);
}

SessionLogger::SessionLogger(QObject *parent)
    : QObject(parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    open(folder + QStringLiteral("/session-log.txt"));
}

SessionLogger::SessionLogger(const QString &path, QObject *parent)
    : QObject(parent)
{
    open(path);
}

SessionLogger::~SessionLogger()
{
    // The streams get their old buffers back first, while the tees still exist and the file is
    // open; output after this no longer reaches the logger.
    if (m_stdoutTee) {
        std::cout.rdbuf(m_savedStdout);
        std::cout.clear();
    }
    if (m_stderrTee) {
        std::cerr.rdbuf(m_savedStderr);
        std::cerr.clear();
    }
    {
        WriteLockHolder holder(m_writeLock);
        m_stream.flush();
        m_file.close();
    }
    // Clears the pointer only if it still names this logger, so a newer one stays current. The
    // exchange overwrites its first argument on failure, hence the local copy.
    SessionLogger *self = this;
    g_currentLogger.compare_exchange_strong(self, nullptr);
    m_stdoutTee.reset();
    m_stderrTee.reset();
}

SessionLogger *SessionLogger::current()
{
    return g_currentLogger.load(std::memory_order_acquire);
}

// Becomes current even without a file, for an empty path or a failed open; writeLine() then drops
// its lines and the message handler still echoes to stderr.
void SessionLogger::open(const QString &path)
{
    m_logFilePath = path;
    m_stream.setEncoding(QStringConverter::Utf8);
    if (!path.isEmpty()) {
        m_file.setFileName(path);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            m_stream.setDevice(&m_file);
    }
    // Published last: the release pairs with the acquire in current(), so a thread that sees the
    // pointer also sees the finished setup.
    g_currentLogger.store(this, std::memory_order_release);
}

void SessionLogger::writeLine(const QString &line)
{
    if (t_holdingWriteLock)
        return;
    WriteLockHolder holder(m_writeLock);
    if (!m_file.isOpen())
        return;
    m_stream << redactLogText(line) << '\n';
    // Flushed on every line so that a crash doesn't take buffered lines with it.
    m_stream.flush();
}

// Other threads' lines wait on the lock while the file is closed and go in after it is reopened.
// An empty destination or a logger without an open file returns false with no signal.
bool SessionLogger::copyLogTo(const QString &destinationPath)
{
    const QString destination = rv::base::localPathFromUrlString(destinationPath);
    if (destination.isEmpty())
        return false;
    bool copied = false;
    QString error;
    {
        WriteLockHolder holder(m_writeLock);
        if (!m_file.isOpen())
            return false;
        m_stream.flush();
        m_file.close();
        QFile source(m_file.fileName());
        copied = copyFileSafely(source, destination, &error);
        // Append, not Truncate as in open(), or the log written so far would be lost.
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        m_stream.setDevice(&m_file);
    }
    // Only now, outside the lock, so the warning lands in the reopened log.
    if (!copied) {
        qWarning() << "Failed to save log copy to" << destination;
        emit operationFailed(tr("Save Log"), error);
    }
    return copied;
}

bool SessionLogger::saveSupportBundleTo(const QString &destinationPath, const QString &machineName)
{
    QVariantMap environment {
        {QStringLiteral("appVersion"), applicationVersionText()},
        {QStringLiteral("os"), QSysInfo::prettyProductName()},
        {QStringLiteral("arch"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("featureLevel"), QStringLiteral("PUBLIC")},
    };
    // An empty name leaves the key out of the bundle's environment altogether.
    if (!machineName.isEmpty())
        environment.insert(QStringLiteral("machine"), machineName);
    const QString destination = rv::base::localPathFromUrlString(destinationPath);
    if (destination.isEmpty())
        return false;
    // Takes the lock only when no live process holds it, and gives it back on return.
    const RvSupportStore store(QString {});
    QString error;
    if (writeSupportBundle(store.root(), environment, destination, &error))
        return true;
    qWarning().noquote() << error;
    emit operationFailed(tr("Save Support Bundle"), error);
    return false;
}

QString SessionLogger::defaultSavePath() const
{
    return supportBundleFolder();
}

void SessionLogger::installTees()
{
    // Each tee wraps the buffer in use before the switch and forwards to it. The rdbuf() calls
    // below return that same buffer, which the destructor puts back.
    m_stdoutTee = std::make_unique<TeeBuf>(std::cout.rdbuf(), this, QByteArrayLiteral("INFO"));
    m_stderrTee = std::make_unique<TeeBuf>(std::cerr.rdbuf(), this, QByteArrayLiteral("STDERR"));
    m_savedStdout = std::cout.rdbuf(m_stdoutTee.get());
    std::cout.clear();
    m_savedStderr = std::cerr.rdbuf(m_stderrTee.get());
    std::cerr.clear();
}

void installSessionLogHandlers(SessionLogger *logger)
{
    // The handler stays installed when a logger is destroyed; with no current logger it only
    // echoes to stderr.
    qInstallMessageHandler(sessionLogMessageHandler);
    if (logger)
        logger->installTees();
}

}  // namespace rv::app
