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
#include "document/LoadTransaction.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/SignatureFile.h"
#include "document/TemplateEditorHost.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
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

namespace rv::document {

namespace {

// The reason is logged in any case; the error pointer may be null when the caller does not want
// the text.
void logRefusal(const QString &message, QString *error)
{
    qCWarning(rvsvgcore::logSvg).noquote() << "applyEffectiveSource: refused:" << message;
    if (error)
        *error = message;
}

}  // namespace

// The host takes references to the templates, the content, the merge rows, the signature and the
// text render, so the templates are built first and the others must exist already. The reload
// object is reached only inside a tie, when that is called.
void svgConverter::buildTemplates()
{
    d->templates = std::make_unique<DocumentTemplates>(d->pages, d->context, d->inputSources,
        DocumentTemplates::Ties {
            [this] { emit activeDocumentHasTemplateChanged(); },
        });
    d->templateHost = std::make_unique<TemplateEditorHost>(d->pages, d->context, d->live, *d->templates,
        d->inputSources, TemplateEditorHost::Concerns {*d->content, *d->merge, *d->signature, *d->textRender},
        TemplateEditorHost::Ties {
            [this](int fileIndex) { return d->reload->sourcePathForDocument(fileIndex); },
            [this](int fileIndex, const QString &svg, QString *error) {
                // An edit in the host comes back this way, so it passes the same checks and the
                // same trial render as a direct call.
                return applyEffectiveSource(fileIndex, svg, error);
            },
            [this](const QString &path) { return loadDocument(path); },
            [this](int fileIndex, const QString &docId) { emit templateApplied(fileIndex, docId); },
        });
}

// ---- Templates and effective sources ----
DocumentTemplates &svgConverter::documentTemplates() const
{
    return *d->templates;
}
bool svgConverter::activeDocumentHasTemplate() const
{
    return d->templates->activeDocumentHasTemplate();
}
bool svgConverter::hasEffectiveSource(int fileIndex) const
{
    return d->templates->hasEffectiveSource(fileIndex);
}
bool svgConverter::hasAppliedTemplate(int fileIndex) const
{
    return d->templates->hasAppliedTemplate(fileIndex);
}
bool svgConverter::activeHasAppliedTemplate() const
{
    return d->templates->activeHasAppliedTemplate();
}
bool svgConverter::anyHasAppliedTemplate() const
{
    return d->templates->anyHasAppliedTemplate();
}
int svgConverter::pruneOrphanTemplateModels()
{
    return d->templates->pruneOrphans();
}

// ---- Template editor host ----
TemplateEditorHost &svgConverter::templateEditorHost() const
{
    return *d->templateHost;
}
bool svgConverter::saveTemplateAsSvg(int fileIndex, const QString &pathOrUrl)
{
    return d->templateHost->saveAsSvg(fileIndex, pathOrUrl);
}
QString svgConverter::templateSvgFileName() const
{
    return d->templateHost->svgFileNameFor(d->pages.activeIndex());
}
bool svgConverter::loadBlankTemplate()
{
    return d->templateHost->loadBlankTemplate();
}

// ---- Applying an effective source ----
bool svgConverter::applyEffectiveSource(int fileIndex, const QString &svg, QString *error)
{
    // Works in two halves. Up to setEffective() the source is checked and rendered on trial, and
    // each refusal returns before the page snapshots are touched. After it there is no refusal:
    // the old pages are invalidated, the active one is redrawn and the result is true. A new check
    // belongs in the first half.
    rv::text::TextEngineExecutor::SuspendScope suspend;
    if (error)
        error->clear();
    const auto refuse = [error](const QString &message) {
        logRefusal(message, error);
        return false;
    };
    if (!d->context.settings())
        return refuse(tr("Settings are not available."));
    // Each of these is already working on the pages that this method would invalidate and redraw.
    if (d->pages.renderInProgress() || d->pages.completingAllPages() || d->svgReloadInProgress
        || d->pages.activationInProgress())
        return refuse(tr(
            "The template cannot be applied while the document is being rendered or generated. Try again."));
    // Without an input file the document still counts as open if its identity has an effective
    // source or a template model.
    if (d->context.inputFile().isEmpty() || d->context.inputFile() == QLatin1String("Unassigned")) {
        const QString id = d->templates->docIdAt(fileIndex);
        if (id.isEmpty() || (!d->inputSources.hasEffective(id) && !d->templates->find(id)))
            return refuse(tr("No document is open."));
    }
    const QString noDocument = tr("There is no document %1 to apply the template to.").arg(fileIndex + 1);
    if (!d->pages.empty()) {
        // Only a placeholder is refused here; an empty slot passes. When the store has no pages at
        // all, index 0 stands for the single document.
        if (fileIndex < 0 || fileIndex >= fileCount())
            return refuse(noDocument);
        if (d->pages[std::size_t(fileIndex)] && d->pages[std::size_t(fileIndex)]->placeholder)
            return refuse(tr("That document could not be loaded, so a template cannot be applied to it."));
    } else if (fileIndex != 0) {
        return refuse(noDocument);
    }
    // Outside a batch there is one document, so its identity comes from the context and it counts
    // as active whatever page the index names. In a batch showing page 0, index 2 is not active:
    // its pages are invalidated but nothing is redrawn now.
    const bool batch = d->pages.mode() == FileBatch;
    const QString docId = batch ? d->templates->docIdAt(fileIndex) : d->context.docId();
    const bool active = !batch || fileIndex == d->pages.activeIndex();
    if (docId.isEmpty())
        return refuse(tr("The document has no identity to apply a template to."));
    if (const QString refusal = DocumentTemplates::textRefusal(svg); !refusal.isEmpty())
        return refuse(refusal);

    // Rendered ahead, so the page is drawn from this very result.
    d->signature->refresh();
    const PageSnapshot *target = batch ? d->pages.at(fileIndex) : d->pages.at(d->pages.activeIndex());
    // The page's own seed is used again, so random variation does not change just because the
    // source did.
    const std::int32_t seed = target ? target->randSeed : d->templateHost->activeSeed();
    ActivePageRender::PreparedRender prepared;
    prepared.svg = svg.toStdString();
    if (active) {
        prepared.settings = d->render->settingsForActive(seed);
    } else {
        prepared.settings = d->textRender->settings();
        prepared.settings.randomSeed = seed;
        // An inactive merged page is tried with its own row only: row number 4 sets both start and
        // end to 4. A negative number leaves the range from the settings.
        if (target && target->mergeRowNumber >= 0) {
            prepared.settings.dataRowStart = target->mergeRowNumber;
            prepared.settings.dataRowEnd = target->mergeRowNumber;
        }
    }
    auto result = std::make_shared<rv::text::TextRenderResult>(
        d->textRender->render(prepared.svg, rv::text::textRenderRequestFrom(prepared.settings)));
    prepared.result = result;
    // Soft warnings alone do not stop a template, but together with signature fields they do. This
    // comes before the general check so that the signature's own message is given.
    if (result->hasSignatureFields && result->hasSoftWarnings)
        return refuse(result->softWarnings.empty()
                ? tr("The template uses a signature the current font or card cannot draw.")
                : QString::fromStdString(result->softWarnings));
    if (!result->ok)
        return refuse(result->error.empty()
                ? tr("The template could not be rendered.")
                : tr("The template could not be rendered: %1").arg(QString::fromStdString(result->error)));
    // With no glyphs placed, the source is tested as written; otherwise the rendered SVG is.
    const std::int32_t textKind = result->glyphsPlaced ? SvgWithText : NoText;
    std::string drawable = textKind != NoText ? result->svg : prepared.svg;
    // If flattening throws, the assignment has not happened and the text is still whole for the
    // parser.
    try {
        drawable = rvsvgcore::flattenNestedSvgs(drawable);
    } catch (const std::exception &) {
        // Parsed as it is.
    }
    // The image only proves that the result can be parsed. It is freed right after the check, and
    // the page is drawn from the prepared render instead.
    std::unique_ptr<rvsvgcore::NSVGimage, decltype(&rvsvgcore::nsvgDelete)> check(
        rvsvgcore::nsvgParse(std::move(drawable), "mm", 96.0f), rvsvgcore::nsvgDelete);
    if (!check)
        return refuse(tr("The rendered template could not be read as SVG."));
    check.reset();
    // The template's own text is stored, not the rendered drawing, so that its fields can be
    // resolved again for other rows or settings.
    if (!d->inputSources.setEffective(docId, svg.toUtf8()))
        return refuse(tr("The template could not be saved."));

    // The active page is named as the one to keep because it is redrawn in place further down; -1
    // matches no page.
    const int keepIndex = active ? d->pages.activeIndex() : -1;
    const QSet<std::int32_t> contexts = d->reload->invalidateDocumentPages(docId, keepIndex, 2);
    // Several pages can share one document, so each page with this identity drops the text and the
    // rescale state that came from the old source.
    for (const auto &page : d->pages) {
        if (!page || page->docId != docId)
            continue;
        page->documentText = textKind;
        page->textBodyString.clear();
        page->illustratorRescaleRequested = false;
        page->illustratorScaling = 0;
    }
    // Resolved content is filed by document, not by page: the file index in a batch, 0 otherwise.
    const int slot = batch ? fileIndex : 0;
    d->content->templates().remove(slot);
    // The loop walks the list returned by keys(), not the table itself, because entries are
    // removed on the way.
    for (const rv::text::ResolvedTextKey &key : d->content->resolvedTexts().keys())
        if (key.docId == slot)
            d->content->resolvedTexts().remove(key);

    if (active) {
        // Has to be asked before setTextKind() below, which overwrites the kind that tells whether
        // a text document was open.
        if (d->context.textKind() == TextDocument && d->textRender->document()) {
            d->textRender->document()->clear();
            emit documentFontSizeChanged(static_cast<float>(d->textRender->documentFontSize()));
        }
        d->context.setTextKind(textKind);
        d->context.setSourceKind(ComposedSource);
        d->live.setIllustratorRescaleRequested(false);
        d->textRender->clearLastEngineOutput();
        // A merge error found in the old source says nothing about the new one.
        if (d->guard->state().mergeErrorStored || !d->guard->state().mergeErrorMessage.isEmpty())
            d->guard->clearMergeError();
        endFlowModeSettingsApply();
        // Flowed pages must be laid out from the new source, not the cached text.
        d->texts->cache().clear();
    }
    if (!batch)
        d->pageSwitch->invalidateParked();
    // Steps recorded for the invalidated pages would bring back placements of the old drawing.
    if (d->layoutHistory)
        d->layoutHistory->dropPageSteps(contexts);
    if (active) {
        {
            LoadTransaction transaction(*d->loader, LoadTransaction::Render);
            // The seed must be the one the prepared result was rendered with, or the page would
            // record a different variation from the one it shows.
            d->render->render(false, seed, &prepared);
            transaction.commit();
        }
        d->keepArtworkOnPaper();
        // Looked up afresh, since the earlier target pointer dates from before the pages were
        // invalidated and redrawn. The page now takes its values from the context and the live
        // document, which the render may have updated.
        if (PageSnapshot *page = d->pages.at(d->pages.activeIndex()); page && page->docId == docId) {
            page->documentKind = ComposedSource;
            page->documentText = d->context.textKind();
            page->textBodyString.clear();
            page->illustratorRescaleRequested = d->live.illustratorRescaleRequested();
            page->illustratorScaling = d->live.illustratorRescaleState();
        }
        d->pageSwitch->markActiveChanged();
        if (rv::tools::RvToolAssignmentManager *manager = d->context.assignmentManager())
            manager->notifyAssignmentsRestored();
        // Done after the redraw and the move back onto the paper, so that both belong to the new
        // starting point and not to the user's next step.
        if (d->layoutHistory)
            d->layoutHistory->resyncBaseline();
    }
    // Sent for inactive documents too, whose pages have not been redrawn at this point.
    emit effectiveSourceApplied(fileIndex, docId);
    return true;
}

}  // namespace rv::document
