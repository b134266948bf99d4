#include "tools/ToolsQmlTypes.h"

#include <QtQml/qqml.h>

#include "tools/RvColor.h"

void registerToolsQmlTypes()
{
    qmlRegisterType<RvColor>("rvcolor", 1, 0, "RvColor");
}
