/*
 * Decides whether the active page may go to generation, and keeps the merge error that blocks it.
 * admit renders an unresolved text document again in place, or leaves a flowed one to
 * admitFlowCell, which judges it as it stands; an SVG showing unmerged text is rendered again
 * merged. The verdicts draw on m_state, which the store, set and clear methods update between
 * calls. Listeners are told of an error after its fields are written, so they read the finished
 * state.
 */
#include "document/GenerationGuard.h"

#include <utility>

#include "document/DocumentKinds.h"
#include "document/DocumentPages.h"
#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

GenerationGuard::GenerationGuard(const DocumentPages &pages, Ties ties)
    : m_pages(pages)
    , m_ties(std::move(ties))
{ }

bool GenerationGuard::admit()
{
    const int index = m_pages.activeIndex();
    const PageSnapshot *active = m_pages.at(index);
    if (!active)
        return true;
    // Copied out here because the page may be rendered again below, after which its record is
    // looked up anew instead of through this pointer.
    const int documentText = active->documentText;

    if (documentText == DocumentKinds::TextDocument && !active->resolved && m_ties.flowed())
        return admitFlowCell(index);
    if (documentText == DocumentKinds::TextDocument && !active->resolved) {
        // The page is drawn again as it will be generated: resolved.
        m_ties.rerenderPageInPlace(index);
        if (const PageSnapshot *page = m_pages.at(index); page && page->resolved)
            return true;
        // A stored error refuses before the text source is considered, so substituted text can't
        // get past a failed merge.
        if (m_state.mergeErrorStored) {
            qCWarning(rvsvgcore::logSvg) << "Generation: fatal merge; refusing to"
                                         << "generate from unmerged content";
            return false;
        }
        if (m_state.lastTextContentSource != 0) {
            qCWarning(rvsvgcore::logSvg) << "Generation: scriptalize fallback; proceeding"
                                         << "with merged content as typed text";
            return true;
        }
        qCWarning(rvsvgcore::logSvg) << "Generation: resolve failed and nothing was"
                                     << "substituted; refusing to generate from the"
                                     << "raw template";
        // Nothing was resolved or substituted. preparationFailed marks this kind of error, which
        // releaseAfterGoodRender holds on to until the text source is 1.
        m_state.mergeErrorStored = true;
        m_state.preparationFailed = true;
        if (m_state.mergeErrorMessage.isEmpty())
            m_state.mergeErrorMessage = tr("Document preparation failed.");
        m_ties.blockingErrorChanged();
        return false;
    }
    if (documentText == DocumentKinds::SvgWithText && m_ties.previewShowsUnmergedText()) {
        // The view shows unmerged text: generation takes the merged page, and
        // the view is restored afterwards.
        m_state.mergeForGeneration = true;
        m_ties.rerenderPageInPlace(index);
        m_state.mergeForGeneration = false;
        m_state.resolvedForGeneration = true;
    }
    return true;
}

bool GenerationGuard::admitFlowCell(int index)
{
    const bool mergeDocument = m_ties.cellFromMergeRow(index);
    const PageSnapshot *page = m_pages.at(index);
    // A page from a merge row is refused if it shows the unmerged preview, even with no error
    // stored. Other unresolved pages pass unless an error is stored. A message already present is
    // kept, as it tells more than the general one.
    if (m_state.mergeErrorStored || (mergeDocument && page && page->unmergedPreview)) {
        qCWarning(rvsvgcore::logSvg) << "Generation: flow cell not resolved;"
                                     << "refusing to generate wrong data";
        m_state.mergeErrorStored = true;
        if (m_state.mergeErrorMessage.isEmpty())
            m_state.mergeErrorMessage = tr("merge failed: this page was not merged");
        m_ties.blockingErrorChanged();
        return false;
    }
    qCWarning(rvsvgcore::logSvg) << "Generation: flow cell ephemeral; proceeding"
                                 << "with the current render (typed text possible)";
    return true;
}

void GenerationGuard::storeMergeError(const QString &message, bool isSignature)
{
    m_state.mergeErrorStored = true;
    m_state.mergeErrorIsSignature = isSignature;
    m_state.mergeErrorMessage = message;
    m_ties.blockingErrorChanged();
}

void GenerationGuard::storeResolutionError(const QString &message, bool isSignature)
{
    // Reset so that this error can be released by the next good render, whatever the text source.
    m_state.preparationFailed = false;
    storeMergeError(message, isSignature);
}

void GenerationGuard::clearMergeError()
{
    m_state.mergeErrorStored = false;
    m_state.mergeErrorMessage.clear();
    m_state.mergeErrorIsSignature = false;
    m_ties.blockingErrorChanged();
}

void GenerationGuard::releaseAfterGoodRender(bool resolveFailed)
{
    // After a failed preparation a good render isn't enough: with source 2 the error stays, with
    // source 1 it is released. For other errors the source doesn't matter.
    const bool keepLatched = m_state.preparationFailed && m_state.lastTextContentSource != 1;
    if (!m_state.mergeErrorStored || resolveFailed || keepLatched)
        return;
    m_state.preparationFailed = false;
    clearMergeError();
}

void GenerationGuard::setTextContent(std::int32_t source, bool resolved)
{
    m_state.lastTextContentSource = source;
    m_state.lastTextContentResolved = resolved;
}

void GenerationGuard::forgetTextContent()
{
    setTextContent(0, false);
}

void GenerationGuard::clearGenerationMarks()
{
    m_state.resolvedForGeneration = false;
    m_state.mergedForOutput = false;
}

bool GenerationGuard::takeMergedForOutput()
{
    // Reads and resets in one step, so a mark is acted on once; a second call returns false until
    // it is set again.
    return std::exchange(m_state.mergedForOutput, false);
}

bool GenerationGuard::takeMatrixRebuildRequest()
{
    return std::exchange(m_state.matrixRebuildRequested, false);
}

}  // namespace rv::document
