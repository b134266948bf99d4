// One edit from typing to the document over the real document controller,
// text engine and CSV column source: a field inserted over a CSV file's
// column, the template applied and saved.

#include "ExecutorTurns.h"

#include "document/DocumentTemplates.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "templateeditor/TemplateEditController.h"
#include "templateeditor/TemplateEditSession.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using rv::templateeditor::TemplateEditController;
using rv::templateeditor::TemplateEditSession;

using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

// The view box matches the size in millimetres, so one user unit is 1 mm. The sole text, "Dear",
// is what the test types around.
const QByteArray kCard = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"60mm\" "
                         "viewBox=\"0 0 100 60\">"
                         "<text id=\"to\" x=\"5\" y=\"10\" font-size=\"4\">Dear</text></svg>";

// Turns the event loop in slices of up to 5 ms until done() holds or 5 seconds are over. done() is
// asked once more at the end, so success in the last slice counts and a timeout gives false
// instead of a hang.
bool turnUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The member order matters at destruction, which runs backwards: the window with its TextEdit goes
// before the engine that made it, the converter before the settings and strokes it points to, and
// the folder last.
class ApplyThroughTheDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        ASSERT_TRUE(folder.isValid());
        converter.setSettings(&settings);
        settings.setTextDataMergeEnabled(true);
        // The CSV is in place before a test begins its session; its header row supplies the field
        // names.
        settings.setTextCsvFilePath(write("people.csv", "Name,City\nAda,London\n"));
        controller = std::make_unique<TemplateEditController>(&converter);

        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { width: 400; height: 200 }", QUrl());
        textEdit = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(textEdit, nullptr) << component.errorString().toStdString();
        textEdit->setParentItem(window.contentItem());
        // setParentItem only places the item in the scene; setParent gives the window ownership of
        // it, which create() left to the caller.
        textEdit->setParent(&window);
        document = textEdit->property("textDocument").value<QQuickTextDocument *>();
    }
    void TearDown() override
    {
        // The controller goes while the converter it points to still lives; the executor, engine
        // state and cache, which outlast a single test, follow.
        controller.reset();
        rv::text::TextEngineExecutor::instance().reset();
        rv::text::resetForTests(std::nullopt);
        SessionCache::shutdown();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    svgConverter converter {&live};
    std::unique_ptr<TemplateEditController> controller;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *textEdit = nullptr;
    QQuickTextDocument *document = nullptr;
};

}  // namespace

TEST_F(ApplyThroughTheDocumentTest, TypedTextWithAFieldReachesTheDocumentAndTheTemplateFile)
{
    ASSERT_TRUE(converter.loadDocument(write("card.svg", kCard)));
    QPointer<TemplateEditSession> session = controller->begin(0);
    ASSERT_TRUE(session) << controller->lastError().toStdString();
    // The fields arrive asynchronously, so the event loop has to turn before an entry can be read.
    ASSERT_TRUE(turnUntil([&] { return session->fieldsState() == "ready"; }));
    EXPECT_EQ(session->fieldEntries().front().toMap().value("token"), "{{Name}}");

    const QString box = session->itemIds().front();
    ASSERT_TRUE(session->beginTextEdit(box, document, 1.0));
    QTextDocument *text = document->textDocument();
    // A new cursor stands at position 0, which makes the text "Hi Dear".
    QTextCursor(text).insertText("Hi ");
    // characterCount includes the closing paragraph separator: the 7 characters of "Hi Dear" give
    // 8, so the end is 7. Equal start and end insert the field without replacing anything.
    const int end = text->characterCount() - 1;
    ASSERT_GE(session->insertMergeField("Name", "", "", end, end, false), 0);
    EXPECT_TRUE(text->toPlainText().contains("{{Name}}"));

    ASSERT_TRUE(session->apply()) << session->lastError().toStdString();
    EXPECT_TRUE(session->editingBoxId().isEmpty()) << "the text edit became a step first";
    EXPECT_EQ(session->undoText(), "Edit Text");
    EXPECT_FALSE(session->hasUnappliedChanges());
    EXPECT_EQ(converter.documentTemplates().revision(session->docId()), session->revision());
    const std::optional<std::string> drawn = converter.documentTemplates().effectiveSourceBytes(0);
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn->find("Hi Dear{{Name}}"), std::string::npos);
    EXPECT_TRUE(session->apply()) << "a second apply sees the first";

    const QString saved = folder.filePath(session->templateSvgFileName());
    EXPECT_TRUE(saved.endsWith("card-template.svg"));
    ASSERT_TRUE(session->saveTemplateSnapshot(saved));
    // The template keeps the placeholder itself, not "Ada" from the CSV row.
    EXPECT_TRUE(rv::test::readFileBytes(saved).contains("Hi Dear{{Name}}"));

    // The document controller writes the same template.
    const QString exported = folder.filePath("exported.svg");
    ASSERT_TRUE(converter.saveTemplateAsSvg(0, QUrl::fromLocalFile(exported).toString()));
    EXPECT_TRUE(rv::test::readFileBytes(exported).contains("Hi Dear{{Name}}"));
    // A URL that names no local file is refused.
    EXPECT_FALSE(converter.saveTemplateAsSvg(0, "https://example.org/x.svg"));
}
