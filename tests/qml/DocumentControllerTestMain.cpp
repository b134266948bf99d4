// Runs the QML test of the document controller's interface against a real
// controller, published as the application publishes it.
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "app/AppContext.h"
#include "app/AppServices.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/IsolatedUserFolders.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

// Owns the controller and what it is wired to, destroyed with the engine.
class ControllerHolder : public QObject
{
public:
    explicit ControllerHolder(QObject *parent)
        : QObject(parent)
    {
        converter.setSettings(&settings);
    }

    rv::settings::JSettings settings;
    rv::renderer::BezierGrouping live;
    svgConverter converter {&live};
};

}  // namespace

class DocumentControllerTestSetup : public QObject
{
    Q_OBJECT

public slots:
    // Documents opened by a test keep their session files in folders of its own.
    void applicationAvailable() { rv::test::IsolatedUserFolders::installForProcess(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        rv::app::AppContext::registerQmlTypes();
        auto *holder = new ControllerHolder(engine);
        rv::app::AppServices::of(*engine).setSvgConverter(&holder->converter);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(document_controller, DocumentControllerTestSetup)

#include "DocumentControllerTestMain.moc"
