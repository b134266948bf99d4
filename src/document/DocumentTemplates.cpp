// A document drawn from something other than its file: its effective source
// (kept in the input-source store) and its applied template, both keyed by
// the document id and shared by all its pages.
#include "document/DocumentTemplates.h"

#include <QSet>
#include <QXmlStreamReader>

#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/InputSourceStore.h"
#include "document/PageSnapshot.h"

namespace rv::document {

DocumentTemplates::DocumentTemplates(
    const DocumentPages &pages, const DocumentContext &context, const InputSourceStore &sources, Ties ties)
    : m_pages(pages)
    , m_context(context)
    , m_sources(sources)
    , m_ties(std::move(ties))
{ }

// An index with no page gives an empty id, which the other lookups take as "no document". With no
// pages at all, index 0 still stands for the document in the context.
QString DocumentTemplates::docIdAt(int fileIndex) const
{
    if (m_pages.empty())
        return fileIndex == 0 ? m_context.docId() : QString();
    const PageSnapshot *page = m_pages.at(fileIndex);
    return page ? page->docId : QString();
}

// In a file batch each page answers for its own document. Otherwise any page that has an id
// resolves to the context's document, while an index without a page stays empty instead of falling
// back to it.
QString DocumentTemplates::targetDocId(int fileIndex) const
{
    const QString id = docIdAt(fileIndex);
    return !m_pages.inFileBatch() && !id.isEmpty() ? m_context.docId() : id;
}

void DocumentTemplates::refreshActiveHasTemplate()
{
    const QString current = m_context.docId();
    const bool has = !current.isEmpty() && m_models.contains(current);
    // The callback runs only when the answer flips, so callers may refresh after any change to
    // m_models without causing repeated notifications.
    if (has == m_activeHasTemplate)
        return;
    m_activeHasTemplate = has;
    m_ties.activeHasTemplateChanged();
}

void DocumentTemplates::drop(const QString &docId)
{
    if (m_models.erase(docId) > 0)
        refreshActiveHasTemplate();
}

void DocumentTemplates::keepOnly(const QString &docId)
{
    std::erase_if(m_models, [&docId](const auto &entry) { return entry.first != docId; });
}

bool DocumentTemplates::hasEffectiveSource(int fileIndex) const
{
    const QString id = docIdAt(fileIndex);
    return !id.isEmpty() && m_sources.hasEffective(id);
}

std::optional<std::string> DocumentTemplates::effectiveSourceBytes(int fileIndex) const
{
    // Nothing comes back both when no effective source is kept and when reading it yields nothing,
    // so a caller that must tell the two apart asks hasEffectiveSource first.
    if (!hasEffectiveSource(fileIndex))
        return std::nullopt;
    const std::optional<QByteArray> bytes = m_sources.readEffective(docIdAt(fileIndex));
    return bytes ? std::optional(bytes->toStdString()) : std::nullopt;
}

bool DocumentTemplates::hasAppliedTemplate(int fileIndex) const
{
    const QString id = targetDocId(fileIndex);
    return !id.isEmpty() && m_models.contains(id);
}

bool DocumentTemplates::activeHasAppliedTemplate() const
{
    const QString current = m_context.docId();
    return !current.isEmpty() && m_models.contains(current);
}

bool DocumentTemplates::anyHasAppliedTemplate() const
{
    if (activeHasAppliedTemplate())
        return true;
    for (const auto &page : m_pages)
        if (page && !page->docId.isEmpty() && m_models.contains(page->docId))
            return true;
    return false;
}

std::optional<quint64> DocumentTemplates::revision(const QString &docId) const
{
    const auto found = m_models.find(docId);
    if (docId.isEmpty() || found == m_models.end())
        return std::nullopt;
    return found->second.revision;
}

// The pointer leads into m_models and is no copy: it must not be held across a call that removes
// the entry or replaces the whole set.
const rv::tmpl::TemplateModel *DocumentTemplates::find(const QString &docId) const
{
    const auto found = m_models.find(docId);
    return found == m_models.end() ? nullptr : &found->second;
}

void DocumentTemplates::restore(const QString &docId, rv::tmpl::TemplateModel model)
{
    if (docId.isEmpty())
        return;
    // The model's own id is rewritten to match its key, so a model that carried another id can't
    // disagree with the entry it is found under.
    model.docId = docId.toStdString();
    m_models.insert_or_assign(docId, std::move(model));
    refreshActiveHasTemplate();
}

void DocumentTemplates::replace(Models models)
{
    m_models = std::move(models);
    refreshActiveHasTemplate();
}

int DocumentTemplates::pruneOrphans()
{
    // Ids in use are gathered before anything is erased. With templates for A, B and C, the
    // context on A and pages of A and B, only C goes and 1 is returned.
    QSet<QString> live;
    if (const QString current = m_context.docId(); !current.isEmpty())
        live.insert(current);
    for (const auto &page : m_pages)
        if (page && !page->docId.isEmpty())
            live.insert(page->docId);
    const auto removed
        = std::erase_if(m_models, [&live](const auto &entry) { return !live.contains(entry.first); });
    if (removed > 0)
        refreshActiveHasTemplate();
    return static_cast<int>(removed);
}

DocumentTemplates::Models DocumentTemplates::retained(const QMap<QString, QString> &composedByDocId) const
{
    // Only the keys of composedByDocId matter here; the matching models are copied and m_models
    // stays as it is.
    Models kept;
    for (const auto &[id, model] : m_models)
        if (composedByDocId.contains(id))
            kept.emplace(id, model);
    return kept;
}

QString DocumentTemplates::textRefusal(const QString &svg)
{
    QXmlStreamReader reader(svg.toUtf8());
    bool sawElement = false;
    // Reading goes on past the root element, so that a syntax error further down is found too; an
    // error also ends the loop. A wrong root returns at once, before any later error is seen.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && !sawElement) {
            sawElement = true;
            if (reader.name() != QLatin1String("svg"))
                return tr("The template is not an SVG document.");
        }
    }
    // This test comes before the error test, so text without any element, such as "hello", is
    // reported as empty and not as invalid SVG.
    if (!sawElement)
        return tr("The template is empty.");
    if (reader.hasError())
        return tr("The template is not valid SVG (line %1: %2).")
            .arg(reader.lineNumber())
            .arg(reader.errorString());
    return {};
}

}  // namespace rv::document
