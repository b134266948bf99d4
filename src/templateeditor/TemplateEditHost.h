#pragma once

// The document side as a template edit session sees it. The session never
// reaches the document controller directly; the editor entry implements this
// once and hands the same host to every session, which it outlives.

#include "document/TemplateRenderContext.h"
#include "template/TemplateModel.h"
#include "templateeditor/TemplateCsvColumnsSource.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace rv::templateeditor {

class TemplateEditHost
{
public:
    virtual ~TemplateEditHost() = default;

    // The document that an edit of this file applies to.
    virtual QString targetDocId(int fileIndex) const = 0;
    // The editor works only on single-page templates.
    virtual bool isFlowDocument() const = 0;
    // Changes whenever the document set is loaded, replaced or cleared.
    virtual quint64 documentGeneration() const = 0;
    virtual std::optional<quint64> appliedTemplateRevision(const QString &docId) const = 0;
    // False with the reason in error (when given) on refusal.
    virtual bool applyTemplate(int fileIndex, tmpl::TemplateModel model, QString *error) = 0;
    virtual document::TemplateRenderContext renderContext() const = 0;
    // The family and size that new text takes.
    virtual tmpl::Span defaultSpan() const = 0;
    // One "#rrggbb" per tool of the current toolset.
    virtual QStringList toolsetPenColors() const = 0;
    virtual CsvColumnsState csvColumnsState() const = 0;
    virtual bool mergeEnabled() const = 0;
    virtual QString templateSvgFileName(int fileIndex) const = 0;
    // (-1, -1) without settings.
    virtual QSizeF paperSizeMm() const = 0;
    // The main window's margins, which the machine draws within (left, top,
    // right, bottom); none without settings.
    virtual QMarginsF drawingMarginsMm() const { return {}; }
};

}  // namespace rv::templateeditor
