#pragma once

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <streambuf>

namespace rv::app {

// The text record of one run: every Qt message and every complete line on
// the standard streams, redacted and flushed line by line. One per process;
// the message handler writes to the logger that is current.
class SessionLogger : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString logFilePath READ logFilePath CONSTANT)
public:
    class TeeBuf;

    // Opens "session-log.txt" in the application data folder.
    explicit SessionLogger(QObject *parent = nullptr);
    // An empty path gives a logger without a file.
    explicit SessionLogger(const QString &path, QObject *parent = nullptr);
    ~SessionLogger() override;

    static SessionLogger *current();

    QString logFilePath() const { return m_logFilePath; }

    // Redacts the text (a line, or a block of lines written as one piece)
    // and appends it with a newline; nothing happens without an open file.
    void writeLine(const QString &line);

    // The destination may be a path or a "file://" URL from a QML dialog.
    // A failed write is also reported by operationFailed.
    [[nodiscard]] Q_INVOKABLE bool copyLogTo(const QString &destinationPath);
    // A bundle of the default support folder's material, independent of this logger's file.
    [[nodiscard]] Q_INVOKABLE bool saveSupportBundleTo(
        const QString &destinationPath, const QString &machineName = QString());
    // Where the user interface proposes to save a bundle (supportBundleFolder).
    Q_INVOKABLE QString defaultSavePath() const;

signals:
    // The operation's title and a message naming the file and the cause.
    void operationFailed(const QString &operation, const QString &errorMessage);

private:
    friend void installSessionLogHandlers(SessionLogger *logger);

    void open(const QString &path);
    void installTees();

    QString m_logFilePath;
    QFile m_file;
    QTextStream m_stream;
    QMutex m_writeLock;
    std::unique_ptr<TeeBuf> m_stdoutTee;
    std::unique_ptr<TeeBuf> m_stderrTee;
    std::streambuf *m_savedStdout = nullptr;
    std::streambuf *m_savedStderr = nullptr;
};

// "[yyyy-MM-dd hh:mm:ss.zzz] [LEVEL] message" in local time.
QString formatLogLine(const QString &level, const QString &message);

// Installs the process-wide Qt message handler and the logger's tees on
// std::cout and std::cerr (a null logger installs only the handler).
void installSessionLogHandlers(SessionLogger *logger);

}  // namespace rv::app
