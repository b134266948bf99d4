// Runs every tst_*.qml file of this folder.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QtQuickTest/quicktest.h>

#include "base/LocalPath.h"

// Publishes a stand-in for the application's settings object; the controls
// read only its showTooltips switch, and tests may flip it. The save dialog
// gets the real LocalPath.
class ComponentsTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qmlRegisterSingletonType<rv::base::LocalPath>("LocalPath", 1, 0, "LocalPath",
            [](QQmlEngine *engine, QJSEngine *) { return new rv::base::LocalPath(engine); });
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *settings = new QQmlPropertyMap(engine);
        settings->insert(QStringLiteral("showTooltips"), true);
        engine->rootContext()->setContextProperty(QStringLiteral("Settings"), settings);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml_components, ComponentsTestSetup)

#include "QmlComponentsTestMain.moc"
