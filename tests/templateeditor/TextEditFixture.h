/*
 * Puts a text box's edit document behind a real QML item, so the edit code under test works on the
 * QTextDocument a user's typing would change. SetUp creates the item first and opens the session
 * on the finished model last. A test then changes the text with type() and reads the outcome back
 * through box().
 */
#pragma once

// An edit session whose text edit passes type into the document of a real
// TextEdit in an offscreen window, over four boxes: "Hello", mixed spans,
// an empty one and one without paragraphs.

#include "EditSessionFixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace rv::tmpl;
using namespace rv::templateeditor;

class TextEditModeTest : public EditSessionTest
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so tests can use the item and
    // its document without checking them.
    void SetUp() override
    {
        window_ = std::make_unique<QQuickWindow>();
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nTextEdit { width: 400; height: 200 }", QUrl());
        textEdit_ = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(textEdit_, nullptr) << component.errorString().toStdString();
        textEdit_->setParentItem(window_->contentItem());
        // setParentItem only places the item in the scene. This QObject parent makes the window
        // delete it.
        textEdit_->setParent(window_.get());
        quickDocument_ = textEdit_->property("textDocument").value<QQuickTextDocument *>();
        ASSERT_NE(quickDocument_, nullptr);

        TemplateModel model = a4Model();
        model.boxes.push_back(makeBox("rv-tb-1", {20, 20, 100, 40}, "Hello"));
        TextBox two = makeBox("rv-tb-2", {20, 80, 100, 40}, "");
        // The empty first span has its own font and size, which differ from those of "Big" after
        // it.
        two.paragraphs[0].spans = {{"", "EMSFelix", 9.0}, {"Big", "EMSElfin", 18.0}};
        two.paragraphs.push_back({Align::Center, 1.0, {{"Small", "EMSElfin", 12.0}}});
        model.boxes.push_back(two);
        TextBox blank = makeBox("rv-tb-3", {20, 140, 100, 40}, "");
        // This box has no text but still one span, so its font has a place to live. The next box
        // lacks even that.
        blank.paragraphs[0].spans[0].fontFamily = "EMSNixish";
        model.boxes.push_back(blank);
        TextBox spanless = makeBox("rv-tb-4", {20, 200, 100, 40});
        spanless.paragraphs.clear();
        model.boxes.push_back(spanless);
        open(std::move(model));
    }

    QTextDocument *doc() { return quickDocument_->textDocument(); }

    void type(int position, const QString &text)
    {
        // The cursor edits the document directly, with no key events or focus needed. Positions
        // count the break between blocks as one: with "Big" and "Small" as two blocks, 3 is the
        // end of "Big" and 4 the start of "Small".
        QTextCursor cursor(doc());
        cursor.setPosition(position);
        cursor.insertText(text);
    }

    // The id must name a box of the model, since the found pointer is dereferenced at once.
    const TextBox &box(const std::string &id) { return *TemplateEditSession::findTextBox(m(), id); }

    // Declared before the window so that it is destroyed after it: the item in the window was
    // created by this engine.
    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    QQuickItem *textEdit_ = nullptr;
    QQuickTextDocument *quickDocument_ = nullptr;
};
