#include "tools/ToolsQmlTypes.h"

#include <QtQml/qqml.h>

#include "tools/RvColor.h"
#include "tools/RvTool.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

namespace rv::tools {

void registerToolsQmlTypes()
{
    qmlRegisterType<RvTool>("rvtool", 1, 0, "RvTool");
    qmlRegisterType<RvColor>("rvcolor", 1, 0, "RvColor");
    qmlRegisterType<RvToolModel>("rvtoolmodel", 1, 0, "RvToolModel");
    // One library loads and owns every tool: QML reaches it as the context
    // property "toolLibrary" and never makes a second one.
    qmlRegisterUncreatableType<RvToolLibrary>(
        "rvtoollibrary", 1, 0, "RvToolLibrary", QStringLiteral("Use the context property toolLibrary"));
}

}  // namespace rv::tools
