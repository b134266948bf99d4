// A document drawn from something other than its file: its effective source
// (kept in the input-source store) and its applied template, both keyed by
// the document id and shared by all its pages.
#include <QXmlStreamReader>

#include <memory>

#include "document/LayoutHistory.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/SvgImage.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"
#include "text/TextRenderRequest.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolLibrary.h"

// Looks up, replaces and forgets what stands in for a document's own file. Lookups by page first
// turn the index into a document id; with no pages only index 0 has one, and an empty id means
// there is nothing to find. Methods that change m_appliedTemplates end in
// refreshActiveDocumentHasTemplate, so the cached flag and its signal follow the map.
// applyEffectiveSource checks and renders a new source before storing it, then drops what was
// derived from the old one and redraws the active page if it is affected.
QString svgConverter::docIdAt(int fileIndex) const
{
    if (m_pages.empty())
        return fileIndex == 0 ? m_currentDocId : QString();
    if (fileIndex < 0 || fileIndex >= fileCount() || !m_pages[std::size_t(fileIndex)])
        return {};
    return m_pages[std::size_t(fileIndex)]->docId;
}

// The flag depends on both the map and m_currentDocId, so a change to either calls for this. The
// signal is sent only when the answer really changes.
void svgConverter::refreshActiveDocumentHasTemplate()
{
    const bool has = !m_currentDocId.isEmpty() && m_appliedTemplates.contains(m_currentDocId);
    if (has == m_activeDocumentHasTemplate)
        return;
    m_activeDocumentHasTemplate = has;
    emit activeDocumentHasTemplateChanged();
}

void svgConverter::dropAppliedTemplate(const QString &docId)
{
    if (m_appliedTemplates.erase(docId) > 0)
        refreshActiveDocumentHasTemplate();
}

bool svgConverter::hasEffectiveSource(int fileIndex) const
{
    const QString id = docIdAt(fileIndex);
    return !id.isEmpty() && m_inputSources.hasEffective(id);
}

// An empty result covers both a document without an effective source and one whose stored bytes
// could not be read.
std::optional<std::string> svgConverter::effectiveSourceBytes(int fileIndex) const
{
    if (!hasEffectiveSource(fileIndex))
        return std::nullopt;
    const std::optional<QByteArray> bytes = m_inputSources.readEffective(docIdAt(fileIndex));
    return bytes ? std::optional(bytes->toStdString()) : std::nullopt;
}

bool svgConverter::hasAppliedTemplate(int fileIndex) const
{
    const QString id = templateTargetDocId(fileIndex);
    return !id.isEmpty() && m_appliedTemplates.contains(id);
}

bool svgConverter::activeHasAppliedTemplate() const
{
    return !m_currentDocId.isEmpty() && m_appliedTemplates.contains(m_currentDocId);
}

bool svgConverter::anyHasAppliedTemplate() const
{
    // Asked first because m_pages may be empty, and then the current id is the only way to find a
    // template.
    if (activeHasAppliedTemplate())
        return true;
    for (const auto &page : m_pages)
        if (page && !page->docId.isEmpty() && m_appliedTemplates.contains(page->docId))
            return true;
    return false;
}

std::optional<quint64> svgConverter::appliedTemplateRevision(const QString &docId) const
{
    const auto found = m_appliedTemplates.find(docId);
    if (docId.isEmpty() || found == m_appliedTemplates.end())
        return std::nullopt;
    return found->second.revision;
}

// Rewrites the model's docId to match its key in the map, so the two cannot disagree. A model
// already held for the document is replaced, and the revision is left as it came.
void svgConverter::restoreTemplateModel(const QString &docId, rv::tmpl::TemplateModel model)
{
    if (docId.isEmpty())
        return;
    model.docId = docId.toStdString();
    m_appliedTemplates.insert_or_assign(docId, std::move(model));
    refreshActiveDocumentHasTemplate();
}

void svgConverter::replaceTemplateModels(TemplateModels models)
{
    m_appliedTemplates = std::move(models);
    refreshActiveDocumentHasTemplate();
}

// Removes models whose document is neither current nor on a page. With models for A, B and C, A
// current and a page for B, it removes C and returns 1. The current id is added separately because
// the page list may be empty.
int svgConverter::pruneOrphanTemplateModels()
{
    QSet<QString> live;
    if (!m_currentDocId.isEmpty())
        live.insert(m_currentDocId);
    for (const auto &page : m_pages)
        if (page && !page->docId.isEmpty())
            live.insert(page->docId);
    const auto removed = std::erase_if(
        m_appliedTemplates, [&live](const auto &entry) { return !live.contains(entry.first); });
    if (removed > 0)
        refreshActiveDocumentHasTemplate();
    return static_cast<int>(removed);
}

// Copies the models whose ids are keys of the given map and leaves m_appliedTemplates as it is.
svgConverter::TemplateModels svgConverter::retainedTemplateModels(
    const QMap<QString, QString> &composedByDocId) const
{
    TemplateModels kept;
    for (const auto &[id, model] : m_appliedTemplates)
        if (composedByDocId.contains(id))
            kept.emplace(id, model);
    return kept;
}

void svgConverter::logEffectiveSourceRefusal(const QString &message, QString *error) const
{
    qCWarning(logSvg).noquote() << "applyEffectiveSource: refused:" << message;
    if (error)
        *error = message;
}

// Returns an empty string when the text is acceptable. The root must be named svg, and the whole
// text must be well-formed XML; what the elements mean is left to the later render and parse.
QString svgConverter::templateTextRefusal(const QString &svg)
{
    QXmlStreamReader reader(svg.toUtf8());
    bool sawElement = false;
    // Reads on after the root has been found, because the reader reports an error only when it
    // gets there. Text cut off after its opening svg tag is caught this way.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && !sawElement) {
            sawElement = true;
            if (reader.name() != QLatin1String("svg"))
                return tr("The template is not an SVG document.");
        }
    }
    // Tested before hasError, since empty text is also a parse error and would otherwise get the
    // message with a line number.
    if (!sawElement)
        return tr("The template is empty.");
    if (reader.hasError())
        return tr("The template is not valid SVG (line %1: %2).")
            .arg(reader.lineNumber())
            .arg(reader.errorString());
    return {};
}

// Everything that can refuse comes before the new source is stored, so a refusal leaves the old
// source, the pages and the layout history in place. After that the order is: invalidate, reset
// the active state, redraw, then bring the snapshot and the history baseline up to date.
bool svgConverter::applyEffectiveSource(int fileIndex, const QString &svg, QString *error)
{
    // Held until the method returns, so it spans the render ahead and the redraw, and its
    // destructor ends it on each refusal too.
    TextEngineExecutor::SuspendScope suspend;
    if (error)
        error->clear();
    const auto refuse = [this, error](const QString &message) {
        logEffectiveSourceRefusal(message, error);
        return false;
    };
    if (!m_settings)
        return refuse(tr("Settings are not available."));
    // A render, generation, reload or activation already under way works on the same pages and
    // state that are replaced below.
    if (m_renderInProgress || m_matrixCompletionActive || m_svgReloadInProgress || m_activationInProgress)
        return refuse(tr(
            "The template cannot be applied while the document is being rendered or generated. Try again."));
    // A document with no input file still counts as open if its id has an effective source or a
    // template.
    if (m_inputFile.isEmpty() || m_inputFile == QLatin1String("Unassigned")) {
        const QString id = docIdAt(fileIndex);
        if (id.isEmpty() || (!m_inputSources.hasEffective(id) && !m_appliedTemplates.contains(id)))
            return refuse(tr("No document is open."));
    }
    const QString noDocument = tr("There is no document %1 to apply the template to.").arg(fileIndex + 1);
    if (!m_pages.empty()) {
        if (fileIndex < 0 || fileIndex >= fileCount())
            return refuse(noDocument);
        if (m_pages[std::size_t(fileIndex)] && m_pages[std::size_t(fileIndex)]->placeholder)
            return refuse(tr("That document could not be loaded, so a template cannot be applied to it."));
    } else if (fileIndex != 0) {
        return refuse(noDocument);
    }
    // Outside FileBatch the whole document is addressed, so the active page is always affected. In
    // a batch only the file at fileIndex is, and it may be in the background.
    const bool batch = m_documentMode == FileBatch;
    const QString docId = batch ? docIdAt(fileIndex) : m_currentDocId;
    const bool active = !batch || fileIndex == m_activeFileIndex;
    if (docId.isEmpty())
        return refuse(tr("The document has no identity to apply a template to."));
    if (const QString refusal = templateTextRefusal(svg); !refusal.isEmpty())
        return refuse(refusal);

    // Rendered ahead, so the page is drawn from this very result.
    refreshSignatureBytes();
    // The page's own seed is kept, so the new source is rendered with the seed the page already
    // had.
    const PageSnapshot *target = batch ? pageAt(fileIndex) : pageAt(m_activeFileIndex);
    const std::int32_t seed = target ? target->randSeed : activeSeed();
    PreparedRender prepared;
    prepared.svg = svg.toStdString();
    if (active) {
        prepared.settings = renderSettingsForActive(seed);
    } else {
        prepared.settings = textRenderSettings();
        prepared.settings.randomSeed = seed;
        // A background page tied to a merge row is rendered with that row alone: for row 7 both
        // start and end are 7.
        if (target && target->mergeRowNumber >= 0) {
            prepared.settings.dataRowStart = target->mergeRowNumber;
            prepared.settings.dataRowEnd = target->mergeRowNumber;
        }
    }
    auto result = std::make_shared<TextRenderResult>(
        renderThroughEngine(prepared.svg, textRenderRequestFrom(prepared.settings)));
    prepared.result = result;
    // With signature fields a soft warning is enough to refuse, even when the result is otherwise
    // ok. This comes before the ok test so that the signature message is the one shown.
    if (result->hasSignatureFields && result->hasSoftWarnings)
        return refuse(result->softWarnings.empty()
                ? tr("The template uses a signature the current font or card cannot draw.")
                : QString::fromStdString(result->softWarnings));
    if (!result->ok)
        return refuse(result->error.empty()
                ? tr("The template could not be rendered.")
                : tr("The template could not be rendered: %1").arg(QString::fromStdString(result->error)));
    // When the engine placed no glyphs, the source itself is checked as the drawing and the
    // document counts as having no text.
    const std::int32_t textKind = result->glyphsPlaced ? SvgWithText : NoText;
    std::string drawable = textKind != NoText ? result->svg : prepared.svg;
    try {
        drawable = rv::svg::flattenNestedSvgs(drawable);
    } catch (const std::exception &) {
        // Parsed as it is.
    }
    // A trial parse: only whether it succeeds matters, and the image is freed at once. It runs
    // before setEffective so that an unreadable drawing is never stored.
    std::unique_ptr<NSVGimage, decltype(&nsvgDelete)> check(
        nsvgParse(std::move(drawable), "mm", 96.0f), nsvgDelete);
    if (!check)
        return refuse(tr("The rendered template could not be read as SVG."));
    check.reset();
    // The last step that can refuse. The template source is stored rather than the engine's
    // output, so its text can be rendered again later.
    if (!m_inputSources.setEffective(docId, svg.toUtf8()))
        return refuse(tr("The template could not be saved."));

    // The active page is kept because it is redrawn below; -1 matches no page when the change is
    // in the background.
    const int keepIndex = active ? m_activeFileIndex : -1;
    const QSet<std::int32_t> contexts = invalidateDocumentPages(docId, keepIndex, 2);
    for (const auto &page : m_pages) {
        if (!page || page->docId != docId)
            continue;
        page->documentText = textKind;
        page->textBodyString.clear();
        page->illustratorRescaleRequested = false;
        page->illustratorScaling = 0;
    }
    // Text caches are keyed by slot, not by document id. File 3 of a batch uses slot 3, while any
    // other document uses slot 0.
    const int slot = batch ? fileIndex : 0;
    textTemplates().remove(slot);
    for (const rv::ResolvedTextKey &key : resolvedTexts().keys())
        if (key.docId == slot)
            resolvedTexts().remove(key);

    if (active) {
        // Has to look at the old text kind, so it comes before m_documentText is overwritten.
        if (m_documentText == TextDocument && m_textDocument) {
            m_textDocument->clear();
            emit documentFontSizeChanged(static_cast<float>(documentFontSize()));
        }
        m_documentText = textKind;
        m_currentDocumentKind = 2;
        m_requestIllustratorRescale = false;
        m_lastEngineOutput.clear();
        m_scriptalizerCallCount = 0;
        if (m_guard.mergeErrorStored || !m_guard.mergeErrorMessage.isEmpty())
            clearStoredMergeError();
        endFlowModeSettingsApply();
        // Flowed pages must be laid out from the new source, not the cached text.
        clearFlowDocumentCache();
    }
    if (!batch)
        invalidateParkedSnapshots();
    // Steps recorded for the invalidated pages describe a layout of the old source, so they are
    // dropped.
    if (m_layoutHistory)
        m_layoutHistory->dropPageSteps(contexts);
    if (active) {
        {
            // The inner block closes the transaction before the snapshot and the history are
            // touched. Passing the prepared render spares a second engine run and shows the result
            // that was checked above.
            LoadTransaction transaction(*this, LoadTransaction::Render);
            renderFromSvg(false, seed, &prepared);
            transaction.commit();
        }
        // Copies the state as the render left it, which is why it follows the redraw. The id is
        // compared again so that a page of another document is not marked.
        if (PageSnapshot *page = pageAt(m_activeFileIndex); page && page->docId == docId) {
            page->documentKind = 2;
            page->documentText = m_documentText;
            page->textBodyString.clear();
            page->illustratorRescaleRequested = m_requestIllustratorRescale;
            page->illustratorScaling = m_illustratorRescaleState;
        }
        markActiveSnapshotChanged();
        if (RvToolAssignmentManager *manager = assignmentManager())
            manager->notifyAssignmentsRestored();
        // Done after the redraw, so the baseline is taken from the new page and not from the one
        // it replaced.
        if (m_layoutHistory)
            m_layoutHistory->resyncBaseline();
    }
    // Sent for background files as well, which have only been invalidated here and not drawn.
    emit effectiveSourceApplied(fileIndex, docId);
    return true;
}
