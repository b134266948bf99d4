// Drawing a document from an effective source: the source is checked and
// rendered ahead, stored for the document, and its pages are made again from
// it, the active one at once.
#include <QSet>

#include <memory>

#include "document/ActivePageRender.h"
#include "document/ContentResolution.h"
#include "document/DocumentReload.h"
#include "document/DocumentTemplates.h"
#include "document/FlowTexts.h"
#include "document/GenerationGuard.h"
#include "document/LayoutHistory.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/SignatureFile.h"
#include "document/TemplateEditorHost.h"
#include "document/TextDocumentRender.h"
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

namespace {

void logRefusal(const QString &message, QString *error)
{
    qCWarning(logSvg).noquote() << "applyEffectiveSource: refused:" << message;
    if (error)
        *error = message;
}

}  // namespace

void svgConverter::buildTemplates()
{
    m_templates = std::make_unique<DocumentTemplates>(m_inputSources,
        DocumentTemplates::Ties {
            [this]() -> const std::vector<std::unique_ptr<PageSnapshot>> & { return m_pages; },
            [this] { return m_currentDocId; },
            [this] { return m_documentMode == FileBatch; },
            [this] { emit activeDocumentHasTemplateChanged(); },
        });
    m_templateHost = std::make_unique<TemplateEditorHost>(*m_templates, m_inputSources,
        TemplateEditorHost::Ties {
            [this] { return m_activeFileIndex; },
            [this](int index) -> const PageSnapshot * { return pageAt(index); },
            [this] { return m_renderSeed; },
            [this] { return m_documentMode == FileBatch; },
            [this] { return std::pair<double, double>(m_loadedFileWidth, m_loadedFileHeight); },
            [this] { return m_loadedFileString; },
            [this](int fileIndex) { return m_reload->sourcePathForDocument(fileIndex); },
            [this] { return m_currentDocumentKind; },
            [this] { return m_illustratorRescaleState; },
            [this](int slot) { return m_content->templates().find(slot); },
            [](const QString &path) { return isTextDocumentFile(path); },
            [](rv::OpenableType type) { return ContentResolution::documentKindFor(type); },
            [this](const QString &docId) { return m_docIdsWithoutOriginal.contains(docId); },
            [this] { return m_merge->facts().csvHash; },
            [this] { m_signature->refresh(); },
            [this] { return m_textRender->settings(); },
            [this] { return m_signature->revision(); },
            [this](int fileIndex, const QString &svg, QString *error) {
                return applyEffectiveSource(fileIndex, svg, error);
            },
            [this](const QString &path) { return loadDocument(path); },
            [this](int fileIndex, const QString &docId) { emit templateApplied(fileIndex, docId); },
        });
}

// ---- Templates and effective sources ----
DocumentTemplates &svgConverter::documentTemplates() const
{
    return *m_templates;
}
bool svgConverter::activeDocumentHasTemplate() const
{
    return m_templates->activeDocumentHasTemplate();
}
bool svgConverter::hasEffectiveSource(int fileIndex) const
{
    return m_templates->hasEffectiveSource(fileIndex);
}
bool svgConverter::hasAppliedTemplate(int fileIndex) const
{
    return m_templates->hasAppliedTemplate(fileIndex);
}
bool svgConverter::activeHasAppliedTemplate() const
{
    return m_templates->activeHasAppliedTemplate();
}
bool svgConverter::anyHasAppliedTemplate() const
{
    return m_templates->anyHasAppliedTemplate();
}
int svgConverter::pruneOrphanTemplateModels()
{
    return m_templates->pruneOrphans();
}

// ---- Template editor host ----
TemplateEditorHost &svgConverter::templateEditorHost() const
{
    return *m_templateHost;
}
bool svgConverter::saveTemplateAsSvg(int fileIndex, const QString &pathOrUrl)
{
    return m_templateHost->saveAsSvg(fileIndex, pathOrUrl);
}
QString svgConverter::templateSvgFileName() const
{
    return m_templateHost->svgFileNameFor(m_activeFileIndex);
}
bool svgConverter::loadBlankTemplate()
{
    return m_templateHost->loadBlankTemplate();
}

// ---- Applying an effective source ----
bool svgConverter::applyEffectiveSource(int fileIndex, const QString &svg, QString *error)
{
    TextEngineExecutor::SuspendScope suspend;
    if (error)
        error->clear();
    const auto refuse = [error](const QString &message) {
        logRefusal(message, error);
        return false;
    };
    if (!m_settings)
        return refuse(tr("Settings are not available."));
    if (m_render->inProgress() || m_matrixCompletionActive || m_svgReloadInProgress || m_activationInProgress)
        return refuse(tr(
            "The template cannot be applied while the document is being rendered or generated. Try again."));
    if (m_inputFile.isEmpty() || m_inputFile == QLatin1String("Unassigned")) {
        const QString id = m_templates->docIdAt(fileIndex);
        if (id.isEmpty() || (!m_inputSources.hasEffective(id) && !m_templates->find(id)))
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
    const bool batch = m_documentMode == FileBatch;
    const QString docId = batch ? m_templates->docIdAt(fileIndex) : m_currentDocId;
    const bool active = !batch || fileIndex == m_activeFileIndex;
    if (docId.isEmpty())
        return refuse(tr("The document has no identity to apply a template to."));
    if (const QString refusal = DocumentTemplates::textRefusal(svg); !refusal.isEmpty())
        return refuse(refusal);

    // Rendered ahead, so the page is drawn from this very result.
    m_signature->refresh();
    const PageSnapshot *target = batch ? pageAt(fileIndex) : pageAt(m_activeFileIndex);
    const std::int32_t seed = target ? target->randSeed : m_templateHost->activeSeed();
    ActivePageRender::PreparedRender prepared;
    prepared.svg = svg.toStdString();
    if (active) {
        prepared.settings = m_render->settingsForActive(seed);
    } else {
        prepared.settings = m_textRender->settings();
        prepared.settings.randomSeed = seed;
        if (target && target->mergeRowNumber >= 0) {
            prepared.settings.dataRowStart = target->mergeRowNumber;
            prepared.settings.dataRowEnd = target->mergeRowNumber;
        }
    }
    auto result = std::make_shared<TextRenderResult>(
        m_textRender->render(prepared.svg, textRenderRequestFrom(prepared.settings)));
    prepared.result = result;
    if (result->hasSignatureFields && result->hasSoftWarnings)
        return refuse(result->softWarnings.empty()
                ? tr("The template uses a signature the current font or card cannot draw.")
                : QString::fromStdString(result->softWarnings));
    if (!result->ok)
        return refuse(result->error.empty()
                ? tr("The template could not be rendered.")
                : tr("The template could not be rendered: %1").arg(QString::fromStdString(result->error)));
    const std::int32_t textKind = result->glyphsPlaced ? SvgWithText : NoText;
    std::string drawable = textKind != NoText ? result->svg : prepared.svg;
    try {
        drawable = rv::svg::flattenNestedSvgs(drawable);
    } catch (const std::exception &) {
        // Parsed as it is.
    }
    std::unique_ptr<NSVGimage, decltype(&nsvgDelete)> check(
        nsvgParse(std::move(drawable), "mm", 96.0f), nsvgDelete);
    if (!check)
        return refuse(tr("The rendered template could not be read as SVG."));
    check.reset();
    if (!m_inputSources.setEffective(docId, svg.toUtf8()))
        return refuse(tr("The template could not be saved."));

    const int keepIndex = active ? m_activeFileIndex : -1;
    const QSet<std::int32_t> contexts = m_reload->invalidateDocumentPages(docId, keepIndex, 2);
    for (const auto &page : m_pages) {
        if (!page || page->docId != docId)
            continue;
        page->documentText = textKind;
        page->textBodyString.clear();
        page->illustratorRescaleRequested = false;
        page->illustratorScaling = 0;
    }
    const int slot = batch ? fileIndex : 0;
    m_content->templates().remove(slot);
    for (const rv::ResolvedTextKey &key : m_content->resolvedTexts().keys())
        if (key.docId == slot)
            m_content->resolvedTexts().remove(key);

    if (active) {
        if (m_documentText == TextDocument && m_textRender->document()) {
            m_textRender->document()->clear();
            emit documentFontSizeChanged(static_cast<float>(m_textRender->documentFontSize()));
        }
        m_documentText = textKind;
        m_currentDocumentKind = 2;
        m_requestIllustratorRescale = false;
        m_textRender->clearLastEngineOutput();
        if (m_guard->state().mergeErrorStored || !m_guard->state().mergeErrorMessage.isEmpty())
            m_guard->clearMergeError();
        endFlowModeSettingsApply();
        // Flowed pages must be laid out from the new source, not the cached text.
        m_texts->cache().clear();
    }
    if (!batch)
        m_pageSwitch->invalidateParked();
    if (m_layoutHistory)
        m_layoutHistory->dropPageSteps(contexts);
    if (active) {
        {
            LoadTransaction transaction(*this, LoadTransaction::Render);
            m_render->render(false, seed, &prepared);
            transaction.commit();
        }
        if (PageSnapshot *page = pageAt(m_activeFileIndex); page && page->docId == docId) {
            page->documentKind = 2;
            page->documentText = m_documentText;
            page->textBodyString.clear();
            page->illustratorRescaleRequested = m_requestIllustratorRescale;
            page->illustratorScaling = m_illustratorRescaleState;
        }
        m_pageSwitch->markActiveChanged();
        if (RvToolAssignmentManager *manager = assignmentManager())
            manager->notifyAssignmentsRestored();
        if (m_layoutHistory)
            m_layoutHistory->resyncBaseline();
    }
    emit effectiveSourceApplied(fileIndex, docId);
    return true;
}
