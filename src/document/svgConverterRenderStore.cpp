// The controller's side of the active page's render: the live document and
// the text engine the render works through.
#include <utility>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/ContentResolution.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/GenerationGuard.h"
#include "document/LayoutHistory.h"
#include "document/LoadTransaction.h"
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "renderer/BezierGrouping.h"
#include "text/TextRender.h"
#include "text/TextRenderRequest.h"

namespace rv::document {

namespace {

// Gives the active page's render its access to the controller: a store through which source text,
// resolved content, engine results, warnings and paging decisions pass to and from the concerns
// that hold them. makeActivePageRender puts a new store into the render, and the slots at the end
// forward to that render through d->render. Where a store method both changes state and announces
// it, the change comes first, so a listener reads the new state. The helper before the store
// copies the grouping's layer names into Qt strings by id.
QHash<int, QString> toLayerNameHash(const rv::renderer::BezierGrouping *grouping)
{
    QHash<int, QString> names;
    // Without a grouping the hash is empty, so callers need no null check of their own.
    if (!grouping)
        return names;
    for (auto it = grouping->layerNameById.cbegin(); it != grouping->layerNameById.cend(); ++it)
        names.insert(it.key(), QString::fromUtf8(it.value()));
    return names;
}

}  // namespace

class svgConverter::Private::RenderStore final : public ActivePageRender::Store
{
public:
    // Only keeps the reference and does not touch the controller's record, so a store can be made
    // while that record is still being built.
    explicit RenderStore(svgConverter &converter)
        : c(converter)
    { }

    rv::renderer::BezierGrouping *grouping() const override { return c.d->grouping; }
    rv::tools::RvToolAssignmentManager *assignmentManager() const override
    {
        return c.d->assignmentManager();
    }

    // ---- What is open ----
    bool flowModeSettingsApply() const override { return c.d->flowModeSettingsApply; }
    bool hasFlowDocumentTable() const override { return c.d->matrix->hasTable(); }

    // ---- The text's source and the engine ----
    std::string currentSvgSource() override { return c.getCurrentSvgSource(); }
    bool fontSelectionUnavailable() const override { return c.fontSelectionUnavailable(); }
    // Asks for the document the context names at the moment of the call, so the context has to be
    // on the right document first.
    bool hasEffectiveSource() const override { return c.d->inputSources.hasEffective(c.d->context.docId()); }
    std::string textDocumentSvgForRender(
        std::int32_t row, const std::string &svg, bool *resolveFailed) override
    {
        // resolveFailed is the caller's variable, handed on for the content resolution to report
        // through; the returned text alone does not tell of a failure.
        return c.d->content->svgForRender(c.d->documentSlot(), row, svg, resolveFailed);
    }
    rv::text::TextRenderResult renderThroughEngine(
        const std::string &svg, std::int32_t seed, std::int32_t row) override
    {
        // The request is built anew for each render from this seed and row. Both are 32-bit
        // numbers, so the compiler would not notice them swapped: the seed comes first here, while
        // textDocumentSvgForRender() takes the row first.
        return c.d->textRender->render(svg, c.d->textRender->requestFor(seed, row));
    }
    rv::settings::TextRenderSettings textRenderSettings() const override
    {
        return c.d->textRender->settings();
    }
    bool mergeForGeneration() const override { return c.d->guard->mergeForGeneration(); }
    bool signatureBlockedBy(const rv::text::TextRenderResult &result) const override
    {
        return c.d->textRender->signatureBlockedBy(result);
    }
    void applyRenderMergeFacts(const rv::text::TextRenderResult &result) override
    {
        c.d->textRender->applyMergeFacts(result);
    }
    void takeGoodEngineRender(const rv::text::TextRenderResult &result, bool resolveFailed) override
    {
        // The result is taken over before the signal below, which goes out for each good render,
        // whether or not the warnings differ from the last ones.
        c.d->textRender->takeGoodRender(QStringLiteral("renderFromSvg"), result, resolveFailed);
        emit c.warningsChanged();
    }
    bool lastTextContentResolved() const override { return c.d->guard->state().lastTextContentResolved; }
    void clearGenerationMarks() override { c.d->guard->clearGenerationMarks(); }
    void storeMergeError(const QString &message) override { c.d->guard->storeMergeError(message, false); }

    // ---- The live document ----
    std::shared_ptr<rvsvgcore::NSVGimage> &liveImage() override { return c.d->image; }
    bool requestIllustratorRescale() const override { return c.d->requestIllustratorRescale; }
    void setIllustratorRescaleState(int state) override
    {
        // Stored before the signal, which is emitted even when the state is the same as before.
        c.d->illustratorRescaleState = state;
        emit c.illustratorRescaleOfferedChanged();
    }
    bool isWellFormedXml(const std::string &text) const override { return Private::isWellFormedXml(text); }
    void clearWarnings() override
    {
        // Two sets of warnings are emptied, the document's and the text render's missing glyphs,
        // and one signal after both covers them. Emitting in between would show a listener the old
        // glyphs.
        c.d->documentWarnings.clear();
        c.d->textRender->setMissingGlyphs({});
        emit c.warningsChanged();
    }
    void setHasContent(bool hasContent) override
    {
        // The value is not compared with the old one, so setting the same state twice announces it
        // twice.
        c.d->hasContent = hasContent;
        emit c.contentStateChanged();
    }
    // Works on whatever image the record holds now; a new image has to be put in through
    // liveImage() before this call.
    void processShapes(bool freshLoad) override { c.processShapes(c.d->image, freshLoad); }
    void recomputePlacement() override { c.d->placement->recomputePlacement(); }
    QHash<int, QString> layerNameHash() const override { return toLayerNameHash(c.d->grouping); }
    void resyncLayoutBaseline() override
    {
        // The history is made last by the constructor, so a render that runs earlier finds none
        // and has no baseline to bring up to date.
        if (c.d->layoutHistory)
            c.d->layoutHistory->resyncBaseline();
    }

    // ---- Paging ----
    bool takeMatrixRebuildRequest() override { return c.d->guard->takeMatrixRebuildRequest(); }
    const MergePreflightFacts &mergePreflight() const override { return c.d->merge->facts(); }
    int mergeDocumentCount() const override { return c.mergeDocumentCount(); }
    bool rowRangeRebuildActive() const override { return c.d->mergeBatch->rowRangeRebuildActive(); }
    void decideFlowPaging(bool mergeMany, bool rebuildRequested) override
    {
        // The render supplies both facts; the choice of how to page the flowed text is left to the
        // background render.
        c.d->background->decidePaging(mergeMany, rebuildRequested);
    }
    void collapseToSinglePage() override { c.d->mergeBatch->collapse(); }
    void expandToMergeBatch() override { c.d->mergeBatch->expand(); }
    void inRenderTransaction(const std::function<void()> &body) override
    {
        // The body runs between opening and commit. If it throws, commit() is not reached and the
        // transaction is destroyed uncommitted.
        LoadTransaction transaction(c, LoadTransaction::Render);
        body();
        transaction.commit();
    }

    // ---- Announcements ----
    void fileCountChanged() override { emit c.fileCountChanged(c.fileCount()); }
    void loadError(const QString &message) override { emit c.loadError(message); }
    void templateEditContextChanged() override { emit c.templateEditContextChanged(); }

private:
    svgConverter &c;
};

std::unique_ptr<ActivePageRender> svgConverter::Private::makeActivePageRender()
{
    // Of the concerns, only the page switch has to exist already. The store looks up the others at
    // each call, so they may be made later, as long as they are there before the first render that
    // uses them.
    return std::make_unique<ActivePageRender>(
        std::make_unique<Private::RenderStore>(q), pages, context, *pageSwitch);
}

// Usable only once d->render has been filled with what makeActivePageRender() returned; the
// pointer is not checked.
ActivePageRender &svgConverter::activePageRender() const
{
    return *d->render;
}

// ---- What the interface reads of the render ----

void svgConverter::onRenderOptionsChanged()
{
    d->render->onRenderOptionsChanged();
}

double svgConverter::textOverflowScale() const
{
    return d->render->textOverflowScale();
}

bool svgConverter::textScalingActive() const
{
    return d->render->textScalingActive();
}

int svgConverter::textScalePercent() const
{
    return d->render->textScalePercent();
}

}  // namespace rv::document
