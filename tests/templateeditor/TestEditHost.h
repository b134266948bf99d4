#pragma once

// An in-memory document side for edit sessions: it answers from its fields
// and keeps what it is asked to apply.

#include "templateeditor/TemplateEditHost.h"

#include <functional>
#include <optional>
#include <vector>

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
