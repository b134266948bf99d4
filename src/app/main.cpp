#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

#include "app/AppIdentity.h"
#include "app/UnixQuitSignals.h"

int main(int argc, char *argv[])
{
    rv::applyApplicationIdentity();

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QLatin1String(rv::kApplicationName));
    QGuiApplication::setApplicationVersion(rv::applicationVersionText());
    QGuiApplication::setQuitOnLastWindowClosed(true);

    rv::UnixQuitSignals quitSignals;
    QObject::connect(
        &quitSignals, &rv::UnixQuitSignals::quitRequested, &app, [] { QCoreApplication::quit(); });

    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine engine;
    const QUrl rootUrl(QStringLiteral("qrc:/main.qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [rootUrl](QObject *object, const QUrl &url) {
            if (!object && url == rootUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine.load(rootUrl);

    return QGuiApplication::exec();
}
