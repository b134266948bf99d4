// Runs the image tool window's tst_*.qml files: the backend type, the path
// helper and a stand-in for the host's settings are published as the
// application publishes them.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QUrl>
#include <QtQuickTest/quicktest.h>

#include "app/AppContext.h"

class PictorineWindowTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        rv::app::AppContext::registerQmlTypes();
        auto *settings = new QQmlPropertyMap(engine);
        settings->insert(QStringLiteral("unitsInMM"), true);
        settings->insert(QStringLiteral("pictorineExportPath"), QUrl());
        settings->insert(QStringLiteral("showTooltips"), true);
        engine->rootContext()->setContextProperty(QStringLiteral("Settings"), settings);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml_pictorine, PictorineWindowTestSetup)

#include "PictorineWindowTestMain.moc"
