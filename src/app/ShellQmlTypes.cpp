#include "app/ShellQmlTypes.h"

#include <QQmlEngine>

#include "app/RvModalRegistry.h"
#include "app/ShortcutText.h"

namespace rv {

void registerShellQmlTypes()
{
    qmlRegisterUncreatableType<RvModalRegistry>(
        "Rivvel.Vantor", 1, 0, "RvModalRegistry", QStringLiteral("The modal registry is a context property"));
    qmlRegisterSingletonType<ShortcutText>(
        "ShortcutText", 1, 0, "ShortcutText", [](QQmlEngine *, QJSEngine *) { return new ShortcutText; });
}

}  // namespace rv
