// Runs the QML tests of the document controller against a real controller
// and its settings, published as the application publishes them, over the
// real text engine and its built-in fonts. "textEngine" takes the engine's
// resources away, so that text fails to render as it does when they are
// missing, and gives them back.
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "app/AppContext.h"
#include "app/AppServices.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/IsolatedUserFolders.h"
#include "settings/JSettings.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"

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

class TextEngineResources : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE static void remove() { rv::text::resetForTests(QString()); }
    Q_INVOKABLE static void restore() { rv::text::resetForTests(std::nullopt); }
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
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setSettings(&holder->settings);
        app.setSvgConverter(&holder->converter);
        engine->rootContext()->setContextProperty("textEngine", new TextEngineResources(engine));
    }

    void cleanupTestCase() { rv::text::TextEngineExecutor::instance().reset(); }
};

QUICK_TEST_MAIN_WITH_SETUP(document_controller, DocumentControllerTestSetup)

#include "DocumentControllerTestMain.moc"
