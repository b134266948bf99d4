// Runs every tst_*.qml file of this folder.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QtQuickTest/quicktest.h>

#include "app/AppContext.h"

// Publishes a stand-in for the application's settings object; the controls
// read only its showTooltips switch, and tests may flip it. The save dialog
// gets the real LocalPath.
class ComponentsTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        rv::app::AppContext::registerQmlTypes();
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
