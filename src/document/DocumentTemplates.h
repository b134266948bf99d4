#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "template/TemplateModel.h"

namespace rv::document {

class DocumentContext;
class DocumentPages;
class InputSourceStore;
struct PageSnapshot;

// The templates applied to the open documents, keyed by document id and
// shared by all pages of a document, and the effective sources read from the
// input-source store. Whether the active document has a template is kept
// here so its change can be signalled. GUI thread only.
class DocumentTemplates
{
    // The texts keep the controller's translation context.
    Q_DECLARE_TR_FUNCTIONS(svgConverter)

public:
    using Models = std::map<QString, rv::tmpl::TemplateModel>;

    // What the templates ask of the document controller that holds them.
    struct Ties
    {
        std::function<void()> activeHasTemplateChanged;
    };
    // A file batch gives each page a template of its own.
    DocumentTemplates(
        const DocumentPages &pages, const DocumentContext &context, const InputSourceStore &sources, Ties ties);

    const Models &models() const { return m_models; }
    bool activeDocumentHasTemplate() const { return m_activeHasTemplate; }
    // The document id of a page; the current id for index 0 while no page exists.
    QString docIdAt(int fileIndex) const;
    // The document whose template a page shows: the current one unless in a file batch.
    QString targetDocId(int fileIndex) const;

    bool hasEffectiveSource(int fileIndex) const;
    std::optional<std::string> effectiveSourceBytes(int fileIndex) const;
    bool hasAppliedTemplate(int fileIndex) const;
    bool activeHasAppliedTemplate() const;
    bool anyHasAppliedTemplate() const;
    std::optional<quint64> revision(const QString &docId) const;
    const rv::tmpl::TemplateModel *find(const QString &docId) const;

    void restore(const QString &docId, rv::tmpl::TemplateModel model);
    void replace(Models models);
    Models retained(const QMap<QString, QString> &composedByDocId) const;
    void refreshActiveHasTemplate();
    // Forgets a document's template; drop also refreshes the active flag.
    void erase(const QString &docId) { m_models.erase(docId); }
    void drop(const QString &docId);
    void keepOnly(const QString &docId);
    void clear() { m_models.clear(); }
    int pruneOrphans();

    // The refusal text for a template's SVG text; empty when it is usable.
    static QString textRefusal(const QString &svg);

private:
    const DocumentPages &m_pages;
    const DocumentContext &m_context;
    const InputSourceStore &m_sources;
    const Ties m_ties;
    Models m_models;
    bool m_activeHasTemplate = false;
};

}  // namespace rv::document
