/*
 * Declares the object through which QML reads what C++ has set up. The properties have a getter
 * and a change signal but no WRITE, and the setters are neither slots nor invokable, so data flows
 * from C++ to QML only. A setter stores through assign(), which emits the property's signal, and
 * the bindings then call the getter again. The service classes are only declared here and held in
 * QPointer, so including this header doesn't pull in theirs. An object has to outlive its use in
 * QML or be set back to null before it is deleted.
 */
#pragma once

// The application's objects and values as QML reads them: the singleton App
// of the module "RivvelVantor", one per engine. The process entry (or a
// test) fills it before QML loads; it owns nothing, and a property whose
// object is gone or not made in this run reads null.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Only pointers and references to the two engines appear below, so declarations are enough.
class QJSEngine;
class QQmlEngine;

namespace rv::document {
// Adding a service takes a declaration here, its header in the Q_MOC_INCLUDE list and in the .cpp,
// then a property, a getter, a setter, a signal and a QPointer member.
class LayoutEdits;
class LayoutHistory;
class LoadProgressHelper;
class svgConverter;
}  // namespace rv::document
namespace rv::plotter {
class JNetworkManager;
class JPlotterDiscovery;
class RvUploadTransportManager;
}  // namespace rv::plotter
namespace rv::project {
class ProjectFileManager;
}  // namespace rv::project
namespace rv::queue {
class RvVantorJobQueue;
}  // namespace rv::queue
namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer
namespace rv::settings {
class JSettings;
class PlotterConfigManager;
class UnitFormatter;
class VersionManager;
// No header carries this class's name; the moc list has settings/ZFieldLabels.h in its place,
// between those of the unit formatter and the colour map.
class ZFieldBridge;
}  // namespace rv::settings
namespace rv::templateeditor {
class TemplateEditController;
class TemplateEditorSupport;
}  // namespace rv::templateeditor
namespace rv::tools {
class ColorMap;
class RvProfileManager;
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::app {

class AppContext;
class FileOpenEventHandler;
class JUrlOpener;
class RvQuitIntent;
class RvRelaunchRequest;
class JVersionUpdater;
class RvClipboardOpener;
class RvModalRegistry;
class SessionLogger;

// The pointer properties name classes that are only declared above, while the code moc generates
// needs their full definitions to treat them as QObject pointers. The Q_MOC_INCLUDE list gives the
// headers to that code alone, so a new pointer property needs its header there too.
class AppServices : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_MOC_INCLUDE("settings/JSettings.h")
    Q_MOC_INCLUDE("settings/UnitFormatter.h")
    Q_MOC_INCLUDE("settings/ZFieldLabels.h")
    Q_MOC_INCLUDE("tools/ColorMap.h")
    Q_MOC_INCLUDE("settings/VersionManager.h")
    Q_MOC_INCLUDE("settings/PlotterConfigManager.h")
    Q_MOC_INCLUDE("tools/RvToolLibrary.h")
    Q_MOC_INCLUDE("tools/profiles/RvProfileManager.h")
    Q_MOC_INCLUDE("renderer/BezierGrouping.h")
    Q_MOC_INCLUDE("document/svgConverter.h")
    Q_MOC_INCLUDE("templateeditor/TemplateEditController.h")
    Q_MOC_INCLUDE("templateeditor/TemplateEditorSupport.h")
    Q_MOC_INCLUDE("document/LayoutHistory.h")
    Q_MOC_INCLUDE("document/LayoutEdits.h")
    Q_MOC_INCLUDE("document/LoadProgressHelper.h")
    Q_MOC_INCLUDE("app/RvClipboardOpener.h")
    Q_MOC_INCLUDE("plotter/RvUploadTransportManager.h")
    Q_MOC_INCLUDE("project/ProjectFileManager.h")
    Q_MOC_INCLUDE("app/AppContext.h")
    Q_MOC_INCLUDE("app/FileOpenEventHandler.h")
    Q_MOC_INCLUDE("app/RvModalRegistry.h")
    Q_MOC_INCLUDE("app/JUrlOpener.h")
    Q_MOC_INCLUDE("app/RvQuitIntent.h")
    Q_MOC_INCLUDE("app/RvRelaunchRequest.h")
    Q_MOC_INCLUDE("app/SessionLogger.h")
    Q_MOC_INCLUDE("app/JVersionUpdater.h")
    Q_MOC_INCLUDE("plotter/JNetworkManager.h")
    Q_MOC_INCLUDE("queue/RvVantorJobQueue.h")
    Q_MOC_INCLUDE("plotter/JPlotterDiscovery.h")
    // The application context's objects.
    Q_PROPERTY(rv::settings::JSettings *settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(rv::settings::UnitFormatter *unitFormatter READ unitFormatter NOTIFY unitFormatterChanged)
    Q_PROPERTY(rv::settings::ZFieldBridge *zFieldBridge READ zFieldBridge NOTIFY zFieldBridgeChanged)
    Q_PROPERTY(rv::tools::ColorMap *colorMap READ colorMap NOTIFY colorMapChanged)
    Q_PROPERTY(rv::settings::VersionManager *versionManager READ versionManager NOTIFY versionManagerChanged)
    Q_PROPERTY(
        rv::settings::PlotterConfigManager *plotterConfig READ plotterConfig NOTIFY plotterConfigChanged)
    Q_PROPERTY(rv::tools::RvToolLibrary *toolLibrary READ toolLibrary NOTIFY toolLibraryChanged)
    Q_PROPERTY(rv::tools::RvProfileManager *profileManager READ profileManager NOTIFY profileManagerChanged)
    Q_PROPERTY(rv::renderer::BezierGrouping *bezierGrouping READ bezierGrouping NOTIFY bezierGroupingChanged)
    Q_PROPERTY(rv::document::svgConverter *svgConverter READ svgConverter NOTIFY svgConverterChanged)
    Q_PROPERTY(rv::templateeditor::TemplateEditController *templateEditController READ templateEditController
            NOTIFY templateEditControllerChanged)
    Q_PROPERTY(rv::templateeditor::TemplateEditorSupport *templateEditorSupport READ templateEditorSupport
            NOTIFY templateEditorSupportChanged)
    Q_PROPERTY(rv::document::LayoutHistory *layoutHistory READ layoutHistory NOTIFY layoutHistoryChanged)
    Q_PROPERTY(rv::document::LayoutEdits *layoutEdits READ layoutEdits NOTIFY layoutEditsChanged)
    Q_PROPERTY(rv::document::LoadProgressHelper *loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(rv::app::RvClipboardOpener *clipboardOpener READ clipboardOpener NOTIFY clipboardOpenerChanged)
    Q_PROPERTY(rv::plotter::RvUploadTransportManager *uploadTransportManager READ uploadTransportManager
            NOTIFY uploadTransportManagerChanged)
    Q_PROPERTY(
        rv::project::ProjectFileManager *projectManager READ projectManager NOTIFY projectManagerChanged)
    Q_PROPERTY(rv::app::AppContext *appContext READ appContext NOTIFY appContextChanged)
    // The process entry's objects; the link manager, the job queue and the
    // discovery go back to null at shutdown, before they are deleted.
    Q_PROPERTY(
        rv::app::FileOpenEventHandler *fileOpenHandler READ fileOpenHandler NOTIFY fileOpenHandlerChanged)
    Q_PROPERTY(rv::app::RvModalRegistry *modalRegistry READ modalRegistry NOTIFY modalRegistryChanged)
    Q_PROPERTY(rv::app::JUrlOpener *urlOpener READ urlOpener NOTIFY urlOpenerChanged)
    Q_PROPERTY(rv::app::RvQuitIntent *quitIntent READ quitIntent NOTIFY quitIntentChanged)
    Q_PROPERTY(rv::app::RvRelaunchRequest *relaunchRequest READ relaunchRequest NOTIFY relaunchRequestChanged)
    Q_PROPERTY(rv::app::SessionLogger *sessionLogger READ sessionLogger NOTIFY sessionLoggerChanged)
    Q_PROPERTY(rv::app::JVersionUpdater *versionUpdater READ versionUpdater NOTIFY versionUpdaterChanged)
    Q_PROPERTY(rv::plotter::JNetworkManager *networkManager READ networkManager NOTIFY networkManagerChanged)
    Q_PROPERTY(rv::queue::RvVantorJobQueue *vantorJobQueue READ vantorJobQueue NOTIFY vantorJobQueueChanged)
    Q_PROPERTY(
        rv::plotter::JPlotterDiscovery *plotterDiscovery READ plotterDiscovery NOTIFY plotterDiscoveryChanged)
    // Values: the start-up interface scale ("effectivePercent",
    // "developerOverride"), the version, the platform, the widest screen and
    // the help texts.
    Q_PROPERTY(QVariantMap uiScaleStartup READ uiScaleStartup NOTIFY uiScaleStartupChanged)
    Q_PROPERTY(int appVersionMajor READ appVersionMajor NOTIFY appVersionMajorChanged)
    Q_PROPERTY(int appVersionMinor READ appVersionMinor NOTIFY appVersionMinorChanged)
    Q_PROPERTY(int appVersionPatch READ appVersionPatch NOTIFY appVersionPatchChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(QString versionNumber READ versionNumber NOTIFY versionNumberChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString qtVersion READ qtVersion NOTIFY qtVersionChanged)
    Q_PROPERTY(QString aboutText READ aboutText NOTIFY aboutTextChanged)
    Q_PROPERTY(QString tutorialText READ tutorialText NOTIFY tutorialTextChanged)
    Q_PROPERTY(bool isLinux READ isLinux NOTIFY isLinuxChanged)
    Q_PROPERTY(bool isMacOS READ isMacOS NOTIFY isMacOSChanged)
    Q_PROPERTY(bool isWindows READ isWindows NOTIFY isWindowsChanged)
    Q_PROPERTY(int maxScreenWidth READ maxScreenWidth NOTIFY maxScreenWidthChanged)

public:
    // Qt 6.4 calls a singleton's own factory only when it can't be
    // default-constructed.
    static AppServices *create(QQmlEngine *engine, QJSEngine *);
    // The engine's instance, made on first use; the module is registered
    // when it isn't yet.
    static AppServices &of(QQmlEngine &engine);

    // Reading an object through a property leaves its ownership in C++: the QML engine doesn't
    // garbage-collect it. A C++ caller should fetch the pointer when it needs it, since a kept raw
    // pointer isn't cleared when the object goes.
    rv::settings::JSettings *settings() const;
    rv::settings::UnitFormatter *unitFormatter() const;
    rv::settings::ZFieldBridge *zFieldBridge() const;
    rv::tools::ColorMap *colorMap() const;
    rv::settings::VersionManager *versionManager() const;
    rv::settings::PlotterConfigManager *plotterConfig() const;
    rv::tools::RvToolLibrary *toolLibrary() const;
    rv::tools::RvProfileManager *profileManager() const;
    rv::renderer::BezierGrouping *bezierGrouping() const;
    // Inside this class the bare name svgConverter means this method; the type of the same name
    // needs its namespace.
    rv::document::svgConverter *svgConverter() const;
    rv::templateeditor::TemplateEditController *templateEditController() const;
    rv::templateeditor::TemplateEditorSupport *templateEditorSupport() const;
    rv::document::LayoutHistory *layoutHistory() const;
    rv::document::LayoutEdits *layoutEdits() const;
    rv::document::LoadProgressHelper *loadProgress() const;
    rv::app::RvClipboardOpener *clipboardOpener() const;
    rv::plotter::RvUploadTransportManager *uploadTransportManager() const;
    rv::project::ProjectFileManager *projectManager() const;
    rv::app::AppContext *appContext() const;
    // The entry makes this handler a child of the application object, so it is still there while
    // the engine is taken down.
    rv::app::FileOpenEventHandler *fileOpenHandler() const;
    rv::app::RvModalRegistry *modalRegistry() const;
    rv::app::JUrlOpener *urlOpener() const;
    rv::app::RvQuitIntent *quitIntent() const;
    rv::app::RvRelaunchRequest *relaunchRequest() const;
    // The logger comes from the session diagnostics, which are made before the application object
    // and outlive the engine.
    rv::app::SessionLogger *sessionLogger() const;
    rv::app::JVersionUpdater *versionUpdater() const;
    // Null until the entry has built the link, and null again during shutdown while the QML engine
    // still exists. Bindings on it must accept null at both ends; the same holds for the job queue
    // and the discovery.
    rv::plotter::JNetworkManager *networkManager() const;
    rv::queue::RvVantorJobQueue *vantorJobQueue() const;
    rv::plotter::JPlotterDiscovery *plotterDiscovery() const;
    // Returns a copy, so changing the result doesn't change the stored map. Before the first set
    // the map has no entries, and looking up effectivePercent in QML gives undefined.
    QVariantMap uiScaleStartup() const { return m_uiScaleStartup; }
    // The three version numbers are set one at a time, each with its own signal. Going from 1.9 to
    // 2.0 with the major number first, a handler of the first signal reads 2 and 9 together; code
    // that compares versions should allow for that.
    int appVersionMajor() const { return m_appVersionMajor; }
    int appVersionMinor() const { return m_appVersionMinor; }
    int appVersionPatch() const { return m_appVersionPatch; }
    // Stored as given: nothing here derives this text from the version numbers or checks it
    // against them, so whoever fills the object has to keep them in agreement.
    QString versionText() const { return m_versionText; }
    QString versionNumber() const { return m_versionNumber; }
    // The entry joins the application's display name and the bare version with a space, so a name
    // of Foo and a version of 1.2 read as Foo 1.2.
    QString displayName() const { return m_displayName; }
    // Filled from qVersion(), which reports the Qt library loaded at run time, not the one the
    // program was built against.
    QString qtVersion() const { return m_qtVersion; }
    // The entry reads this and the tutorial text from the program's resources once at start; an
    // empty result can also mean that the file couldn't be opened.
    QString aboutText() const { return m_aboutText; }
    QString tutorialText() const { return m_tutorialText; }
    // The three platform flags are independent: setting one doesn't clear the others, and all are
    // false until they are set.
    bool isLinux() const { return m_isLinux; }
    bool isMacOS() const { return m_isMacOS; }
    bool isWindows() const { return m_isWindows; }
    // The width of the widest single screen, not of the whole desktop: screens of 1920 and 2560
    // give 2560. It is in Qt's device-independent pixels and is measured at start, so a screen
    // plugged in later doesn't change it.
    int maxScreenWidth() const { return m_maxScreenWidth; }

    // Setters take no ownership, and passing null withdraws an object. Signals go out before a
    // setter returns, so directly connected handlers have finished by then.
    void setSettings(rv::settings::JSettings *value);
    void setUnitFormatter(rv::settings::UnitFormatter *value);
    void setZFieldBridge(rv::settings::ZFieldBridge *value);
    void setColorMap(rv::tools::ColorMap *value);
    void setVersionManager(rv::settings::VersionManager *value);
    void setPlotterConfig(rv::settings::PlotterConfigManager *value);
    void setToolLibrary(rv::tools::RvToolLibrary *value);
    void setProfileManager(rv::tools::RvProfileManager *value);
    void setBezierGrouping(rv::renderer::BezierGrouping *value);
    void setSvgConverter(rv::document::svgConverter *value);
    void setTemplateEditController(rv::templateeditor::TemplateEditController *value);
    void setTemplateEditorSupport(rv::templateeditor::TemplateEditorSupport *value);
    void setLayoutHistory(rv::document::LayoutHistory *value);
    void setLayoutEdits(rv::document::LayoutEdits *value);
    void setLoadProgress(rv::document::LoadProgressHelper *value);
    void setClipboardOpener(rv::app::RvClipboardOpener *value);
    void setUploadTransportManager(rv::plotter::RvUploadTransportManager *value);
    void setProjectManager(rv::project::ProjectFileManager *value);
    void setAppContext(rv::app::AppContext *value);
    // The entry calls this before the root QML file is loaded, so the first bindings already find
    // the handler.
    void setFileOpenHandler(rv::app::FileOpenEventHandler *value);
    void setModalRegistry(rv::app::RvModalRegistry *value);
    void setUrlOpener(rv::app::JUrlOpener *value);
    void setQuitIntent(rv::app::RvQuitIntent *value);
    void setRelaunchRequest(rv::app::RvRelaunchRequest *value);
    void setSessionLogger(rv::app::SessionLogger *value);
    void setVersionUpdater(rv::app::JVersionUpdater *value);
    // Pass null before deleting the link. A QPointer is cleared only in the QObject destructor,
    // after the link's own destructor has run, so a binding evaluated in between would still get
    // the half-destroyed object.
    void setNetworkManager(rv::plotter::JNetworkManager *value);
    void setVantorJobQueue(rv::queue::RvVantorJobQueue *value);
    // The discovery is the first of the three to be withdrawn at shutdown, followed by the job
    // queue and then the link.
    void setPlotterDiscovery(rv::plotter::JPlotterDiscovery *value);
    // Replaces the whole map and merges nothing: a map with only one of the two keys drops the
    // other.
    void setUiScaleStartup(const QVariantMap &value);
    void setAppVersionMajor(int value);
    void setAppVersionMinor(int value);
    void setAppVersionPatch(int value);
    void setVersionText(const QString &value);
    void setVersionNumber(const QString &value);
    void setDisplayName(const QString &value);
    void setQtVersion(const QString &value);
    void setAboutText(const QString &value);
    void setTutorialText(const QString &value);
    void setIsLinux(bool value);
    void setIsMacOS(bool value);
    void setIsWindows(bool value);
    // Takes the number as given; there is no range check here.
    void setMaxScreenWidth(int value);

signals:
    // The signals carry no arguments, so one pointer type, void (AppServices::*)(), fits them all
    // and assign() can take any of them. Receivers read the new value through the getter.
    // Destroying a stored object emits none of them.
    void settingsChanged();
    void unitFormatterChanged();
    void zFieldBridgeChanged();
    void colorMapChanged();
    void versionManagerChanged();
    void plotterConfigChanged();
    void toolLibraryChanged();
    void profileManagerChanged();
    void bezierGroupingChanged();
    void svgConverterChanged();
    void templateEditControllerChanged();
    void templateEditorSupportChanged();
    void layoutHistoryChanged();
    void layoutEditsChanged();
    void loadProgressChanged();
    void clipboardOpenerChanged();
    void uploadTransportManagerChanged();
    void projectManagerChanged();
    void appContextChanged();
    void fileOpenHandlerChanged();
    void modalRegistryChanged();
    void urlOpenerChanged();
    void quitIntentChanged();
    void relaunchRequestChanged();
    void sessionLoggerChanged();
    void versionUpdaterChanged();
    // In a normal run this goes out twice, once when the link is set and once when it is
    // withdrawn, as do the next two signals.
    void networkManagerChanged();
    void vantorJobQueueChanged();
    void plotterDiscoveryChanged();
    // Covers the map as a whole: a binding that uses only one key is evaluated again when the
    // other one changes.
    void uiScaleStartupChanged();
    void appVersionMajorChanged();
    void appVersionMinorChanged();
    void appVersionPatchChanged();
    void versionTextChanged();
    void versionNumberChanged();
    void displayNameChanged();
    void qtVersionChanged();
    void aboutTextChanged();
    void tutorialTextChanged();
    void isLinuxChanged();
    void isMacOSChanged();
    void isWindowsChanged();
    void maxScreenWidthChanged();

private:
    // The required parent keeps the class from being default-constructed, so Qt has to use
    // create(). Giving the argument a default and making this public would let the engine bypass
    // the factory.
    explicit AppServices(QObject *parent);

    // Both templates are defined in the .cpp, where all the setters that use them are. An inline
    // setter in this header would be used by other sources that can't see the definitions, and
    // would fail to link.
    template <typename T> void assign(T &member, const T &value, void (AppServices::*changed)());
    // T is the service class itself here, taken from both the QPointer and the raw pointer. Null
    // can be passed on through a setter's typed parameter, but a bare nullptr would give T nothing
    // to match.
    template <typename T> void assign(QPointer<T> &member, T *value, void (AppServices::*changed)());

    // QPointer can be declared over a class that is only forward declared; converting it to a raw
    // pointer needs the definition. It keeps no object alive and turns null when the object is
    // destroyed.
    QPointer<rv::settings::JSettings> m_settings;
    QPointer<rv::settings::UnitFormatter> m_unitFormatter;
    QPointer<rv::settings::ZFieldBridge> m_zFieldBridge;
    QPointer<rv::tools::ColorMap> m_colorMap;
    QPointer<rv::settings::VersionManager> m_versionManager;
    QPointer<rv::settings::PlotterConfigManager> m_plotterConfig;
    QPointer<rv::tools::RvToolLibrary> m_toolLibrary;
    QPointer<rv::tools::RvProfileManager> m_profileManager;
    QPointer<rv::renderer::BezierGrouping> m_bezierGrouping;
    QPointer<rv::document::svgConverter> m_svgConverter;
    QPointer<rv::templateeditor::TemplateEditController> m_templateEditController;
    QPointer<rv::templateeditor::TemplateEditorSupport> m_templateEditorSupport;
    QPointer<rv::document::LayoutHistory> m_layoutHistory;
    QPointer<rv::document::LayoutEdits> m_layoutEdits;
    QPointer<rv::document::LoadProgressHelper> m_loadProgress;
    QPointer<rv::app::RvClipboardOpener> m_clipboardOpener;
    QPointer<rv::plotter::RvUploadTransportManager> m_uploadTransportManager;
    QPointer<rv::project::ProjectFileManager> m_projectManager;
    QPointer<rv::app::AppContext> m_appContext;
    QPointer<rv::app::FileOpenEventHandler> m_fileOpenHandler;
    QPointer<rv::app::RvModalRegistry> m_modalRegistry;
    QPointer<rv::app::JUrlOpener> m_urlOpener;
    QPointer<rv::app::RvQuitIntent> m_quitIntent;
    QPointer<rv::app::RvRelaunchRequest> m_relaunchRequest;
    QPointer<rv::app::SessionLogger> m_sessionLogger;
    QPointer<rv::app::JVersionUpdater> m_versionUpdater;
    // The entry owns the link, the job queue and the discovery through unique_ptr, and resets each
    // one only after its member here has been set to null.
    QPointer<rv::plotter::JNetworkManager> m_networkManager;
    QPointer<rv::queue::RvVantorJobQueue> m_vantorJobQueue;
    QPointer<rv::plotter::JPlotterDiscovery> m_plotterDiscovery;
    // Holds plain values and no pointers to the scale settings, so it stays valid after their
    // source is gone.
    QVariantMap m_uiScaleStartup;
    // Zero means not set yet as well as a real zero; the class can't tell the two apart, and
    // setting 0 first emits nothing.
    int m_appVersionMajor = 0;
    int m_appVersionMinor = 0;
    int m_appVersionPatch = 0;
    // The strings start out null, which compares equal to an empty string and reads as one in QML.
    QString m_versionText;
    QString m_versionNumber;
    QString m_displayName;
    QString m_qtVersion;
    QString m_aboutText;
    QString m_tutorialText;
    // With false as the start, only the flag that is set to true emits its signal while the object
    // is being filled.
    bool m_isLinux = false;
    bool m_isMacOS = false;
    bool m_isWindows = false;
    // Stays 0 until a width is set, so QML that divides by it or uses it as a limit has to allow
    // for 0.
    int m_maxScreenWidth = 0;
};

}  // namespace rv::app
