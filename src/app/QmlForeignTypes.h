#pragma once

// The classes of lower areas that QML uses by name, registered in the
// application's module "RivvelVantor". They are declared here rather than
// in their own headers so that their libraries need no QtQml to be
// registered; moc reads the classes from those libraries' metatypes.
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include "base/LocalPath.h"
#include "document/svgConverter.h"
#include "imagetool/PictorineBackend.h"
#include "plotter/JNetworkManager.h"
#include "plotter/SdFilesModel.h"
#include "project/ProjectFileManager.h"
#include "queue/RvVantorJobQueue.h"
#include "renderer/BezierGrouping.h"
#include "renderer/BezierRenderer.h"
#include "settings/FeatureLevel.h"
#include "templateeditor/StrokeImeBridge.h"
#include "templateeditor/TemplateBoxItem.h"
#include "templateeditor/TemplateCanvasView.h"
#include "templateeditor/TemplateEditController.h"
#include "templateeditor/TemplateEditSession.h"
#include "templateeditor/TemplateInspectorModel.h"
#include "tools/RvColor.h"
#include "tools/RvTool.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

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

// One library loads and owns every tool: QML reaches it as the context
// property "toolLibrary" and never makes a second one.
struct RvToolLibraryForeign
{
    Q_GADGET
    QML_FOREIGN(rv::tools::RvToolLibrary)
    QML_NAMED_ELEMENT(RvToolLibrary)
    QML_UNCREATABLE("Use the context property toolLibrary")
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
    static rv::base::LocalPath *create(QQmlEngine *engine, QJSEngine *) { return new rv::base::LocalPath(engine); }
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

// The plotter link: its card files, and its enumerations for QML
// ("UploadState.Verifying").
struct SdFilesModelForeign
{
    Q_GADGET
    QML_FOREIGN(rv::plotter::sdFilesModel)
    QML_NAMED_ELEMENT(SdFilesModel)
    QML_UNCREATABLE("SdFilesModel is provided by the backend (networkManager.filemodel)")
};

struct UploadStateForeign
{
    Q_GADGET
    QML_FOREIGN(rv::plotter::JNetworkManager)
    QML_NAMED_ELEMENT(UploadState)
    QML_UNCREATABLE("UploadState is a namespace; cannot be instantiated from QML")
};

// The document controller, the job queue and the project.
struct SvgConverterForeign
{
    Q_GADGET
    QML_FOREIGN(rv::document::svgConverter)
    QML_NAMED_ELEMENT(SvgConverter)
    QML_UNCREATABLE("The document controller is provided by the application (svgConverter)")
};

struct RvVantorJobQueueForeign
{
    Q_GADGET
    QML_FOREIGN(rv::queue::RvVantorJobQueue)
    QML_NAMED_ELEMENT(RvVantorJobQueue)
    QML_UNCREATABLE("RvVantorJobQueue is uncreatable; access via context property vantorJobQueue")
};

struct ProjectFileManagerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::project::ProjectFileManager)
    QML_NAMED_ELEMENT(ProjectFileManager)
    QML_UNCREATABLE("ProjectFileManager is uncreatable; access via context property projectManager")
};

// The template editor.
struct TemplateEditSessionForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateEditSession)
    QML_NAMED_ELEMENT(TemplateEditSession)
    QML_UNCREATABLE("Sessions come from templateEditController.begin()")
};

struct TemplateEditControllerForeign
{
    Q_GADGET
    QML_FOREIGN(rv::templateeditor::TemplateEditController)
    QML_NAMED_ELEMENT(TemplateEditController)
    QML_UNCREATABLE("Use the templateEditController context property")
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

}  // namespace rv::app::qmltypes
