/*
 * Registers one QML type by hand; this has to happen before QML that uses it is loaded.
 */
#include "app/ShellQmlTypes.h"

#include <QtQml/qqml.h>

#include "app/RvModalRegistry.h"

namespace rv::app {

void registerShellQmlTypes()
{
    qmlRegisterUncreatableType<RvModalRegistry>("Rivvel.Vantor", 1, 0, "RvModalRegistry",
        QStringLiteral("RvModalRegistry is uncreatable; access via context property modalRegistry"));
}

}  // namespace rv::app
