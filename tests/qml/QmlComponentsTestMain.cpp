// Runs every tst_*.qml file of this folder.
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include "app/AppContext.h"
#include "app/AppServices.h"
#include "plotter/RvUploadTransportManager.h"
#include "rvtest/IsolatedUserFolders.h"
#include "settings/FeatureLevel.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/UnitFormatter.h"
#include "tools/ColorMap.h"

// Publishes a settings object over a store of the test's own, whose
// switches tests may flip. The save dialog gets the real LocalPath. The
// current machine is the real one over those settings; tests select the
// machine they need. The colour names are the
// real ones, their custom names kept in the test's own user folders. The
// unit formatter is the real one, and so is the upload transports' choice,
// with no plotter link behind it: neither USB nor WiFi is there.
class ComponentsTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        rv::test::IsolatedUserFolders::installForProcess();
        rv::app::AppContext::registerQmlTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // At the level that lets the tips switch be turned off.
        auto *settings = new rv::settings::JSettings(engine, rv::settings::FeatureLevel::Dev);
        auto *machine = new rv::settings::PlotterConfigManager(engine);
        machine->setSettings(settings);
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setSettings(settings);
        app.setPlotterConfig(machine);
        app.setColorMap(new rv::tools::ColorMap(engine));
        app.setUnitFormatter(new rv::settings::UnitFormatter(engine));
        auto *transports = new rv::plotter::RvUploadTransportManager(engine);
        transports->setSettings(settings);
        app.setUploadTransportManager(transports);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml_components, ComponentsTestSetup)

#include "QmlComponentsTestMain.moc"
