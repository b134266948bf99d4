#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>

// Test probes outside the namespace that reach the private state.
struct SvgConverterGenerationProbe;

namespace rv::document {

class DocumentPages;
struct PageSnapshot;

// The latch that keeps a generation from drawing wrong data: merge and
// preparation failures stay stored until a good render or a change of
// source releases them, and the marks of renders made for the output tell
// the view what to draw again afterwards. GUI thread only.
class GenerationGuard
{
    // The texts keep the controller's translation context.
    Q_DECLARE_TR_FUNCTIONS(svgConverter)

public:
    struct State
    {
        bool mergeErrorStored = false;
        QString mergeErrorMessage;
        bool mergeErrorIsSignature = false;
        bool preparationFailed = false;
        // 0: the page's own text; otherwise where substituted content came from.
        std::int32_t lastTextContentSource = 0;
        bool mergeForGeneration = false;
        bool resolvedForGeneration = false;
        bool mergedForOutput = false;
        bool matrixRebuildRequested = false;
        bool lastTextContentResolved = false;
    };

    // What the guard asks of the document controller that holds it; the
    // tests drive the guard through these with a stand-in.
    struct Ties
    {
        // The pages are the cells of a flowed document table.
        std::function<bool()> flowed;
        // The flowed cell belongs to a document drawn from a merge row.
        std::function<bool(int index)> cellFromMergeRow;
        std::function<void(int index)> rerenderPageInPlace;
        // The preview shows text unmerged that generation must merge.
        std::function<bool()> previewShowsUnmergedText;
        std::function<void()> blockingErrorChanged;
    };
    GenerationGuard(const DocumentPages &pages, Ties ties);

    const State &state() const { return m_state; }

    // Whether the active page may be generated as it stands; draws a text
    // page again resolved, or merged, first. A refusal latches its reason.
    bool admit();

    // ---- The latched merge failure ----
    // Keeps a latched preparation failure.
    void storeMergeError(const QString &message, bool isSignature);
    // A resolution's own failure replaces a latched preparation failure.
    void storeResolutionError(const QString &message, bool isSignature);
    void clearMergeError();
    // A good render releases the latch unless its resolution failed or a
    // preparation failure of resolved content is latched.
    void releaseAfterGoodRender(bool resolveFailed);

    // ---- Where the page's text came from ----
    void setTextContent(std::int32_t source, bool resolved);
    void forgetTextContent();

    // ---- Marks of renders made for the output ----
    bool mergeForGeneration() const { return m_state.mergeForGeneration; }
    // The active page was drawn for the output: both marks go.
    void clearGenerationMarks();
    void setMergedForOutput(bool merged) { m_state.mergedForOutput = merged; }
    // Whether the flowed pages were merged for the output; the mark goes.
    bool takeMergedForOutput();
    bool resolvedForGeneration() const { return m_state.resolvedForGeneration; }
    void clearResolvedForGeneration() { m_state.resolvedForGeneration = false; }
    void requestMatrixRebuild() { m_state.matrixRebuildRequested = true; }
    bool takeMatrixRebuildRequest();

private:
    friend struct ::SvgConverterGenerationProbe;
    bool admitFlowCell(int index);

    const DocumentPages &m_pages;
    const Ties m_ties;
    State m_state;
};

}  // namespace rv::document
