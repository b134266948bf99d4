// Runs every tst_*.qml file of this folder.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QtQuickTest/quicktest.h>

// Publishes a stand-in for the application's settings object; the controls
// read only its showTooltips switch, and tests may flip it.
class ComponentsTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *settings = new QQmlPropertyMap(engine);
        settings->insert(QStringLiteral("showTooltips"), true);
        engine->rootContext()->setContextProperty(QStringLiteral("Settings"), settings);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml_components, ComponentsTestSetup)

#include "QmlComponentsTestMain.moc"
