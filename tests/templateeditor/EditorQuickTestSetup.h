#pragma once

// The process set-up that the editor's Quick Tests share: isolated user
// folders, the Basic style, a fresh text bridge, and the editor's QML types
// registered as the application registers them.

#include "app/AppContext.h"
#include "rvtest/IsolatedUserFolders.h"
#include "templateeditor/StrokeImeBridge.h"
#include "templateeditor/TemplateBoxItem.h"
#include "templateeditor/TemplateCanvasView.h"
#include "templateeditor/TemplateEditSession.h"
#include "templateeditor/TemplateInspectorModel.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"

#include <QStandardPaths>

inline void prepareEditorQuickTests()
{
    rv::test::IsolatedUserFolders::installForProcess();
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    rv::text::resetForTests(std::nullopt);
    rv::app::AppContext::registerQmlTypes();
}

inline void finishEditorQuickTests()
{
    rv::text::TextEngineExecutor::instance().reset();
    rv::text::resetForTests(std::nullopt);
}
