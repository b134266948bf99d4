#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace rv::tools {
class ColorMap;
class RvProfileManager;
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer
namespace rv::settings {
class JSettings;
class PlotterConfigManager;
class UnitFormatter;
class VersionManager;
class ZFieldBridge;
}  // namespace rv::settings

class QQmlEngine;

namespace rv::document {
class LayoutEdits;
class svgConverter;
class LoadProgressHelper;
}  // namespace rv::document

namespace rv::templateeditor {
class TemplateEditController;
class TemplateEditorSupport;
}  // namespace rv::templateeditor

namespace rv::plotter {
class RvUploadTransportManager;
}

namespace rv::project {
class ProjectFileManager;
}

namespace rv::app {

class RvClipboardOpener;

// Owns the long-lived objects that QML works with, builds them in a fixed
// order and hands them to the engine's App singleton. One per process; also
// usable without the process entry (test mode), where the entry's objects
// read null.
class AppContext : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    struct Options
    {
        bool testMode = false;
        QString version;
    };

    ~AppContext() override;

    // Builds the whole graph; the saved machine is applied before QML exists.
    static std::unique_ptr<AppContext> create(const Options &options);
    // Once, after the engine exists and before the root is loaded.
    static void registerQmlTypes();
    // Sets the engine's App properties to this context's objects and values.
    void fillAppServices(QQmlEngine &engine);

    Q_INVOKABLE QString tempLocation() const;
    // Creates the folder with its missing parents; true when it exists afterwards.
    Q_INVOKABLE bool ensureDirectory(const QString &path) const;

    bool testMode() const { return m_testMode; }
    QString version() const { return m_version; }

    rv::settings::JSettings *settings() const { return m_settings.get(); }
    rv::settings::UnitFormatter *unitFormatter() const { return m_unitFormatter.get(); }
    rv::settings::ZFieldBridge *zFieldBridge() const { return m_zFieldBridge.get(); }
    rv::tools::ColorMap *colorMap() const { return m_colorMap.get(); }
    rv::settings::VersionManager *versionManager() const { return m_versionManager.get(); }
    rv::settings::PlotterConfigManager *plotterConfigManager() const;
    rv::tools::RvToolLibrary *toolLibrary() const { return m_toolLibrary.get(); }
    rv::tools::RvProfileManager *profileManager() const { return m_profileManager.get(); }
    rv::renderer::BezierGrouping *bezierGrouping() const { return m_bezierGrouping.get(); }
    rv::document::svgConverter *converter() const { return m_svgConverter.get(); }
    rv::document::LoadProgressHelper *loadProgress() const { return m_loadProgress.get(); }
    rv::plotter::RvUploadTransportManager *uploadTransportManager() const
    {
        return m_uploadTransportManager.get();
    }
    project::ProjectFileManager *projectManager() const { return m_projectManager.get(); }
    rv::templateeditor::TemplateEditController *templateEditController() const
    {
        return m_templateEditController.get();
    }
    rv::templateeditor::TemplateEditorSupport *templateEditorSupport() const
    {
        return m_templateEditorSupport.get();
    }

private:
    AppContext();

    void createSettings();
    void createVersionManager(int machineType);
    void createToolLibrary(int machineType);
    void createProfileManager(int machineType);
    void createConverter();
    void createTemplateEditor();
    void createProjectManager();

    // Deleted in reverse order of declaration: keep the order.
    std::unique_ptr<rv::settings::JSettings> m_settings;
    std::unique_ptr<rv::settings::UnitFormatter> m_unitFormatter;
    std::unique_ptr<rv::settings::ZFieldBridge> m_zFieldBridge;
    std::unique_ptr<rv::renderer::BezierGrouping> m_bezierGrouping;
    std::unique_ptr<rv::tools::ColorMap> m_colorMap;
    std::unique_ptr<rv::settings::VersionManager> m_versionManager;
    std::unique_ptr<rv::tools::RvToolLibrary> m_toolLibrary;
    std::unique_ptr<rv::tools::RvProfileManager> m_profileManager;
    std::unique_ptr<rv::document::svgConverter> m_svgConverter;
    std::unique_ptr<rv::document::LoadProgressHelper> m_loadProgress;
    std::unique_ptr<RvClipboardOpener> m_clipboardOpener;
    // Made before the link manager, which becomes its two availability sources.
    std::unique_ptr<rv::plotter::RvUploadTransportManager> m_uploadTransportManager;
    // Undoable paper and margin edits: made after the controller, deleted before it.
    std::unique_ptr<rv::document::LayoutEdits> m_layoutEdits;
    // Saves from the controller, the tool library and the profiles: deleted first.
    std::unique_ptr<project::ProjectFileManager> m_projectManager;
    // Made after the controller and the tools it reads, deleted before them
    // (and before the project manager) with any session it holds.
    std::unique_ptr<rv::templateeditor::TemplateEditController> m_templateEditController;
    // Reads the controller's document and the settings: deleted first.
    std::unique_ptr<rv::templateeditor::TemplateEditorSupport> m_templateEditorSupport;
    bool m_testMode = false;
    QString m_version = QStringLiteral("0.0.0");
};

}  // namespace rv::app
