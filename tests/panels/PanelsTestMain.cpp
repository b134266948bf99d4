// Runs every tst_*.qml file of this folder against the real settings object,
// machine selection, tool library and profile manager (App.settings,
// .versionManager, .plotterConfig, .toolLibrary, .profileManager), wired
// as the application wires them, in isolated user folders with the standard
// paths' test mode. The settings keep what internal builds keep, so the
// internal-only rows read back what they write. "documents" makes real
// document controllers over those settings, with their layout edits and
// history, for the files that hand one to a panel; App has none, so the
// other panels see no document. The colour names are the real ones. The
// update check is the real one, which reads the version document from the
// file "versionDocument" names; "testQueue" is a real job queue over
// "testLink", a real link manager whose plotter address is the simulated
// controller's web server, which takes every configuration upload;
// "testLinkHold" holds its machine as a pause does; "testTransports" is a
// real transport choice with no plotter behind it: neither USB nor WiFi is
// there. Only the files that hand them to a panel see them. Folders opened
// for the user reach "openedFolders" instead of a file manager;
// "scratchFolder" is an empty folder of the test's own, and "testFolder" one
// for the files a test writes. "factoryResets.run()" runs the settings
// panel's factory reset, which ends its process, in a child copy of this
// program (see FactoryResetRun.qml) and reports what it left behind.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>

#include <memory>
#include <optional>
#include <utility>

#include "LinkProbe.h"
#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/JVersionUpdater.h"
#include "app/ShortcutText.h"
#include "base/LocalPath.h"
#include "document/LayoutEdits.h"
#include "document/LayoutHistory.h"
#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "plotter/RvUploadTransportManager.h"
#include "plottersim/HttpSim.h"
#include "queue/RvVantorJobQueue.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/IsolatedUserFolders.h"
#include "settings/FeatureLevel.h"
#include "settings/JSettings.h"
#include "settings/UnitFormatter.h"
#include "settings/VersionManager.h"
#include "settings/ZFieldLabels.h"
#include "tools/ColorMap.h"
#include "tools/RvToolLibrary.h"
#include "tools/ToolPaths.h"
#include "tools/profiles/RvProfileManager.h"

// A document controller with the preview grouping it draws into, its
// layout edits and history, over the settings, the machine selection and
// the tool library as the application wires them; it starts without a
// document.
class TestDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(rv::document::svgConverter *converter READ converter CONSTANT)
    Q_PROPERTY(rv::renderer::BezierGrouping *grouping READ grouping CONSTANT)
    Q_PROPERTY(rv::document::LayoutEdits *edits READ edits CONSTANT)
    Q_PROPERTY(rv::document::LayoutHistory *history READ history CONSTANT)

public:
    TestDocument(rv::settings::JSettings *settings, rv::settings::VersionManager *machines,
        rv::tools::RvToolLibrary *tools, QObject *parent)
        : QObject(parent)
        , m_edits(settings, &m_converter)
    {
        m_converter.setSettings(settings);
        m_converter.setVersionManager(machines);
        m_converter.setPlotterConfigManager(machines->plotterConfigManager());
        m_converter.setToolLibrary(tools);
    }

    rv::document::svgConverter *converter() { return &m_converter; }
    rv::renderer::BezierGrouping *grouping() { return &m_live; }
    rv::document::LayoutEdits *edits() { return &m_edits; }
    rv::document::LayoutHistory *history() const { return m_converter.layoutHistory(); }

private:
    rv::renderer::BezierGrouping m_live;
    rv::document::svgConverter m_converter {&m_live};
    rv::document::LayoutEdits m_edits;
};

// Makes test documents ("documents.make()"), destroyed with the engine.
class TestDocuments : public QObject
{
    Q_OBJECT

public:
    TestDocuments(rv::settings::JSettings *settings, rv::settings::VersionManager *machines,
        rv::tools::RvToolLibrary *tools, QObject *parent)
        : QObject(parent)
        , m_settings(settings)
        , m_machines(machines)
        , m_tools(tools)
    { }

    Q_INVOKABLE TestDocument *make()
    {
        auto *document = new TestDocument(m_settings, m_machines, m_tools, this);
        QQmlEngine::setObjectOwnership(document, QQmlEngine::CppOwnership);
        return document;
    }

private:
    rv::settings::JSettings *m_settings;
    rv::settings::VersionManager *m_machines;
    rv::tools::RvToolLibrary *m_tools;
};

// Takes the place of the file manager behind the desktop services while it
// lives: the folders opened reach it instead ("openedFolders").
class OpenedFolders : public QObject
{
    Q_OBJECT

public:
    explicit OpenedFolders(QObject *parent)
        : QObject(parent)
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // The folders opened since the last call, which forgets them.
    Q_INVOKABLE QStringList take() { return std::exchange(m_folders, {}); }

private Q_SLOTS:
    void open(const QUrl &url) { m_folders << url.toLocalFile(); }

private:
    QStringList m_folders;
};

// Holds the link's machine as a pause at the controller does, and lets it
// go again ("testLinkHold.set(true)").
class LinkHold : public QObject
{
    Q_OBJECT

public:
    LinkHold(rv::plotter::JNetworkManager *link, QObject *parent)
        : QObject(parent)
        , m_link(link)
    { }

    Q_INVOKABLE void set(bool held)
    {
        LinkProbe::receivePath(*m_link).setMachineState(
            held ? rv::plotter::MachineState::Hold : rv::plotter::MachineState::Idle);
    }

private:
    rv::plotter::JNetworkManager *m_link;
};

// Lets tests see what the panels wrote: files by path, toolset files by ID,
// and a file written to import ("panelFiles").
class PanelFiles : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE static bool exists(const QString &path) { return QFile::exists(path); }
    Q_INVOKABLE static QString toolsetFile(const QString &groupingID)
    {
        return rv::tools::ToolPaths::toolsetFolder() + QLatin1Char('/') + groupingID
            + QStringLiteral(".json");
    }
    Q_INVOKABLE static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    Q_INVOKABLE static bool write(const QString &path, const QString &text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }
};

// The child copy of the factory-reset run gets its folder here: its user
// folders, its queue and what it reports lie inside.
constexpr char kFactoryResetFolderEnv[] = "RV_PANELS_FACTORY_RESET_DIR";
constexpr char kFactoryResetQueueEnv[] = "RV_PANELS_FACTORY_RESET_QUEUE";

// Runs the factory reset in a child copy of this program, in user folders of
// its own, and reports how the child ended, the arguments the program was
// relaunched with (null if it wasn't), the keys left in the child's settings
// store and the jobs left in its queue.
class FactoryResets : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QVariantMap run(bool withQueue) const
    {
        QTemporaryDir folder;
        const QString root = folder.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const std::pair<const char *, const char *> folders[] = {{"HOME", "/home"},
            {"XDG_CONFIG_HOME", "/home/.config"}, {"XDG_DATA_HOME", "/home/.local/share"},
            {"XDG_CACHE_HOME", "/home/.cache"}, {"XDG_STATE_HOME", "/home/.local/state"},
            {"XDG_RUNTIME_DIR", "/runtime"}, {"TMPDIR", "/tmp"}};
        for (const auto &[name, sub] : folders) {
            QDir().mkpath(root + QLatin1String(sub));
            env.insert(QLatin1String(name), root + QLatin1String(sub));
        }
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner
                | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QLatin1String(kFactoryResetFolderEnv), root);
        env.insert(QLatin1String(kFactoryResetQueueEnv), withQueue ? QStringLiteral("1") : QStringLiteral("0"));

        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("-input"), QStringLiteral(QUICK_TEST_SOURCE_DIR "/factoryreset/FactoryResetRun.qml")});
        QVariantMap result;
        result[QStringLiteral("finished")] = child.waitForFinished(120000);
        result[QStringLiteral("exitCode")] = child.exitCode();

        const QString relaunched = root + QStringLiteral("/relaunched.txt");
        const QDeadlineTimer deadline(60000);
        while (!QFile::exists(relaunched) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile arguments(relaunched);
        result[QStringLiteral("relaunchedWith")] = arguments.open(QIODevice::ReadOnly)
            ? QVariant(QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n')))
            : QVariant();

        QFile storeName(root + QStringLiteral("/settings-file.txt"));
        if (storeName.open(QIODevice::ReadOnly)) {
            const QSettings store(QString::fromUtf8(storeName.readAll()), QSettings::IniFormat);
            result[QStringLiteral("settingsKeys")] = store.allKeys();
        }
        rv::queue::RvVantorJobQueue queue;
        queue.setStorageRoot(root + QStringLiteral("/queue"));
        queue.initialize();
        result[QStringLiteral("queueCount")] = queue.count();
        return result;
    }
};

class PanelsTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // A factory-reset run's child has its folders from the parent; its
        // relaunched copy only says how it was started.
        const QString resetFolder = qEnvironmentVariable(kFactoryResetFolderEnv);
        if (!resetFolder.isEmpty() && qEnvironmentVariableIsSet(rv::settings::kRelaunchAfterPidEnv)) {
            QSaveFile report(resetFolder + QStringLiteral("/relaunched.txt"));
            const bool written = report.open(QIODevice::WriteOnly)
                && report.write(QCoreApplication::arguments().mid(1).join(QLatin1Char('\n')).toUtf8()) >= 0
                && report.commit();
            std::_Exit(written ? 0 : 2);
        }
        if (resetFolder.isEmpty())
            rv::test::IsolatedUserFolders::installForProcess();
        // The application's own style, also when the executable is run by hand.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
            qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
        QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor"));
        QStandardPaths::setTestModeEnabled(true);
        m_settings = std::make_unique<rv::settings::JSettings>(nullptr, rv::settings::FeatureLevel::Dev);
        m_machines = std::make_unique<rv::settings::VersionManager>();
        m_machines->setSettings(m_settings.get());
        m_machines->setSelectedMachine(rv::settings::Machine::Canvero1824);
        m_tools = std::make_unique<rv::tools::RvToolLibrary>();
        m_tools->setVersionManager(m_machines.get());
        m_tools->setSettings(m_settings.get());
        m_tools->ensureCustomToolsGrouping();
        m_tools->loadMachineDefaults(rv::settings::Machine::Canvero1824);
        m_zFields = std::make_unique<rv::settings::ZFieldBridge>(m_settings.get());
        m_profiles = std::make_unique<rv::tools::RvProfileManager>();
        m_profiles->setSettings(m_settings.get());
        m_profiles->setVersionManager(m_machines.get());
        m_profiles->loadProfiles();
        m_profiles->setMachineType(rv::settings::Machine::Canvero1824);
        QObject::connect(m_machines.get(), &rv::settings::VersionManager::selectedMachineChanged,
            m_profiles.get(),
            [this](rv::settings::Machine::MachineID machine) { m_profiles->setMachineType(machine); });
        // The application's types; the Control view's queue page names the
        // queue's states, and without a queue it shows nothing.
        rv::app::AppContext::registerQmlTypes();
        m_updater = std::make_unique<rv::app::JVersionUpdater>(QStringLiteral("4.1.0"));
        m_updater->setVersionDocumentUrl(QUrl::fromLocalFile(versionDocument()));
        QDir().mkpath(m_files.filePath(QStringLiteral("scratch")));
        m_queue = std::make_unique<rv::queue::RvVantorJobQueue>();
        m_queue->setStorageRoot(resetFolder.isEmpty() ? m_files.filePath(QStringLiteral("queue"))
                                                      : resetFolder + QStringLiteral("/queue"));
        m_queue->initialize();
        m_controller = std::make_unique<rv::plottersim::HttpSim>();
        if (!m_controller->listen())
            qFatal("the simulated controller could not listen");
        m_controller->setHandler(
            [](const rv::plottersim::HttpRequest &request) -> std::optional<rv::plottersim::HttpReply> {
                if (request.method == "POST" && request.target.startsWith("/files"))
                    return rv::plottersim::HttpReply {200, R"({"status":"Ok"})"};
                return std::nullopt;
            });
        // Set before the link reads the settings, so that it tries no connection of its own.
        m_settings->setPlotterIP(QStringLiteral("127.0.0.1:%1").arg(m_controller->port()));
        m_link = std::make_unique<rv::plotter::JNetworkManager>();
        m_link->setSettings(m_settings.get());
        m_queue->setNetworkManager(m_link.get());
        if (!resetFolder.isEmpty()) {
            QSaveFile storeName(resetFolder + QStringLiteral("/settings-file.txt"));
            if (!storeName.open(QIODevice::WriteOnly) || storeName.write(m_settings->fileName().toUtf8()) < 0
                || !storeName.commit())
                qFatal("the factory-reset run could not name its settings store");
        }
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setSettings(m_settings.get());
        app.setVersionManager(m_machines.get());
        app.setPlotterConfig(m_machines->plotterConfigManager());
        app.setToolLibrary(m_tools.get());
        app.setProfileManager(m_profiles.get());
        // The Z-height labels the tool form shows.
        app.setZFieldBridge(m_zFields.get());
        engine->rootContext()->setContextProperty("panelFiles", new PanelFiles(engine));
        engine->rootContext()->setContextProperty(
            "documents", new TestDocuments(m_settings.get(), m_machines.get(), m_tools.get(), engine));
        // The colour names the tool assignment rows show.
        app.setColorMap(new rv::tools::ColorMap(engine));
        // Lengths as the Prepare cards show them.
        app.setUnitFormatter(new rv::settings::UnitFormatter(engine));
        app.setVersionUpdater(m_updater.get());
        engine->rootContext()->setContextProperty("versionDocument", versionDocument());
        engine->rootContext()->setContextProperty("testQueue", m_queue.get());
        engine->rootContext()->setContextProperty("testLink", m_link.get());
        engine->rootContext()->setContextProperty("factoryResets", new FactoryResets(engine));
        engine->rootContext()->setContextProperty(
            "resetWithQueue", qEnvironmentVariable(kFactoryResetQueueEnv) != QLatin1String("0"));
        engine->rootContext()->setContextProperty("testFolder", m_files.filePath(QStringLiteral("written")));
        QDir().mkpath(m_files.filePath(QStringLiteral("written")));
        engine->rootContext()->setContextProperty("testLinkHold", new LinkHold(m_link.get(), engine));
        engine->rootContext()->setContextProperty("openedFolders", new OpenedFolders(engine));
        engine->rootContext()->setContextProperty(
            "scratchFolder", m_files.filePath(QStringLiteral("scratch")));
        auto *transports = new rv::plotter::RvUploadTransportManager(engine);
        transports->setSettings(m_settings.get());
        engine->rootContext()->setContextProperty("testTransports", transports);
    }

    void cleanupTestCase()
    {
        // The queue holds the link: it goes first.
        m_queue.reset();
        m_link.reset();
        m_controller.reset();
        m_updater.reset();
        m_profiles.reset();
        m_zFields.reset();
        m_tools.reset();
        m_machines.reset();
        m_settings.reset();
    }

private:
    QString versionDocument() const { return m_files.filePath(QStringLiteral("vantor.json")); }

    QTemporaryDir m_files;
    std::unique_ptr<rv::settings::JSettings> m_settings;
    std::unique_ptr<rv::settings::VersionManager> m_machines;
    std::unique_ptr<rv::tools::RvToolLibrary> m_tools;
    std::unique_ptr<rv::tools::RvProfileManager> m_profiles;
    std::unique_ptr<rv::settings::ZFieldBridge> m_zFields;
    std::unique_ptr<rv::app::JVersionUpdater> m_updater;
    std::unique_ptr<rv::queue::RvVantorJobQueue> m_queue;
    std::unique_ptr<rv::plottersim::HttpSim> m_controller;
    std::unique_ptr<rv::plotter::JNetworkManager> m_link;
};

QUICK_TEST_MAIN_WITH_SETUP(panels, PanelsTestSetup)

#include "PanelsTestMain.moc"
