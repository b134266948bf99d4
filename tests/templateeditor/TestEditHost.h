#pragma once

// An in-memory document side for edit sessions (it answers from its fields
// and keeps what it is asked to apply), and the items tests build their
// templates from.

#include "templateeditor/TemplateEditHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TestHost : rv::templateeditor::TemplateEditHost
{
    QString docId = QStringLiteral("doc-1");
    rv::document::TemplateRenderContext context;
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
    rv::templateeditor::CsvColumnsState columns;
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
    rv::document::TemplateRenderContext renderContext() const override { return context; }
    rv::tmpl::Span defaultSpan() const override { return span; }
    QStringList toolsetPenColors() const override { return penColors; }
    rv::templateeditor::CsvColumnsState csvColumnsState() const override { return columns; }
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

// The page the editor's Quick Tests open: 200 x 150 mm with 10 mm margins,
// text boxes "Hello" and "World", an empty red box and one SVG object.
inline rv::tmpl::TemplateModel quickTestPage()
{
    rv::tmpl::TemplateModel model;
    model.docId = "doc-1";
    model.revision = 1;
    model.page = {200, 150, 10, 10, 10, 10};
    model.boxes.push_back(makeBox("rv-tb-1", {20, 20, 50, 25}, "Hello"));
    model.boxes.push_back(makeBox("rv-tb-2", {90, 20, 50, 25}, "World"));
    model.boxes.push_back(makeBox("rv-tb-3", {20, 70, 60, 30}, ""));
    model.boxes.back().penColor = "#d01c1c";
    model.objects.push_back(makeObject("rv-obj-1", {120, 80, 40, 40}, 10, 10));
    return model;
}
