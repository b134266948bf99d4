/*
 * Hands out the per-engine singleton that QML knows as App and keeps its stored objects and values
 * in step with the bindings that read them. C++ reaches the instance through of(), which has the
 * engine build it with create() on first use. Each setter passes its member, the new value and its
 * own signal to one of two assign() templates, which store and announce real changes only. The
 * pointer getters are defined here and not in the header because QPointer casts from QObject to
 * the concrete class, and that cast needs the full definitions included below.
 */
#include "app/AppServices.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

#include "app/AppContext.h"
#include "app/FileOpenEventHandler.h"
#include "app/JUrlOpener.h"
#include "app/JVersionUpdater.h"
#include "app/RvClipboardOpener.h"
#include "app/RvModalRegistry.h"
#include "app/RvQuitIntent.h"
#include "app/RvRelaunchRequest.h"
#include "app/SessionLogger.h"
#include "document/LayoutEdits.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JPlotterDiscovery.h"
#include "plotter/RvUploadTransportManager.h"
#include "project/ProjectFileManager.h"
#include "queue/RvVantorJobQueue.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/UnitFormatter.h"
#include "settings/VersionManager.h"
#include "settings/ZFieldLabels.h"
#include "templateeditor/TemplateEditController.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "tools/ColorMap.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

// Generated from the module's declarations by qmltyperegistrar.
void qml_register_types_RivvelVantor();

namespace rv::app {

// Leaves the pointers null, the numbers zero, the flags false and the strings and the map empty; a
// binding evaluated before the setters have run reads these starting values.
AppServices::AppServices(QObject *parent)
    : QObject(parent)
{ }

// The engine calls this factory when App is first needed, from QML or from of(). The script engine
// argument belongs to the signature Qt expects and isn't used.
AppServices *AppServices::create(QQmlEngine *engine, QJSEngine *)
{
    // With the engine as parent the instance can't outlive it, so a reference obtained from of()
    // ends with the engine. The objects put into the instance are not its children and are not
    // deleted with it.
    return new AppServices(engine);
}

// Finds the type id, registers the module if the lookup fails, and lets the engine return its
// instance. Repeated calls with one engine give the same object; two engines have separate
// instances with separate values.
AppServices &AppServices::of(QQmlEngine &engine)
{
    // The name must agree with QML_NAMED_ELEMENT in the class, and the module and version with
    // what the registration declares. qmlTypeId gives -1 when nothing matches.
    int type = qmlTypeId("RivvelVantor", 1, 0, "App");
    if (type < 0) {
        // C++ can get here before anything has registered the module. The id exists only after
        // registration, so the lookup has to run a second time; without it type would still be
        // negative.
        qml_register_types_RivvelVantor();
        type = qmlTypeId("RivvelVantor", 1, 0, "App");
    }
    // The first call for an engine makes the instance through create(). The template argument
    // casts the result from QObject and gives null if the id stands for another class.
    auto *services = engine.singletonInstance<AppServices *>(type);
    Q_ASSERT(services);
    return *services;
}

// Serves the plain values: int, bool, QString and QVariantMap. With the major version at its
// starting 0, setting 2 stores it and emits once, and setting 2 again does nothing.
template <typename T> void AppServices::assign(T &member, const T &value, void (AppServices::*changed)())
{
    // Without this test a repeated value would make QML evaluate its bindings again for nothing,
    // and a handler that sets the same value again would recurse without end.
    if (member == value)
        return;
    // Stored before the signal goes out: directly connected handlers run inside the emit and read
    // the new value back through the getter.
    member = value;
    // A signal is an ordinary member function, so the pointer to it is called on this object; emit
    // is only a marker.
    emit(this->*changed)();
}

// Serves the object pointers. A QPointer member and a raw pointer argument would give the other
// overload two different types for T, so only this one fits. The object replaced here is not
// deleted; that stays with its owner.
template <typename T> void AppServices::assign(QPointer<T> &member, T *value, void (AppServices::*changed)())
{
    // The QPointer compares as the object it tracks now. Once that object is deleted it compares
    // as null, so setting null afterwards is no change and emits nothing. An owner that wants
    // bindings to let go has to set null first and delete second.
    if (member == value)
        return;
    member = value;
    emit(this->*changed)();
}

// Null before the first set and again once the object has been destroyed, as with the other
// pointer getters below.
rv::settings::JSettings *AppServices::settings() const
{
    return m_settings;
}

rv::settings::UnitFormatter *AppServices::unitFormatter() const
{
    return m_unitFormatter;
}

rv::settings::ZFieldBridge *AppServices::zFieldBridge() const
{
    return m_zFieldBridge;
}

rv::tools::ColorMap *AppServices::colorMap() const
{
    return m_colorMap;
}

rv::settings::VersionManager *AppServices::versionManager() const
{
    return m_versionManager;
}

rv::settings::PlotterConfigManager *AppServices::plotterConfig() const
{
    return m_plotterConfig;
}

rv::tools::RvToolLibrary *AppServices::toolLibrary() const
{
    return m_toolLibrary;
}

rv::tools::RvProfileManager *AppServices::profileManager() const
{
    return m_profileManager;
}

rv::renderer::BezierGrouping *AppServices::bezierGrouping() const
{
    return m_bezierGrouping;
}

rv::document::svgConverter *AppServices::svgConverter() const
{
    return m_svgConverter;
}

rv::templateeditor::TemplateEditController *AppServices::templateEditController() const
{
    return m_templateEditController;
}

rv::templateeditor::TemplateEditorSupport *AppServices::templateEditorSupport() const
{
    return m_templateEditorSupport;
}

rv::document::LayoutHistory *AppServices::layoutHistory() const
{
    return m_layoutHistory;
}

rv::document::LayoutEdits *AppServices::layoutEdits() const
{
    return m_layoutEdits;
}

rv::document::LoadProgressHelper *AppServices::loadProgress() const
{
    return m_loadProgress;
}

rv::app::RvClipboardOpener *AppServices::clipboardOpener() const
{
    return m_clipboardOpener;
}

rv::plotter::RvUploadTransportManager *AppServices::uploadTransportManager() const
{
    return m_uploadTransportManager;
}

rv::project::ProjectFileManager *AppServices::projectManager() const
{
    return m_projectManager;
}

rv::app::AppContext *AppServices::appContext() const
{
    return m_appContext;
}

rv::app::FileOpenEventHandler *AppServices::fileOpenHandler() const
{
    return m_fileOpenHandler;
}

rv::app::RvModalRegistry *AppServices::modalRegistry() const
{
    return m_modalRegistry;
}

rv::app::JUrlOpener *AppServices::urlOpener() const
{
    return m_urlOpener;
}

rv::app::RvQuitIntent *AppServices::quitIntent() const
{
    return m_quitIntent;
}

rv::app::RvRelaunchRequest *AppServices::relaunchRequest() const
{
    return m_relaunchRequest;
}

rv::app::SessionLogger *AppServices::sessionLogger() const
{
    return m_sessionLogger;
}

rv::app::JVersionUpdater *AppServices::versionUpdater() const
{
    return m_versionUpdater;
}

rv::plotter::JNetworkManager *AppServices::networkManager() const
{
    return m_networkManager;
}

rv::queue::RvVantorJobQueue *AppServices::vantorJobQueue() const
{
    return m_vantorJobQueue;
}

rv::plotter::JPlotterDiscovery *AppServices::plotterDiscovery() const
{
    return m_plotterDiscovery;
}

// The object should be fully set up before it is passed in, since a binding can use it as soon as
// the signal goes out. The same goes for the other pointer setters.
void AppServices::setSettings(rv::settings::JSettings *value)
{
    assign(m_settings, value, &AppServices::settingsChanged);
}

void AppServices::setUnitFormatter(rv::settings::UnitFormatter *value)
{
    assign(m_unitFormatter, value, &AppServices::unitFormatterChanged);
}

void AppServices::setZFieldBridge(rv::settings::ZFieldBridge *value)
{
    assign(m_zFieldBridge, value, &AppServices::zFieldBridgeChanged);
}

void AppServices::setColorMap(rv::tools::ColorMap *value)
{
    assign(m_colorMap, value, &AppServices::colorMapChanged);
}

void AppServices::setVersionManager(rv::settings::VersionManager *value)
{
    assign(m_versionManager, value, &AppServices::versionManagerChanged);
}

void AppServices::setPlotterConfig(rv::settings::PlotterConfigManager *value)
{
    assign(m_plotterConfig, value, &AppServices::plotterConfigChanged);
}

void AppServices::setToolLibrary(rv::tools::RvToolLibrary *value)
{
    assign(m_toolLibrary, value, &AppServices::toolLibraryChanged);
}

void AppServices::setProfileManager(rv::tools::RvProfileManager *value)
{
    assign(m_profileManager, value, &AppServices::profileManagerChanged);
}

void AppServices::setBezierGrouping(rv::renderer::BezierGrouping *value)
{
    assign(m_bezierGrouping, value, &AppServices::bezierGroupingChanged);
}

void AppServices::setSvgConverter(rv::document::svgConverter *value)
{
    assign(m_svgConverter, value, &AppServices::svgConverterChanged);
}

void AppServices::setTemplateEditController(rv::templateeditor::TemplateEditController *value)
{
    assign(m_templateEditController, value, &AppServices::templateEditControllerChanged);
}

void AppServices::setTemplateEditorSupport(rv::templateeditor::TemplateEditorSupport *value)
{
    assign(m_templateEditorSupport, value, &AppServices::templateEditorSupportChanged);
}

void AppServices::setLayoutHistory(rv::document::LayoutHistory *value)
{
    assign(m_layoutHistory, value, &AppServices::layoutHistoryChanged);
}

void AppServices::setLayoutEdits(rv::document::LayoutEdits *value)
{
    assign(m_layoutEdits, value, &AppServices::layoutEditsChanged);
}

void AppServices::setLoadProgress(rv::document::LoadProgressHelper *value)
{
    assign(m_loadProgress, value, &AppServices::loadProgressChanged);
}

void AppServices::setClipboardOpener(rv::app::RvClipboardOpener *value)
{
    assign(m_clipboardOpener, value, &AppServices::clipboardOpenerChanged);
}

void AppServices::setUploadTransportManager(rv::plotter::RvUploadTransportManager *value)
{
    assign(m_uploadTransportManager, value, &AppServices::uploadTransportManagerChanged);
}

void AppServices::setProjectManager(rv::project::ProjectFileManager *value)
{
    assign(m_projectManager, value, &AppServices::projectManagerChanged);
}

void AppServices::setAppContext(rv::app::AppContext *value)
{
    assign(m_appContext, value, &AppServices::appContextChanged);
}

void AppServices::setFileOpenHandler(rv::app::FileOpenEventHandler *value)
{
    assign(m_fileOpenHandler, value, &AppServices::fileOpenHandlerChanged);
}

void AppServices::setModalRegistry(rv::app::RvModalRegistry *value)
{
    assign(m_modalRegistry, value, &AppServices::modalRegistryChanged);
}

void AppServices::setUrlOpener(rv::app::JUrlOpener *value)
{
    assign(m_urlOpener, value, &AppServices::urlOpenerChanged);
}

void AppServices::setQuitIntent(rv::app::RvQuitIntent *value)
{
    assign(m_quitIntent, value, &AppServices::quitIntentChanged);
}

void AppServices::setRelaunchRequest(rv::app::RvRelaunchRequest *value)
{
    assign(m_relaunchRequest, value, &AppServices::relaunchRequestChanged);
}

void AppServices::setSessionLogger(rv::app::SessionLogger *value)
{
    assign(m_sessionLogger, value, &AppServices::sessionLoggerChanged);
}

void AppServices::setVersionUpdater(rv::app::JVersionUpdater *value)
{
    assign(m_versionUpdater, value, &AppServices::versionUpdaterChanged);
}

// The process entry calls this last in createNetworkManager, when the link already has its
// settings, diagnostics and discovery.
void AppServices::setNetworkManager(rv::plotter::JNetworkManager *value)
{
    assign(m_networkManager, value, &AppServices::networkManagerChanged);
}

// At shutdown this gets null before the link's setter does, because the queue was given a pointer
// to the link.
void AppServices::setVantorJobQueue(rv::queue::RvVantorJobQueue *value)
{
    assign(m_vantorJobQueue, value, &AppServices::vantorJobQueueChanged);
}

// Set before the link exists, because createNetworkManager takes a reference to the discovery.
void AppServices::setPlotterDiscovery(rv::plotter::JPlotterDiscovery *value)
{
    assign(m_plotterDiscovery, value, &AppServices::plotterDiscoveryChanged);
}

// QVariantMap compares by keys and values, so an equal map built anew emits nothing. Changing only
// effectivePercent from 100 to 125 replaces the whole map and emits once.
void AppServices::setUiScaleStartup(const QVariantMap &value)
{
    assign(m_uiScaleStartup, value, &AppServices::uiScaleStartupChanged);
}

void AppServices::setAppVersionMajor(int value)
{
    assign(m_appVersionMajor, value, &AppServices::appVersionMajorChanged);
}

void AppServices::setAppVersionMinor(int value)
{
    assign(m_appVersionMinor, value, &AppServices::appVersionMinorChanged);
}

void AppServices::setAppVersionPatch(int value)
{
    assign(m_appVersionPatch, value, &AppServices::appVersionPatchChanged);
}

void AppServices::setVersionText(const QString &value)
{
    assign(m_versionText, value, &AppServices::versionTextChanged);
}

void AppServices::setVersionNumber(const QString &value)
{
    assign(m_versionNumber, value, &AppServices::versionNumberChanged);
}

void AppServices::setDisplayName(const QString &value)
{
    assign(m_displayName, value, &AppServices::displayNameChanged);
}

void AppServices::setQtVersion(const QString &value)
{
    assign(m_qtVersion, value, &AppServices::qtVersionChanged);
}

// A help file that can't be opened arrives as an empty string, which equals the starting value, so
// nothing is emitted.
void AppServices::setAboutText(const QString &value)
{
    assign(m_aboutText, value, &AppServices::aboutTextChanged);
}

void AppServices::setTutorialText(const QString &value)
{
    assign(m_tutorialText, value, &AppServices::tutorialTextChanged);
}

void AppServices::setIsLinux(bool value)
{
    assign(m_isLinux, value, &AppServices::isLinuxChanged);
}

void AppServices::setIsMacOS(bool value)
{
    assign(m_isMacOS, value, &AppServices::isMacOSChanged);
}

void AppServices::setIsWindows(bool value)
{
    assign(m_isWindows, value, &AppServices::isWindowsChanged);
}

// With no screens the entry passes 0, which equals the starting value and emits nothing.
void AppServices::setMaxScreenWidth(int value)
{
    assign(m_maxScreenWidth, value, &AppServices::maxScreenWidthChanged);
}

}  // namespace rv::app
