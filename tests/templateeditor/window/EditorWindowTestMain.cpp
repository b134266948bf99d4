// Runs the editor window's Quick Tests: the window, its left panel and status
// strip, and the Text tab's entry button, with the application's QML types,
// a real settings object, modal registry and editor support, over edit
// sessions that "windowFixture" opens on a test host. The entry button gets
// real document controllers over those settings with the editor's
// controller on them, and that of a build without the editor
// ("entryDocuments.make()").

#include "../EditorQuickTestSetup.h"
#include "../TestEditHost.h"

#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/RvModalRegistry.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/FeatureLevel.h"
#include "settings/JSettings.h"
#include "templateeditor/TemplateEditController.h"
#include "templateeditor/TemplateEditSession.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "text/TextEngineExecutor.h"

#include <QFile>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <QtQuickTest/quicktest.h>

#include <tuple>

using rv::templateeditor::TemplateEditController;
using rv::templateeditor::TemplateEditorSupport;
using rv::templateeditor::TemplateEditSession;

// One session at a time over a 200 x 150 mm page: two text boxes and an
// SVG object, or, with tight margins, a page whose margins leave less than
// 2 mm for a new box.
class WindowFixture : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE TemplateEditSession *open(bool tightMargins = false)
    {
        close();
        rv::tmpl::TemplateModel model;
        model.docId = "doc-1";
        model.revision = 1;
        model.page = tightMargins ? rv::tmpl::Page {200, 150, 99, 74, 99.5, 74.5}
                                  : rv::tmpl::Page {200, 150, 10, 10, 10, 10};
        if (!tightMargins) {
            model.boxes.push_back(makeBox("rv-tb-1", {20, 20, 60, 25}, "Hello"));
            model.boxes.push_back(makeBox("rv-tb-2", {100, 20, 60, 25}, "World"));
            model.objects.push_back(makeObject("rv-obj-1", {120, 80, 40, 40}, 10, 10));
        }
        m_host.applyResult = true;
        m_host.applyError.clear();
        m_host.appliedModels.clear();
        m_session = new TemplateEditSession(m_host, 0, std::move(model), {}, this);
        return m_session;
    }

    // What the next apply answers: a refusal carries the error.
    Q_INVOKABLE void refuseApply(const QString &error)
    {
        m_host.applyResult = false;
        m_host.applyError = error;
    }

    Q_INVOKABLE int appliedCount() const { return int(m_host.appliedModels.size()); }

    Q_INVOKABLE void close()
    {
        delete m_session.data();
        rv::text::TextEngineExecutor::instance().reset();
    }

    Q_INVOKABLE QString readFile(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Keys as the window system delivers them, window shortcuts included
    // (Qt Quick Test sends its keys to the test's own window only).
    Q_INVOKABLE void key(QObject *target, int key, int modifiers = 0) const
    {
        if (auto *window = qobject_cast<QWindow *>(target))
            QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }

    Q_INVOKABLE void type(QObject *target, const QString &text) const
    {
        if (auto *window = qobject_cast<QWindow *>(target)) {
            for (const QChar c : text)
                QTest::keyClick(window, c.toLatin1());
        }
    }

    Q_INVOKABLE QString tempFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    }

private:
    TestHost m_host;
    QPointer<TemplateEditSession> m_session;
};

// A document controller, starting without a document, and the editor's
// controllers over it.
class EntryDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(rv::document::svgConverter *converter READ converter CONSTANT)
    Q_PROPERTY(rv::templateeditor::TemplateEditController *controller READ controller CONSTANT)
    Q_PROPERTY(rv::templateeditor::TemplateEditController *controllerWithoutEditor READ
            controllerWithoutEditor CONSTANT)

public:
    EntryDocument(rv::settings::JSettings *settings, QObject *parent)
        : QObject(parent)
    {
        m_converter.setSettings(settings);
        m_withoutEditor.setEditorAvailable(false);
    }

    rv::document::svgConverter *converter() { return &m_converter; }
    TemplateEditController *controller() { return &m_controller; }
    TemplateEditController *controllerWithoutEditor() { return &m_withoutEditor; }

private:
    rv::renderer::BezierGrouping m_live;
    rv::document::svgConverter m_converter {&m_live};
    TemplateEditController m_controller {&m_converter};
    TemplateEditController m_withoutEditor {&m_converter};
};

// Makes entry documents, destroyed with the engine.
class EntryDocuments : public QObject
{
    Q_OBJECT

public:
    EntryDocuments(rv::settings::JSettings *settings, QObject *parent)
        : QObject(parent)
        , m_settings(settings)
    { }

    Q_INVOKABLE EntryDocument *make()
    {
        auto *document = new EntryDocument(m_settings, this);
        QQmlEngine::setObjectOwnership(document, QQmlEngine::CppOwnership);
        return document;
    }

private:
    rv::settings::JSettings *m_settings;
};

class EditorWindowTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        prepareEditorQuickTests();
        // The whole application's types over the editor's: the window uses the shell's too.
        rv::app::AppContext::registerQmlTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // At the Dev level every setting works, the tooltip switch included.
        auto *settings = new rv::settings::JSettings(engine, rv::settings::FeatureLevel::Dev);
        // Two standard sizes, both portrait, as the machine's media list gives them.
        auto *papers = new QStandardItemModel(engine);
        papers->setItemRoleNames(
            {{Qt::UserRole + 1, "name"}, {Qt::UserRole + 2, "width"}, {Qt::UserRole + 3, "height"}});
        for (const auto &[name, width, height] :
            {std::tuple {"A4", 210.0, 297.0}, std::tuple {"A5", 148.0, 210.0}}) {
            auto *row = new QStandardItem;
            row->setData(QString::fromLatin1(name), Qt::UserRole + 1);
            row->setData(width, Qt::UserRole + 2);
            row->setData(height, Qt::UserRole + 3);
            papers->appendRow(row);
        }
        auto *support = new TemplateEditorSupport(nullptr, papers, engine);
        support->setSettings(settings);
        rv::app::AppServices &app = rv::app::AppServices::of(*engine);
        app.setSettings(settings);
        app.setTemplateEditorSupport(support);
        app.setModalRegistry(new rv::app::RvModalRegistry(engine));
        engine->rootContext()->setContextProperty("windowFixture", new WindowFixture(engine));
        engine->rootContext()->setContextProperty("entryDocuments", new EntryDocuments(settings, engine));
    }

    void cleanupTestCase() { finishEditorQuickTests(); }
};

QUICK_TEST_MAIN_WITH_SETUP(editor_window, EditorWindowTestSetup)

#include "EditorWindowTestMain.moc"
