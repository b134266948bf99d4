#pragma once

// The classes of lower areas that QML uses by name, registered in the
// application's module "RivvelVantor". They are declared here rather than
// in their own headers so that their libraries need no QtQml to be
// registered; moc reads the classes from those libraries' metatypes.
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include "base/LocalPath.h"
#include "document/CollectionModelManager.h"
#include "document/LayoutEdits.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "imagetool/PictorineBackend.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JPlotterDiscovery.h"
#include "plotter/RvUploadTransportManager.h"
#include "plotter/SdDeleteBatch.h"
#include "plotter/SdFilesModel.h"
#include "project/ProjectFileManager.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"
#include "renderer/BezierGrouping.h"
#include "renderer/BezierRenderer.h"
#include "settings/FeatureLevel.h"
#include "settings/JSettings.h"
#include "settings/MachineID.h"
#include "settings/PlotterConfigManager.h"
#include "settings/RvMaterialExtentListModel.h"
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
#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/profiles/RvProfileManager.h"

namespace rv::app::qmltypes {

// Tools and colours.
struct RvToolForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvTool)
    QML_NAMED_ELEMENT(RvTool)
};

struct RvColorForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvColor)
    QML_NAMED_ELEMENT(RvColor)
};

struct RvToolModelForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvToolModel)
    QML_NAMED_ELEMENT(RvToolModel)
};

// One library loads and owns every tool: QML reaches it as App.toolLibrary
// and never makes a second one.
struct RvToolLibraryForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvToolLibrary)
    QML_NAMED_ELEMENT(RvToolLibrary)
    QML_UNCREATABLE("Use App.toolLibrary")
};

// Parts of the library QML holds by type: its assignments of tools to the
// page's keys, and a toolset.
struct RvToolAssignmentManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvToolAssignmentManager)
    QML_NAMED_ELEMENT(RvToolAssignmentManager)
    QML_UNCREATABLE("Use App.toolLibrary.toolAssignmentManager")
};

struct RvToolGroupingForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvToolGrouping)
    QML_NAMED_ELEMENT(RvToolGrouping)
    QML_UNCREATABLE("Toolsets come from App.toolLibrary")
};

// Singletons live as long as the engine that first asked for them.
struct FeatureLevelForeign
{
    Q_GADGET
    QML_FOREIGN(rv::settings::FeatureLevel)
    QML_NAMED_ELEMENT(FeatureLevel)
    QML_SINGLETON

public:
    static rv::settings::FeatureLevel *create(QQmlEngine *engine, QJSEngine *)
    {
        return new rv::settings::FeatureLevel(engine);
    }
};

struct LocalPathForeign
{
    Q_GADGET
    QML_FOREIGN(rv::base::LocalPath)
    QML_NAMED_ELEMENT(LocalPath)
    QML_SINGLETON

public:
    static rv::base::LocalPath *create(QQmlEngine *engine, QJSEngine *)
    {
        return new rv::base::LocalPath(engine);
    }
};

// The preview and the image tool.
struct BezierRendererForeign
{
    Q_GADGET
    QML_FOREIGN(rv::renderer::BezierRenderer)
    QML_NAMED_ELEMENT(BezierRenderer)
};

struct PictorineBackendForeign
{
    Q_GADGET
    QML_FOREIGN(rv::imagetool::PictorineBackend)
    QML_NAMED_ELEMENT(PictorineBackend)
};

// The plotter link: its card files, and the link itself, whose type carries
// its enumerations for QML ("JNetworkManager.Verifying").
struct SdFilesModelForeign
{
    Q_GADGET
    QML_FOREIGN(rv::plotter::sdFilesModel)
    QML_NAMED_ELEMENT(SdFilesModel)
    QML_UNCREATABLE("SdFilesModel is provided by the backend (App.networkManager.filemodel)")
};

struct JNetworkManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::plotter::JNetworkManager)
    QML_NAMED_ELEMENT(JNetworkManager)
    QML_UNCREATABLE("The plotter link is provided by the application (App.networkManager)")
};

// The document controller, the job queue and the project.
struct SvgConverterForeign
{
    Q_GADGET
    QML_FOREIGN(rv::document::svgConverter)
    QML_NAMED_ELEMENT(SvgConverter)
    QML_UNCREATABLE("The document controller is provided by the application (App.svgConverter)")
};

struct RvVantorJobQueueForeign
{
    Q_GADGET
    QML_FOREIGN(rv::queue::RvVantorJobQueue)
    QML_NAMED_ELEMENT(RvVantorJobQueue)
    QML_UNCREATABLE("RvVantorJobQueue is uncreatable; access via App.vantorJobQueue")
};

struct ProjectFileManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::project::ProjectFileManager)
    QML_NAMED_ELEMENT(ProjectFileManager)
    QML_UNCREATABLE("ProjectFileManager is uncreatable; access via App.projectManager")
};

// The template editor.
struct TemplateEditSessionForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateEditSession)
    QML_NAMED_ELEMENT(TemplateEditSession)
    QML_UNCREATABLE("Sessions come from App.templateEditController.begin()")
};

struct TemplateEditControllerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateEditController)
    QML_NAMED_ELEMENT(TemplateEditController)
    QML_UNCREATABLE("Use App.templateEditController")
};

struct TemplateCanvasViewForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateCanvasView)
    QML_NAMED_ELEMENT(TemplateCanvasView)
};

struct StrokeImeBridgeForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::StrokeImeBridge)
    QML_NAMED_ELEMENT(StrokeImeBridge)
};

struct TemplateBoxItemForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateBoxItem)
    QML_NAMED_ELEMENT(TemplateBoxItem)
};

struct TemplateInspectorModelForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateInspectorModel)
    QML_NAMED_ELEMENT(TemplateInspectorModel)
};

// The machine models, the type of the machine description's machineType.
namespace MachineForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(rv::settings::Machine)
QML_NAMED_ELEMENT(Machine)
}  // namespace MachineForeign

// The objects QML reaches only through App's properties: named so that a
// property can hold one as its type, never made in QML.
struct JSettingsForeign
{
    Q_GADGET
    QML_FOREIGN(rv::settings::JSettings)
    QML_NAMED_ELEMENT(JSettings)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct UnitFormatterForeign
{
    Q_GADGET
    QML_FOREIGN(rv::settings::UnitFormatter)
    QML_NAMED_ELEMENT(UnitFormatter)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct ZFieldBridgeForeign
{
    Q_GADGET
    QML_FOREIGN(rv::settings::ZFieldBridge)
    QML_NAMED_ELEMENT(ZFieldBridge)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct VersionManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::settings::VersionManager)
    QML_NAMED_ELEMENT(VersionManager)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct PlotterConfigManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::settings::PlotterConfigManager)
    QML_NAMED_ELEMENT(PlotterConfigManager)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct ColorMapForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::ColorMap)
    QML_NAMED_ELEMENT(ColorMap)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct RvProfileManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvProfileManager)
    QML_NAMED_ELEMENT(RvProfileManager)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct BezierGroupingForeign
{
    Q_GADGET
    QML_FOREIGN(rv::renderer::BezierGrouping)
    QML_NAMED_ELEMENT(BezierGrouping)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct LayoutHistoryForeign
{
    Q_GADGET
    QML_FOREIGN(rv::document::LayoutHistory)
    QML_NAMED_ELEMENT(LayoutHistory)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct LayoutEditsForeign
{
    Q_GADGET
    QML_FOREIGN(rv::document::LayoutEdits)
    QML_NAMED_ELEMENT(LayoutEdits)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct LoadProgressHelperForeign
{
    Q_GADGET
    QML_FOREIGN(rv::document::LoadProgressHelper)
    QML_NAMED_ELEMENT(LoadProgressHelper)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct RvUploadTransportManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::plotter::RvUploadTransportManager)
    QML_NAMED_ELEMENT(RvUploadTransportManager)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct JPlotterDiscoveryForeign
{
    Q_GADGET
    QML_FOREIGN(rv::plotter::JPlotterDiscovery)
    QML_NAMED_ELEMENT(JPlotterDiscovery)
    QML_UNCREATABLE("Provided by the application (App)")
};

struct TemplateEditorSupportForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateEditorSupport)
    QML_NAMED_ELEMENT(TemplateEditorSupport)
    QML_UNCREATABLE("Provided by the application (App)")
};

// Objects QML only reads through other objects' properties: known to
// qmllint by their members, never named in QML.
struct SdDeleteBatchForeign
{
    Q_GADGET
    QML_FOREIGN(rv::plotter::SdDeleteBatch)
    QML_ANONYMOUS
};

// Objects that other objects hand out and QML holds by type: a palette, the
// document's key order, a queued job and the machine's standard paper sizes.
struct RvPaletteWrapperForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvPaletteWrapper)
    QML_NAMED_ELEMENT(RvPaletteWrapper)
    QML_UNCREATABLE("Palettes come from App.toolLibrary")
};

struct CollectionModelManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::document::CollectionModelManager)
    QML_NAMED_ELEMENT(CollectionModelManager)
    QML_UNCREATABLE("Use App.svgConverter.activeCollectionModel")
};

struct RvVantorJobForeign
{
    Q_GADGET
    QML_FOREIGN(rv::queue::RvVantorJob)
    QML_NAMED_ELEMENT(RvVantorJob)
    QML_UNCREATABLE("Jobs come from App.vantorJobQueue")
};

struct RvMaterialExtentListModelForeign
{
    Q_GADGET
    QML_FOREIGN(rv::settings::RvMaterialExtentListModel)
    QML_NAMED_ELEMENT(RvMaterialExtentListModel)
    QML_UNCREATABLE("Use App.versionManager.materialExtentModel")
};

}  // namespace rv::app::qmltypes
