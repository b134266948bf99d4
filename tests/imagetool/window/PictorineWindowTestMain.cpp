// Runs the image tool window's tst_*.qml files: the backend type, the path
// helper and the host's settings (over a store of the test's own) are
// published as the application publishes them.
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QtQuickTest/quicktest.h>

#include "app/AppContext.h"
#include "app/AppServices.h"
#include "rvtest/IsolatedUserFolders.h"
#include "settings/JSettings.h"

class PictorineWindowTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { rv::test::IsolatedUserFolders::installForProcess(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        rv::app::AppContext::registerQmlTypes();
        auto *settings = new rv::settings::JSettings(engine);
        settings->setUnitsInMM(true);
        rv::app::AppServices::of(*engine).setSettings(settings);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml_pictorine, PictorineWindowTestSetup)

#include "PictorineWindowTestMain.moc"
