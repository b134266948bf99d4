#include "tools/ToolsQmlTypes.h"

#include <QtQml/qqml.h>

#include "tools/RvColor.h"
#include "tools/RvToolModel.h"

void registerToolsQmlTypes()
{
    qmlRegisterType<RvColor>("rvcolor", 1, 0, "RvColor");
    qmlRegisterType<RvToolModel>("rvtoolmodel", 1, 0, "RvToolModel");
}
