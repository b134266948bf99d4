#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "app/AppIdentity.h"
#include "app/BundledFonts.h"
#include "app/JUrlOpener.h"
#include "app/JVersionUpdater.h"
#include "app/LoadProgressHelper.h"
#include "app/RelaunchScheduler.h"
#include "app/RvModalRegistry.h"
#include "app/RvQuitIntent.h"
#include "app/RvRelaunchRequest.h"
#include "app/ShellQmlTypes.h"
#include "app/UnixQuitSignals.h"

namespace {
Q_LOGGING_CATEGORY(lcStartup, "rivvel.startup")
}

int main(int argc, char *argv[])
{
    rv::applyApplicationIdentity();
    // Ends last, so a relaunch starts only once this process has let go of everything.
    rv::RelaunchScheduler relaunchScheduler(rv::relaunchApplication);

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QLatin1String(rv::kApplicationName));
    QGuiApplication::setApplicationVersion(rv::applicationVersionText());
    QGuiApplication::setQuitOnLastWindowClosed(true);

    rv::UnixQuitSignals quitSignals;
    QObject::connect(
        &quitSignals, &rv::UnixQuitSignals::quitRequested, &app, [] { QCoreApplication::quit(); });

    const QStringList failedFonts = rv::registerBundledFonts(QStringLiteral(":/qrc/fonts"));
    if (!failedFonts.isEmpty())
        qCWarning(lcStartup) << "Bundled fonts failed to register:" << failedFonts;

    QQuickStyle::setStyle(QStringLiteral("Basic"));

    rv::LoadProgressHelper loadProgress;
    rv::RvModalRegistry modalRegistry;
    rv::RvQuitIntent quitIntent;
    app.installEventFilter(&quitIntent);
    rv::RvRelaunchRequest relaunchRequest;
    rv::JUrlOpener urlOpener;
    rv::JVersionUpdater versionUpdater(QLatin1String(rv::kBareVersion));
    QTimer::singleShot(1000, &app, [&versionUpdater] { versionUpdater.checkForNewVersionAsync(); });

    rv::registerShellQmlTypes();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("loadProgress"), &loadProgress);
    context->setContextProperty(QStringLiteral("modalRegistry"), &modalRegistry);
    context->setContextProperty(QStringLiteral("quitIntent"), &quitIntent);
    context->setContextProperty(QStringLiteral("relaunchRequest"), &relaunchRequest);
    context->setContextProperty(QStringLiteral("urlOpener"), &urlOpener);
    context->setContextProperty(QStringLiteral("VersionUpdater"), &versionUpdater);

    const QUrl rootUrl(QStringLiteral("qrc:/main.qml"));
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreated, &app,
        [rootUrl](QObject *object, const QUrl &url) {
            if (!object && url == rootUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine->load(rootUrl);

    const int status = QGuiApplication::exec();
    engine.reset();
    if (relaunchRequest.armed())
        relaunchScheduler.schedule(QCoreApplication::applicationFilePath(), {},
            rv::relaunchEnvironment(QProcessEnvironment::systemEnvironment()));
    return status;
}
