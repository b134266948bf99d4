// Runs the editor canvas's Quick Tests over real edit sessions that render
// through the real text engine ("canvasFixture" opens them and gives their
// document side the merge file's columns) and the real editor support
// (App.templateEditorSupport), with the editor's QML types registered as the
// application registers them.

#include "EditorQuickTestSetup.h"
#include "TestEditHost.h"

#include "app/AppServices.h"
#include "templateeditor/TemplateEditSession.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "text/TextEngineExecutor.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>

using rv::templateeditor::TemplateEditorSupport;
using rv::templateeditor::TemplateEditSession;

// Opens one session at a time over the editor tests' page, on request with
// a background drawing.
class CanvasFixture : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE TemplateEditSession *open(bool withBackground)
    {
        close();
        rv::tmpl::TemplateModel model = quickTestPage();
        if (withBackground) {
            rv::tmpl::Background background;
            background.svgBytes
                = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"150mm\" "
                  "viewBox=\"0 0 200 150\"><path d=\"M 5 140 L 195 140\" stroke=\"#000000\" "
                  "fill=\"none\"/></svg>";
            model.background = background;
        }
        m_session = new TemplateEditSession(m_host, 0, std::move(model), {}, this);
        return m_session;
    }

    // What the document side reports of the merge file: its columns
    // ({name, issue} with a column issue code) or, with an error, that it
    // couldn't be read; and whether data merge is on.
    Q_INVOKABLE void setColumns(const QVariantList &columns, bool merge, const QString &error)
    {
        rv::templateeditor::CsvColumnsState state;
        state.status = error.isEmpty() ? rv::templateeditor::CsvColumnsState::Ready
                                       : rv::templateeditor::CsvColumnsState::Error;
        state.path = QStringLiteral("/data/rows.csv");
        state.error = error;
        for (const QVariant &column : columns) {
            const QVariantMap map = column.toMap();
            state.columns.push_back({map.value(QStringLiteral("name")).toString(),
                map.value(QStringLiteral("issue")).toInt()});
        }
        m_host.columns = state;
        m_host.merge = merge;
        if (m_session)
            m_session->onHostCsvColumnsChanged();
    }

    Q_INVOKABLE void close()
    {
        delete m_session.data();
        rv::text::TextEngineExecutor::instance().reset();
    }

    // From now on every box render of the session fails with the error
    // (boxes rendered already keep their result until they change).
    Q_INVOKABLE void failRenders(const QString &error)
    {
        if (!m_session)
            return;
        const std::string text = error.toStdString();
        m_session->renderCache().setRenderFunction(
            [text](const std::string &, const rv::text::TextRenderRequest &) {
                rv::text::TextRenderResult result;
                result.error = text;
                return result;
            });
    }

    // Pixels of the image within the rectangle whose channels all lie
    // within the tolerance of the colour.
    Q_INVOKABLE int countPixels(
        const QVariant &image, const QRectF &rect, const QColor &color, int tolerance) const
    {
        const QImage picture = image.value<QImage>().convertToFormat(QImage::Format_ARGB32);
        const QRect area = rect.toAlignedRect().intersected(picture.rect());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - color.red()) <= tolerance
                    && std::abs(c.green() - color.green()) <= tolerance
                    && std::abs(c.blue() - color.blue()) <= tolerance)
                    ++count;
            }
        }
        return count;
    }

    // A wheel event with pixel and angle deltas (Qt Quick Test sends angles only).
    Q_INVOKABLE void wheel(QQuickItem *item, double x, double y, const QPoint &pixelDelta,
        const QPoint &angleDelta, int modifiers) const
    {
        if (!item || !item->window())
            return;
        const QPointF scene = item->mapToScene(QPointF(x, y));
        const QPointF global = item->window()->mapToGlobal(scene);
        QWheelEvent event(scene, global, pixelDelta, angleDelta, Qt::NoButton,
            Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(item->window(), &event);
    }

    // Opens or changes an input-method composition in the item.
    Q_INVOKABLE void compose(QQuickItem *item, const QString &preedit) const
    {
        if (!item)
            return;
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(item, &event);
    }

private:
    TestHost m_host;
    QPointer<TemplateEditSession> m_session;
};

class EditorCanvasTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { prepareEditorQuickTests(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty("canvasFixture", new CanvasFixture(engine));
        // Without a document or paper list: the canvas asks it only about sessions.
        rv::app::AppServices::of(*engine).setTemplateEditorSupport(
            new TemplateEditorSupport(nullptr, nullptr, engine));
    }

    void cleanupTestCase() { finishEditorQuickTests(); }
};

QUICK_TEST_MAIN_WITH_SETUP(editor_canvas, EditorCanvasTestSetup)

#include "EditorCanvasTestMain.moc"
