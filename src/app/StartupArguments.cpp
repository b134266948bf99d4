/*
 * Sorts command-line arguments into custom URLs, drawings, projects and the rest, then either
 * sends them to a running instance or schedules them in this process. Both roads share
 * classifyStartupArgument(), which leaves text documents to a second type test by the callers. In
 * this process documents are due after 100 ms and custom URLs after 200 ms, so documents get their
 * turn first.
 */
#include "app/StartupArguments.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLocalSocket>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include "app/FileOpenEventHandler.h"
#include "app/SingleInstance.h"
#include "document/OpenableType.h"

namespace rv::app {

namespace {

constexpr int kConnectTimeoutMs = 500;
// One budget for writing the lines and closing the connection together.
constexpr int kHandOffDeadlineMs = 5000;

void invokeOnRoot(QQmlApplicationEngine &engine, const char *function, const QString &argument)
{
    const QList<QObject *> roots = engine.rootObjects();
    if (roots.isEmpty() || !roots.first())
        return;
    // QML functions with untyped parameters take QVariant, so the text is wrapped; a plain QString
    // argument would not match their signature.
    QMetaObject::invokeMethod(roots.first(), function, Q_ARG(QVariant, QVariant(argument)));
}

}  // namespace

StartupArgument classifyStartupArgument(const QString &argument)
{
    // Tested before the file type, so an argument with the prefix is a URL whatever its ending.
    if (argument.startsWith(QLatin1String(kCustomUrlPrefix)))
        return StartupArgument::CustomUrl;
    const rv::document::OpenableType type = rv::document::openableTypeForPath(argument);
    if (type == rv::document::OpenableType::Svg)
        return StartupArgument::SvgFile;
    if (type == rv::document::OpenableType::Project)
        return StartupArgument::ProjectFile;
    // Text documents land here too, so "Ignored" alone does not mean that an argument has no
    // effect.
    return StartupArgument::Ignored;
}

QStringList handOffArguments(const QStringList &arguments)
{
    QStringList forwarded;
    for (const QString &argument : arguments) {
        if (classifyStartupArgument(argument) == StartupArgument::CustomUrl) {
            forwarded.append(argument);
            continue;
        }
#ifndef Q_OS_MACOS
        const rv::document::OpenableType type = rv::document::openableTypeForPath(argument);
        if (type == rv::document::OpenableType::Svg || type == rv::document::OpenableType::Project
            || rv::document::isTextDocumentType(type))
            forwarded.append(QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()).toString());
#endif
    }
    return forwarded;
}

bool handOffToRunningInstance(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(singleInstanceServerName(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    const QStringList urls = handOffArguments(arguments);
    // Sending is not retried: the running instance either has them or not.
    if (urls.isEmpty())
        socket.disconnectFromServer();
    else
        sendToRunningInstance(socket, urls, kHandOffDeadlineMs);
    return true;
}

void scheduleStartupArguments(
    const QStringList &arguments, QQmlApplicationEngine &engine, FileOpenEventHandler &handler)
{
    // The URL timer below has no context object to cancel it, so the guarded pointer tells whether
    // the handler still exists when it fires.
    const QPointer<FileOpenEventHandler> target(&handler);
    for (const QString &argument : arguments) {
        switch (classifyStartupArgument(argument)) {
        case StartupArgument::CustomUrl:
            QTimer::singleShot(kStartupUrlDelayMs, [target, argument] {
                if (target)
                    target->handleExternalUrl(argument);
            });
            break;
        case StartupArgument::SvgFile:
            // The engine is also the timer's context: if it is destroyed first, the call is
            // dropped and the captured reference is never used.
            QTimer::singleShot(kStartupDocumentDelayMs, &engine,
                [&engine, argument] { invokeOnRoot(engine, "loadFileFromStartup", argument); });
            break;
        case StartupArgument::ProjectFile: {
            const QString fileUrl = QUrl::fromLocalFile(argument).toString();
            QTimer::singleShot(kStartupDocumentDelayMs, &engine,
                [&engine, fileUrl] { invokeOnRoot(engine, "loadProjectFromStartup", fileUrl); });
            break;
        }
        case StartupArgument::Ignored:
#ifndef Q_OS_MACOS
            // Linux desktops pass documents on the command line where macOS
            // sends open events: text documents take the open-event road, as
            // when a second start hands them over.
            if (rv::document::isTextDocumentType(rv::document::openableTypeForPath(argument))) {
                const QUrl fileUrl = QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath());
                // The handler serves only as context, so nothing is sent once it is gone. The
                // event can live on the stack because sendEvent() delivers it before returning.
                QTimer::singleShot(kStartupDocumentDelayMs, &handler, [fileUrl] {
                    QFileOpenEvent event(fileUrl);
                    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
                });
            }
#endif
            break;
        }
    }
}

}  // namespace rv::app
