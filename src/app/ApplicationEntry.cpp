#include "app/ApplicationEntry.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QFileOpenEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/AppContext.h"
#include "app/AppIdentity.h"
#include "app/AppServices.h"
#include "app/BundledFonts.h"
#include "app/FileDialogRows.h"
#include "app/FileOpenEventHandler.h"
#include "app/JUrlOpener.h"
#include "app/JVersionUpdater.h"
#include "app/LinkDiagnostics.h"
#include "app/MergeTempFiles.h"
#include "app/RelaunchScheduler.h"
#include "app/RvModalRegistry.h"
#include "app/RvQuitIntent.h"
#include "app/RvRelaunchRequest.h"
#include "app/RvSupportStore.h"
#include "app/SessionDiagnostics.h"
#include "app/SessionLogHeader.h"
#include "app/SessionLogger.h"
#include "app/SingleInstance.h"
#include "app/SingleInstanceReceiver.h"
#include "app/StartupArguments.h"
#include "app/UnixQuitSignals.h"
#include "document/PrivateTempFiles.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JPlotterDiscovery.h"
#include "plotter/RvUploadTransportManager.h"
#include "project/ProjectFileManager.h"
#include "queue/RvVantorJobQueue.h"
#include "settings/FeatureLevel.h"
#include "settings/JSettings.h"
#include "settings/PlotterCfgGadget.h"
#include "settings/PlotterConfigManager.h"
#include "settings/StartupSweep.h"
#include "settings/UiScaleStartup.h"
#include "tools/RvToolLibrary.h"
#include "tools/ToolPaths.h"

namespace rv::app {

namespace {

const QLoggingCategory &logStartup()
{
    static const QLoggingCategory category("rivvel.startup");
    return category;
}

void installSurfaceFormat()
{
    qputenv("QSG_RHI_BACKEND", "opengl");
    QSurfaceFormat format;
    format.setVersion(4, 1);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // No multisampling for the windows: the preview draws into its own
    // multisampled target, and the few shapes that need smooth edges ask for
    // a multisampled layer. A multisampled default slows the driver's
    // set-up before the first window and every frame of a software renderer.
    format.setSwapInterval(1);
    QSurfaceFormat::setDefaultFormat(format);
}

// Qt reads the scale factor when the application object is made, so this
// runs before; the settings object here only reads the stored percentage.
rv::settings::UiScaleStartup applyStoredUiScale()
{
    const rv::settings::JSettings settings {
        QLatin1String(kOrganizationName), QLatin1String(kApplicationName)};
    return rv::settings::applyUiScaleStartupEnv(
        settings.uiScalePercent(), rv::settings::FeatureLevel::kCurrent);
}

QString readHelpText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

int maxScreenWidth()
{
    int width = 0;
    for (const QScreen *screen : QGuiApplication::screens())
        width = std::max(width, screen->size().width());
    return width;
}

QString displayDescription()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QStringList parts {QStringLiteral("%1 screen(s)").arg(screens.size())};
    if (!screens.isEmpty()) {
        const QScreen *primary = screens.first();
        parts.append(QStringLiteral("primary %1x%2 @%3x")
                         .arg(primary->size().width())
                         .arg(primary->size().height())
                         .arg(primary->devicePixelRatio(), 0, 'g'));
    }
    return parts.join(QStringLiteral(", "));
}

// The main window draws its first frame before it makes its contents; this
// finishes them at once, for what must find them there.
void completeMainWindow(QObject *window)
{
    if (window)
        QMetaObject::invokeMethod(window, "completeWindow");
}

void wireSingleInstanceReceiver(
    QLocalServer *server, FileOpenEventHandler *handler, const std::shared_ptr<QPointer<QWindow>> &mainWindow)
{
    auto *receiver
        = new SingleInstanceReceiver(server, server, SingleInstanceReceiver::kDefaultMaxMessageBytes);
    QObject::connect(
        receiver, &SingleInstanceReceiver::urlReceived, handler, [handler, mainWindow](const QString &url) {
            // A document handed over by a second process takes the road a
            // system file-open event takes.
            if (const QUrl fileUrl(url); fileUrl.isLocalFile()) {
                QFileOpenEvent event(fileUrl);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
            } else {
                handler->handleExternalUrl(url);
            }
            raiseMainWindow(*mainWindow ? mainWindow->data() : nullptr);
        });
    QObject::connect(receiver, &SingleInstanceReceiver::payloadRejected, handler, [handler] {
        handler->reportUrlError(QCoreApplication::translate(
            "FileOpenEventHandler", "A link from another app was too large to open."));
    });
}

// The entry's own long-lived objects, in the order they are made; they go in
// reverse, before the application context. The plotter link, job queue and
// discovery of later releases take their places in this order.
struct ShellObjects
{
    explicit ShellObjects(QGuiApplication &app) { app.installEventFilter(quitIntent.get()); }

    std::unique_ptr<RvModalRegistry> modalRegistry = std::make_unique<RvModalRegistry>();
    std::unique_ptr<RvQuitIntent> quitIntent = std::make_unique<RvQuitIntent>();
    std::unique_ptr<RvRelaunchRequest> relaunchRequest = std::make_unique<RvRelaunchRequest>();
    std::unique_ptr<JVersionUpdater> versionUpdater
        = std::make_unique<JVersionUpdater>(QLatin1String(kBareVersion));
    std::unique_ptr<JUrlOpener> urlOpener = std::make_unique<JUrlOpener>();
};

// Set after the context's own, so these values win.
void publishEntryProperties(AppServices &app, const ShellObjects &shell,
    FileOpenEventHandler *fileOpenHandler, SessionLogger &logger, const rv::settings::UiScaleStartup &uiScale)
{
    app.setQuitIntent(shell.quitIntent.get());
    app.setRelaunchRequest(shell.relaunchRequest.get());
    app.setFileOpenHandler(fileOpenHandler);
    app.setModalRegistry(shell.modalRegistry.get());
    app.setUiScaleStartup(QVariantMap {{QStringLiteral("effectivePercent"), uiScale.effectivePercent},
        {QStringLiteral("developerOverride"), uiScale.developerOverride}});
    app.setUrlOpener(shell.urlOpener.get());
    app.setSessionLogger(&logger);
    app.setVersionUpdater(shell.versionUpdater.get());
    app.setVersionText(applicationVersionText());
    app.setQtVersion(QString::fromLatin1(qVersion()));
    app.setDisplayName(
        QStringLiteral("%1 %2").arg(QGuiApplication::applicationDisplayName(), QLatin1String(kBareVersion)));
    app.setAboutText(readHelpText(QStringLiteral(":/help/about.html")));
    app.setTutorialText(readHelpText(QStringLiteral(":/help/tutorial.html")));
    app.setMaxScreenWidth(maxScreenWidth());
}

// The plotter link, wired to the settings, the diagnostics and the upload
// transport chooser; it watches the USB ports from the first turn of the
// event loop when machine control is shown.
std::unique_ptr<rv::plotter::JNetworkManager> createNetworkManager(AppContext &context,
    LinkDiagnostics &diagnostics, AppServices &app, rv::plotter::JPlotterDiscovery &discovery)
{
    auto manager = std::make_unique<rv::plotter::JNetworkManager>();
    rv::plotter::JNetworkManager *link = manager.get();
    link->setPlotterConfigManager(context.plotterConfigManager());
    link->setSettings(context.settings());
    link->setDiagnostics(&diagnostics);
    rv::plotter::RvUploadTransportManager *chooser = context.uploadTransportManager();
    chooser->setWifiConfigSource(link);
    chooser->setUsbAvailabilitySource(link);
    QObject::connect(link, &rv::plotter::JNetworkManager::serialStatusChanged, chooser,
        &rv::plotter::RvUploadTransportManager::notifyAvailabilityChanged);
    QObject::connect(link, &rv::plotter::JNetworkManager::isWifiConfiguredChanged, chooser,
        &rv::plotter::RvUploadTransportManager::notifyAvailabilityChanged);
    QObject::connect(link, &rv::plotter::JNetworkManager::wifiProbeStateChanged, chooser,
        &rv::plotter::RvUploadTransportManager::notifyAvailabilityChanged);
    QObject::connect(link, &rv::plotter::JNetworkManager::wifiConnStateChanged, chooser,
        &rv::plotter::RvUploadTransportManager::notifyAvailabilityChanged);
    link->setUploadTransportResolver([chooser] { return int(chooser->resolveForUploadV2()); });
    link->setPlotterDiscovery(&discovery);
    // The discovery lists the plotter we already talk to without probing it.
    discovery.setConnectedAddressProvider([link, settings = context.settings()] {
        return link->isTransportReadyForUpload(rv::plotter::JNetworkManager::WiFi) ? settings->plotterIP()
                                                                                   : QString();
    });
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, link,
        [link](Qt::ApplicationState state) { link->setApplicationActive(state == Qt::ApplicationActive); });
    if (context.settings()->showControl())
        QTimer::singleShot(0, link, &rv::plotter::JNetworkManager::startUsbWatching);
    app.setNetworkManager(link);
    return manager;
}

// The job queue over its default folder, restored before QML sees it; the
// link asks it which card names its jobs hold before replacing a file.
std::unique_ptr<queue::RvVantorJobQueue> createJobQueue(
    AppContext &context, RvModalRegistry &modalRegistry, rv::plotter::JNetworkManager &link, AppServices &app)
{
    auto queue = std::make_unique<queue::RvVantorJobQueue>();
    queue->setModalRegistry(&modalRegistry);
    queue->setNetworkManager(&link);
    queue->setConverter(context.converter());
    queue->setProjectManager(context.projectManager());
    queue->setSettings(context.settings());
    queue->setPlotterConfigManager(context.plotterConfigManager());
    QObject::connect(queue.get(), &queue::RvVantorJobQueue::dismissUserReviewModalsRequested, &modalRegistry,
        &RvModalRegistry::dismissUserReviewModalsRequested);
    queue->initialize();
    link.setSdReservationProvider(
        [queue = queue.get()](const QUuid &jobId) { return queue->sdReservations(jobId); });
    app.setVantorJobQueue(queue.get());
    return queue;
}

// The moment the user first sees the window, for the start-time benchmark
// and for reading a slow start in a support bundle. The render thread
// swaps the frame and writes the line itself: a queued line would wait for a
// busy GUI thread.
void logFirstFrame(QQuickWindow *window)
{
    if (!window)
        return;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { qCInfo(logStartup) << "First frame shown"; },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

// The first key, click, wheel turn or file handed over by the system
// anywhere in the program finishes the main window's contents before it is
// delivered, so that what it acts on is there.
class CompleteOnFirstInput : public QObject
{
public:
    explicit CompleteOnFirstInput(QObject *root)
        : QObject(root)
        , m_root(root)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::FileOpen:
            QCoreApplication::instance()->removeEventFilter(this);
            completeMainWindow(m_root);
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QObject *m_root;
};

// A failed root leaves the handler unready: the queued objectCreated handler
// ends the run, and what the handler holds is dropped.
void adoptRoot(QQmlApplicationEngine &engine, FileOpenEventHandler &handler, QPointer<QWindow> &mainWindow)
{
    if (!engine.rootObjects().isEmpty()) {
        mainWindow = qobject_cast<QWindow *>(engine.rootObjects().first());
        logFirstFrame(qobject_cast<QQuickWindow *>(mainWindow.data()));
        QObject *root = engine.rootObjects().first();
        new CompleteOnFirstInput(root);
        // What is handed to the program goes to the window's dialogs.
        QObject::connect(&handler, &FileOpenEventHandler::deliveryDue, root, [root] { completeMainWindow(root); });
        handler.markQmlReadyAndDrain();
        return;
    }
    const qsizetype dropped = handler.pendingUrlCount();
    qCWarning(logStartup)
        << "QML root not populated after engine->load; URL draining skipped (engine will exit via "
           "objectCreated error path)."
        << (dropped >= 1 ? QStringLiteral(" %1 buffered URL(s) will be dropped.").arg(dropped) : QString());
}

int runPrimaryInstance(QGuiApplication &app, const QStringList &arguments, const QUrl &rootUrl,
    SessionDiagnostics &diagnostics, const rv::settings::UiScaleStartup &uiScale,
    RelaunchScheduler &relaunchScheduler)
{
    // SIGTERM, SIGINT and SIGHUP come from a session that is ending and
    // waits for no answer: the loop ends at once, without the close handlers
    // that would ask about unsaved work or let an open window refuse, and the
    // shutdown below still saves the tools and the settings.
    UnixQuitSignals quitSignals;
    QObject::connect(&quitSignals, &UnixQuitSignals::quitRequested, &app, [](int signalNumber) {
        qCInfo(logStartup) << "Quit signal" << signalNumber << "received; ending without asking";
        QCoreApplication::exit(0);
    });

    auto *server = new QLocalServer(&app);
    listenForSecondInstances(*server);

    sweepStaleMergeTempFiles(rv::document::privateTempFolder());
    // Tools and palettes live outside the application's own data folder.
    rv::settings::removeStrayTemporariesAtStartup({rv::tools::ToolPaths::appDataFolder()});

    auto *fileOpenHandler = new FileOpenEventHandler(&app);
    app.installEventFilter(fileOpenHandler);
    const auto mainWindow = std::make_shared<QPointer<QWindow>>();
    wireSingleInstanceReceiver(server, fileOpenHandler, mainWindow);

    QGuiApplication::setApplicationDisplayName(QLatin1String(kApplicationName));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setApplicationVersion(applicationVersionText());

    std::unique_ptr<AppContext> context
        = AppContext::create({.testMode = false, .version = QLatin1String(kBareVersion)});
    applyApplicationLook();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    auto shell = std::make_unique<ShellObjects>(app);
    AppContext::registerQmlTypes();
    context->fillAppServices(*engine);
    AppServices &services = AppServices::of(*engine);
    installFileDialogRows(*engine, rootUrl);
    QTimer::singleShot(
        1000, &app, [updater = shell->versionUpdater.get()] { updater->checkForNewVersionAsync(); });
    publishEntryProperties(services, *shell, fileOpenHandler, diagnostics.logger(), uiScale);
    // The link manager takes it as its hostname verifier and connected-address
    // provider when it exists.
    auto discovery = std::make_unique<rv::plotter::JPlotterDiscovery>();
    discovery->setApplicationVersionText(applicationVersionText());
    discovery->setSettings(context->settings());
    services.setPlotterDiscovery(discovery.get());
    LinkDiagnostics linkDiagnostics(diagnostics.store().root());
    std::unique_ptr<rv::plotter::JNetworkManager> networkManager
        = createNetworkManager(*context, linkDiagnostics, services, *discovery);
    std::unique_ptr<queue::RvVantorJobQueue> jobQueue
        = createJobQueue(*context, *shell->modalRegistry, *networkManager, services);

    writeSessionLogEnvironment(&diagnostics.logger(), QStringLiteral("(available after first render)"),
        displayDescription(), QString::fromLatin1(qVersion()),
        context->plotterConfigManager()->machineName());
    qRegisterMetaType<rv::settings::plotterCfg>();

    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreated, &app,
        [rootUrl](QObject *object, const QUrl &url) {
            if (!object && url == rootUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine->load(rootUrl);
    adoptRoot(*engine, *fileOpenHandler, *mainWindow);
    scheduleStartupArguments(arguments, *engine, *fileOpenHandler);

    const int status = QGuiApplication::exec();

    // First at shutdown: its scan and probes end before anything they report to.
    services.setPlotterDiscovery(nullptr);
    discovery.reset();
    // Before the link and the modal registry it asks.
    services.setVantorJobQueue(nullptr);
    networkManager->setSdReservationProvider({});
    jobQueue.reset();
    services.setNetworkManager(nullptr);
    context->uploadTransportManager()->setUsbAvailabilitySource(nullptr);
    context->uploadTransportManager()->setWifiConfigSource(nullptr);
    networkManager.reset();

    qCInfo(logStartup) << "Saving tool library data before cleanup...";
    QString saveError;
    if (context->toolLibrary()->saveAllToDisk(&saveError))
        qCInfo(logStartup) << "Tool library data saved successfully";
    else
        qCWarning(logStartup).noquote() << "Tool library data could not be saved:\n" + saveError;
    engine.reset();

    if (shell->relaunchRequest->armed())
        relaunchScheduler.schedule(QCoreApplication::applicationFilePath(), {},
            relaunchEnvironment(QProcessEnvironment::systemEnvironment()));

    shell.reset();
    context.reset();
    return status;
}

// Ending a large process and having it reaped took more than five seconds on
// a heavily loaded machine; the new start then handed itself to the old one.
constexpr int kPredecessorWaitMs = 30000;

// A factory reset starts the program again and ends at once. The new process
// lets the old one go first: while any of its threads lives, its
// single-instance server would take the new start for a second instance, and
// until it is reaped its support lock counts as held. An old process that is
// never reaped is given up on after half a minute.
void waitForEndingPredecessor()
{
    bool valid = false;
    const qint64 pid = qEnvironmentVariable(rv::settings::kRelaunchAfterPidEnv).toLongLong(&valid);
    qunsetenv(rv::settings::kRelaunchAfterPidEnv);
    if (!valid || pid <= 0)
        return;
    const QDeadlineTimer deadline(kPredecessorWaitMs);
    while (!deadline.hasExpired() && ::kill(static_cast<pid_t>(pid), 0) == 0)
        QThread::msleep(50);
}

}  // namespace

void applyApplicationLook()
{
    const QStringList failedFonts = registerBundledFonts(QStringLiteral(":/qrc/fonts"));
    if (!failedFonts.isEmpty())
        qCWarning(logStartup) << "Bundled fonts failed to register:" << failedFonts;
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(20);
    QGuiApplication::setFont(font);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

int runApplication(int &argc, char **argv, const QUrl &rootUrl)
{
    // Output to a reader that has gone (a relaunch outliving its launcher's
    // pipe, a closed terminal) must fail quietly, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    waitForEndingPredecessor();
    applyApplicationIdentity();
    // Ends last: a relaunch starts only once this process has let go of the
    // application object, the session log and the support lock.
    RelaunchScheduler relaunchScheduler(relaunchApplication);
    // The support store, the session log and the trace, before anything logs.
    SessionDiagnostics diagnostics(applicationVersionText());
    // Only the process that holds the support lock sweeps the old shared stores.
    rv::document::SessionCache::initialize(diagnostics.store().holdsLock());

    installSurfaceFormat();
    const rv::settings::UiScaleStartup uiScale = applyStoredUiScale();

    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (handOffToRunningInstance(arguments)) {
        std::fputs("Rivvel Vantor is already running; this instance will exit.\n", stderr);
        rv::document::SessionCache::shutdown();
        return 0;
    }
    const int status = runPrimaryInstance(app, arguments, rootUrl, diagnostics, uiScale, relaunchScheduler);
    // The object graph is gone and a relaunch is scheduled: the working files can go.
    rv::document::SessionCache::shutdown();
    return status;
}

}  // namespace rv::app
