// Runs the Quick Tests of the editor's inspector and text formatting panel
// over real edit sessions ("panelsFixture" opens them) that render through
// the real text engine, with the real editor support
// ("templateEditorSupport") and the editor's QML types registered as the
// application registers them.

#include "../EditorQuickTestSetup.h"
#include "../TestEditHost.h"

#include "templateeditor/TemplateEditSession.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "text/TextEngineExecutor.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// One session at a time over a 200 x 150 mm page with 10 mm margins: text
// boxes "Hello" at 12 pt and "World" at 18 pt, an empty red box and an SVG
// object.
class PanelsFixture : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE TemplateEditSession *open()
    {
        close();
        rv::tmpl::TemplateModel model;
        model.docId = "doc-1";
        model.revision = 1;
        model.page = {200, 150, 10, 10, 10, 10};
        model.boxes.push_back(makeBox("rv-tb-1", {20, 20, 50, 25}, "Hello"));
        model.boxes.push_back(makeBox("rv-tb-2", {90, 20, 50, 25}, "World"));
        model.boxes.back().paragraphs.front().spans.front().fontSizePt = 18.0;
        model.boxes.push_back(makeBox("rv-tb-3", {20, 70, 60, 30}, ""));
        model.boxes.back().penColor = "#d01c1c";
        model.objects.push_back(makeObject("rv-obj-1", {120, 80, 40, 40}, 10, 10));
        m_session = new TemplateEditSession(m_host, 0, std::move(model), {}, this);
        return m_session;
    }

    Q_INVOKABLE void close()
    {
        delete m_session.data();
        TextEngineExecutor::instance().reset();
    }

    // The pen colours of the document's toolset, as a toolset change brings them.
    Q_INVOKABLE void setToolsetPenColors(const QStringList &colors)
    {
        m_host.penColors = colors;
        if (m_session)
            m_session->onHostToolsetChanged();
    }

private:
    TestHost m_host;
    QPointer<TemplateEditSession> m_session;
};

class EditorPanelsTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        prepareEditorQuickTests();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty("panelsFixture", new PanelsFixture(engine));
        // Without a document or paper list; the align reference lives in its fallback.
        engine->rootContext()->setContextProperty(
            "templateEditorSupport", new TemplateEditorSupport(nullptr, nullptr, engine));
    }

    void cleanupTestCase()
    {
        finishEditorQuickTests();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(editor_panels, EditorPanelsTestSetup)

#include "EditorPanelsTestMain.moc"
