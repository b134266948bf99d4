#include "app/AppContext.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/qqml.h>

#include "app/AppIdentity.h"
#include "app/AppServices.h"
#include "app/RecentFilesMenu.h"
#include "app/RvClipboardOpener.h"
#include "app/RvOpenableTypes.h"
#include "app/RvSupportStore.h"
#include "app/ShortcutText.h"
#include "app/SupportBundle.h"
#include "base/LocalPath.h"
#include "document/LayoutEdits.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/PreviewPicture.h"
#include "document/PrivateTempFiles.h"
#include "document/svgConverter.h"
#include "imagetool/PictorineBackend.h"
#include "plotter/JNetworkManager.h"
#include "plotter/RvUploadTransportManager.h"
#include "plotter/SdFilesModel.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "renderer/BezierRenderer.h"
#include "settings/FeatureLevel.h"
#include "settings/InternalOnlySettings.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"
#include "settings/UnitFormatter.h"
#include "settings/VersionManager.h"
#include "settings/ZFieldLabels.h"
#include "templateeditor/StrokeImeBridge.h"
#include "templateeditor/TemplateBoxItem.h"
#include "templateeditor/TemplateCanvasView.h"
#include "templateeditor/TemplateEditController.h"
#include "templateeditor/TemplateEditSession.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "templateeditor/TemplateInspectorModel.h"
#include "tools/ColorMap.h"
#include "tools/CppOwnership.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

// Generated from the module's declarations by qmltyperegistrar.
void qml_register_types_RivvelVantor();

namespace rv::app {

namespace {

constexpr int kMaxScreenWidthWithoutScreens = 3840;

// The tools area hands QML some parentless objects it keeps owning; it links
// no QtQml, so the marking that keeps the collector off them comes from here.
void keepToolObjectsFromCollector()
{
    rv::tools::setCppOwnershipMarker(
        [](QObject *object) { QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership); });
}

}  // namespace

AppContext::AppContext() = default;

AppContext::~AppContext()
{
    // Reverse member order; each pointer is cleared before its object goes,
    // so an object that reaches back while dying finds null.
    m_templateEditorSupport.reset();
    m_templateEditController.reset();
    m_projectManager.reset();
    m_layoutEdits.reset();
    m_uploadTransportManager.reset();
    m_clipboardOpener.reset();
    m_loadProgress.reset();
    m_svgConverter.reset();
    m_profileManager.reset();
    m_toolLibrary.reset();
    m_versionManager.reset();
    m_colorMap.reset();
    m_bezierGrouping.reset();
    m_zFieldBridge.reset();
    m_unitFormatter.reset();
    m_settings.reset();
}

std::unique_ptr<AppContext> AppContext::create(const Options &options)
{
    // Before anything computes a data folder, the tool library's included.
    if (options.testMode)
        QStandardPaths::setTestModeEnabled(true);

    // Before the tool library makes its first colour.
    keepToolObjectsFromCollector();

    // Owned at once: a constructor that throws deletes what was built so far.
    std::unique_ptr<AppContext> context(new AppContext);
    context->m_testMode = options.testMode;
    context->m_version = options.version;

    context->createSettings();
    context->m_unitFormatter = std::make_unique<rv::settings::UnitFormatter>();
    context->m_zFieldBridge = std::make_unique<rv::settings::ZFieldBridge>(context->m_settings.get());
    context->m_bezierGrouping = std::make_unique<rv::renderer::BezierGrouping>();
    context->m_colorMap = std::make_unique<rv::tools::ColorMap>();

    const int machineType = rv::settings::savedPlotterVersion();
    context->createVersionManager(machineType);
    context->createToolLibrary(machineType);
    context->createProfileManager(machineType);
    context->createConverter();
    context->createTemplateEditor();

    context->m_loadProgress = std::make_unique<rv::document::LoadProgressHelper>();
    context->m_svgConverter->setLoadProgressHelper(context->m_loadProgress.get());
    context->m_svgConverter->previewPicture().setTempFolder(rv::document::privateTempFolder());
    context->m_clipboardOpener = std::make_unique<RvClipboardOpener>();
    context->m_uploadTransportManager = std::make_unique<rv::plotter::RvUploadTransportManager>();
    context->m_uploadTransportManager->setSettings(context->m_settings.get());
    context->createProjectManager();
    return context;
}

void AppContext::createSettings()
{
    m_settings = std::make_unique<rv::settings::JSettings>();
    if (!m_settings->hasShowControl()) {
        // An existing install that never stored the switch had the controls on.
        // A fresh install stores "off" at once: its first run writes the
        // machine defaults, and the next start must not take it for an old one.
        if (m_settings->hasVersionedSettingsKeys())
            m_settings->setShowControl(true);
        else
            m_settings->setValue(
                rv::settings::JSettings::settingKey(rv::settings::SettingId::showControl), false);
    }
    if (!m_testMode)
        rv::settings::resetInternalOnlySettings(*m_settings, rv::settings::FeatureLevel::Public);
}

void AppContext::createVersionManager(int machineType)
{
    m_versionManager = std::make_unique<rv::settings::VersionManager>();
    m_versionManager->setVisibilityLevel(0);
    m_versionManager->setSettings(m_settings.get());
    if (machineType != 0)
        m_versionManager->setSelectedMachine(static_cast<rv::settings::Machine::MachineID>(machineType));
}

// Machine changes after start-up reach the library through its own
// connection to the version manager.
void AppContext::createToolLibrary(int machineType)
{
    m_toolLibrary = std::make_unique<rv::tools::RvToolLibrary>();
    m_toolLibrary->setVersionManager(m_versionManager.get());
    m_toolLibrary->setSettings(m_settings.get());
    m_toolLibrary->ensureCustomToolsGrouping();
    if (machineType != 0)
        m_toolLibrary->loadMachineDefaults(machineType);
}

// The saved machine selects its profile before QML exists; later machine
// changes follow through the version manager.
void AppContext::createProfileManager(int machineType)
{
    m_profileManager = std::make_unique<rv::tools::RvProfileManager>();
    m_profileManager->setSettings(m_settings.get());
    m_profileManager->setVersionManager(m_versionManager.get());
    m_profileManager->loadProfiles();
    if (machineType != 0)
        m_profileManager->setMachineType(machineType);
    rv::tools::RvProfileManager *profiles = m_profileManager.get();
    connect(m_versionManager.get(), &rv::settings::VersionManager::selectedMachineChanged, profiles,
        [profiles](rv::settings::Machine::MachineID machine) { profiles->setMachineType(machine); });
}

// The document controller draws into the one preview geometry QML sees.
void AppContext::createConverter()
{
    m_svgConverter = std::make_unique<rv::document::svgConverter>(m_bezierGrouping.get());
    m_svgConverter->setSettings(m_settings.get());
    m_svgConverter->setColorMap(m_colorMap.get());
    m_svgConverter->setVersionManager(m_versionManager.get());
    m_svgConverter->setToolLibrary(m_toolLibrary.get());
    m_svgConverter->setAppVersion(m_version);
    m_svgConverter->setPlotterConfigManager(plotterConfigManager());

    // A profile replaces the layout settings wholesale: no recorded step describes them any more.
    connect(m_profileManager.get(), &rv::tools::RvProfileManager::settingsApplied, m_svgConverter.get(),
        &rv::document::svgConverter::onLayoutSettingsReplaced);
    m_layoutEdits = std::make_unique<rv::document::LayoutEdits>(m_settings.get(), m_svgConverter.get());
}

// One controller and one support object for the whole run; the controller
// follows the tool library from here on.
void AppContext::createTemplateEditor()
{
    m_templateEditController
        = std::make_unique<rv::templateeditor::TemplateEditController>(m_svgConverter.get());
    m_templateEditController->setToolLibrary(m_toolLibrary.get());
    m_templateEditorSupport = std::make_unique<rv::templateeditor::TemplateEditorSupport>(
        m_svgConverter.get(), m_versionManager->materialExtentModel());
    m_templateEditorSupport->setSettings(m_settings.get());
}

// The support folder lives up here: the manager gets its slice as a function.
void AppContext::createProjectManager()
{
    m_projectManager = std::make_unique<project::ProjectFileManager>();
    m_projectManager->setSettings(m_settings.get());
    m_projectManager->setConverter(m_svgConverter.get());
    m_projectManager->setToolLibrary(m_toolLibrary.get());
    m_projectManager->setApplicationVersion(m_version);
    m_projectManager->setVersionManager(m_versionManager.get());
    m_projectManager->setProfileManager(m_profileManager.get());
    m_projectManager->setLoadProgress(m_loadProgress.get());
    m_projectManager->setSupportSliceSource([](const QVariantMap &environment, const QStringList &files) {
        project::ProjectSupportSlice slice;
        for (const SupportSliceEntry &entry :
            collectProjectSupportSlice(RvSupportStore::defaultRoot(), environment, files))
            slice.append({entry.archivePath, entry.contents});
        return slice;
    });
    m_projectManager->connectStateTracking();
}

rv::settings::PlotterConfigManager *AppContext::plotterConfigManager() const
{
    return m_versionManager ? m_versionManager->plotterConfigManager() : nullptr;
}

void AppContext::registerQmlTypes()
{
    // Every C++ type QML uses by name: module "RivvelVantor" (QmlForeignTypes.h
    // and the application's own classes).
    qml_register_types_RivvelVantor();
    keepToolObjectsFromCollector();

    // The link manager's signal argument types, for connections made by signature.
    qRegisterMetaType<rv::plotter::JNetworkManager::Transport>("JNetworkManager::Transport");
    qRegisterMetaType<rv::plotter::JNetworkManager::UploadState>("JNetworkManager::UploadState");
    qRegisterMetaType<rv::plotter::JNetworkManager::WifiProbeState>("JNetworkManager::WifiProbeState");
    qRegisterMetaType<rv::plotter::JNetworkManager::WifiConnState>("JNetworkManager::WifiConnState");
    qRegisterMetaType<rv::plotter::JNetworkManager::RestartKind>("JNetworkManager::RestartKind");
}

void AppContext::fillAppServices(QQmlEngine &engine)
{
    // QML modules built into the resources (the image tool's styled controls).
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppServices &app = AppServices::of(engine);
    app.setSettings(m_settings.get());
    app.setUnitFormatter(m_unitFormatter.get());
    app.setZFieldBridge(m_zFieldBridge.get());
    app.setColorMap(m_colorMap.get());
    app.setVersionManager(m_versionManager.get());
    app.setPlotterConfig(plotterConfigManager());
    app.setToolLibrary(m_toolLibrary.get());
    app.setProfileManager(m_profileManager.get());
    app.setBezierGrouping(m_bezierGrouping.get());
    app.setSvgConverter(m_svgConverter.get());
    app.setTemplateEditController(m_templateEditController.get());
    app.setTemplateEditorSupport(m_templateEditorSupport.get());
    app.setLayoutHistory(m_svgConverter->layoutHistory());
    app.setLayoutEdits(m_layoutEdits.get());
    app.setLoadProgress(m_loadProgress.get());
    app.setClipboardOpener(m_clipboardOpener.get());
    app.setUploadTransportManager(m_uploadTransportManager.get());
    app.setProjectManager(m_projectManager.get());
    app.setAppContext(this);

    const std::array<int, 3> version = splitAppVersion(m_version);
    app.setAppVersionMajor(version[0]);
    app.setAppVersionMinor(version[1]);
    app.setAppVersionPatch(version[2]);
    app.setVersionText(QStringLiteral("Rivvel Vantor Software - %1").arg(m_version));
    app.setVersionNumber(m_version);
    app.setDisplayName(QStringLiteral("Rivvel Vantor %1").arg(m_version));
#if defined(Q_OS_LINUX)
    app.setIsLinux(true);
#elif defined(Q_OS_MACOS)
    app.setIsMacOS(true);
#elif defined(Q_OS_WIN)
    app.setIsWindows(true);
#endif
    app.setMaxScreenWidth(kMaxScreenWidthWithoutScreens);
    app.setQtVersion(QStringLiteral(QT_VERSION_STR));
    app.setAboutText(QStringLiteral("Test mode"));
    app.setTutorialText(QStringLiteral("Test mode"));
}

QString AppContext::tempLocation() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

bool AppContext::ensureDirectory(const QString &path) const
{
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

}  // namespace rv::app
