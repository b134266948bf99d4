// Runs the Quick Tests of the editor's inspector and text formatting panel
// over real edit sessions ("panelsFixture" opens them) that render through
// the real text engine, with the real editor support
// (App.templateEditorSupport) and the editor's QML types registered as the
// application registers them.

#include "../EditorQuickTestSetup.h"
#include "../TestEditHost.h"

#include "app/AppServices.h"
#include "templateeditor/TemplateEditSession.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "text/TextEngineExecutor.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

using rv::templateeditor::TemplateEditorSupport;
using rv::templateeditor::TemplateEditSession;

// One session at a time over the editor tests' page, its "World" at 18 pt
// ("Hello" stays at 12 pt).
class PanelsFixture : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE TemplateEditSession *open()
    {
        close();
        rv::tmpl::TemplateModel model = quickTestPage();
        model.boxes[1].paragraphs.front().spans.front().fontSizePt = 18.0;
        m_session = new TemplateEditSession(m_host, 0, std::move(model), {}, this);
        return m_session;
    }

    Q_INVOKABLE void close()
    {
        delete m_session.data();
        rv::text::TextEngineExecutor::instance().reset();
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
    void applicationAvailable() { prepareEditorQuickTests(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty("panelsFixture", new PanelsFixture(engine));
        // Without a document or paper list; the align reference lives in its fallback.
        rv::app::AppServices::of(*engine).setTemplateEditorSupport(
            new TemplateEditorSupport(nullptr, nullptr, engine));
    }

    void cleanupTestCase() { finishEditorQuickTests(); }
};

QUICK_TEST_MAIN_WITH_SETUP(editor_panels, EditorPanelsTestSetup)

#include "EditorPanelsTestMain.moc"
