#pragma once

// An edit session over an in-memory host, with a counting render function.

#include "templateeditor/TemplateEditHost.h"
#include "templateeditor/TemplateEditSession.h"

#include "template/ModelEquivalence.h"
#include "text/TextEngineExecutor.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

struct TestHost : TemplateEditHost
{
    QString docId = QStringLiteral("doc-1");
    TemplateRenderContext context;
    rv::tmpl::Span span {std::string(), "HersheySans1", 12.0};
    QStringList penColors;
    QSizeF paper {-1.0, -1.0};
    bool flow = false;
    quint64 generation = 1;
    std::optional<quint64> appliedRevision;
    // What applyTemplate answers; a success stores the model's revision.
    bool applyResult = false;
    QString applyError;
    std::vector<rv::tmpl::TemplateModel> appliedModels;
    // Runs inside applyTemplate, as the document side's signals would.
    std::function<void()> duringApply;
    CsvColumnsState columns;
    std::optional<bool> merge;

    QString targetDocId(int) const override { return docId; }
    bool isFlowDocument() const override { return flow; }
    quint64 documentGeneration() const override { return generation; }
    std::optional<quint64> appliedTemplateRevision(const QString &) const override { return appliedRevision; }
    bool applyTemplate(int, rv::tmpl::TemplateModel model, QString *error) override
    {
        if (duringApply)
            duringApply();
        if (!applyResult) {
            if (error)
                *error = applyError;
            return false;
        }
        appliedRevision = model.revision;
        appliedModels.push_back(std::move(model));
        return true;
    }
    TemplateRenderContext renderContext() const override { return context; }
    rv::tmpl::Span defaultSpan() const override { return span; }
    QStringList toolsetPenColors() const override { return penColors; }
    CsvColumnsState csvColumnsState() const override { return columns; }
    bool mergeEnabled() const override { return merge.value_or(context.options.dataMergeEnabled); }
    QString templateSvgFileName(int) const override { return QStringLiteral("template.svg"); }
    QSizeF paperSizeMm() const override { return paper; }
};

inline rv::tmpl::TextBox makeBox(
    const std::string &id, const rv::tmpl::RectMm &rect, const std::string &text = "Text")
{
    rv::tmpl::TextBox box;
    box.id = id;
    box.rect = rect;
    box.paragraphs = {{rv::tmpl::Align::Left, 1.0, {{text, "HersheySans1", 12.0}}}};
    return box;
}

inline rv::tmpl::SvgObject makeObject(
    const std::string &id, const rv::tmpl::RectMm &rect, double nativeW, double nativeH)
{
    rv::tmpl::SvgObject object;
    object.id = id;
    object.markup = "<path d=\"M 0 0 L 10 10\" stroke=\"#000000\" fill=\"none\"/>";
    object.nativeW = nativeW;
    object.nativeH = nativeH;
    object.rect = rect;
    return object;
}

// A4 with 10 mm margins, empty.
inline rv::tmpl::TemplateModel a4Model()
{
    rv::tmpl::TemplateModel model;
    model.docId = "doc-1";
    model.revision = 7;
    model.page = {210, 297, 10, 10, 10, 10};
    return model;
}

inline bool sameModel(const rv::tmpl::TemplateModel &a, const rv::tmpl::TemplateModel &b)
{
    return rv::tmpl::modelsEquivalent(a, b, 0.0, 0.0);
}

class EditSessionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        delete session_.data();
        TextEngineExecutor::instance().reset();
    }

    TemplateEditSession &open(rv::tmpl::TemplateModel model, TemplateEditSession::Source source = {})
    {
        delete session_.data();
        session_ = new TemplateEditSession(host_, 0, std::move(model), source);
        session_->renderCache().setRenderFunction([this](const std::string &svg, const TextRenderRequest &) {
            renders_.push_back(svg);
            TextRenderResult result;
            result.ok = true;
            result.svg
                = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" "
                  "viewBox=\"0 0 10 10\"><path d=\"M 1 1 L 5 5\" stroke=\"#000000\" fill=\"none\"/></svg>";
            return result;
        });
        return *session_;
    }

    TemplateEditSession &s() { return *session_; }
    const rv::tmpl::TemplateModel &m() { return session_->model(); }

    TestHost host_;
    QPointer<TemplateEditSession> session_;
    std::vector<std::string> renders_;
};
