#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "settings/TextRenderSettings.h"

namespace rv::tools {
class RvToolAssignmentManager;
}  // namespace rv::tools

namespace rvsvgcore {
struct NSVGimage;
}  // namespace rvsvgcore
namespace rv::text {
struct TextRenderResult;
}  // namespace rv::text
namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer
namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class DocumentContext;
class DocumentPages;
class PageSwitch;
struct MergePreflightFacts;
struct PageSnapshot;

// The active page drawn again from its source: text through the engine,
// then parse, shapes, placement and the paging decision; how the engine's
// failures are reported; and the text overflow scale of what is shown.
// Every change of what a text page looks like (text options, seed, paper,
// tool colours) ends here. The live document stays with the document
// controller, reached through Store. GUI thread only.
class ActivePageRender
{
public:
    // What a render asks of the document controller that holds the live document.
    class Store
    {
    public:
        virtual ~Store() = default;
        virtual rv::renderer::BezierGrouping *grouping() const = 0;
        virtual rv::tools::RvToolAssignmentManager *assignmentManager() const = 0;

        // ---- What is open ----
        virtual bool flowModeSettingsApply() const = 0;
        virtual bool hasFlowDocumentTable() const = 0;

        // ---- The text's source and the engine ----
        virtual std::string currentSvgSource() = 0;
        virtual bool fontSelectionUnavailable() const = 0;
        virtual bool hasEffectiveSource() const = 0;
        virtual std::string textDocumentSvgForRender(
            std::int32_t row, const std::string &svg, bool *resolveFailed)
            = 0;
        virtual rv::text::TextRenderResult renderThroughEngine(
            const std::string &svg, std::int32_t seed, std::int32_t row)
            = 0;
        virtual rv::settings::TextRenderSettings textRenderSettings() const = 0;
        virtual bool mergeForGeneration() const = 0;
        // The seed of the last engine render.
        virtual bool signatureBlockedBy(const rv::text::TextRenderResult &result) const = 0;
        virtual void applyRenderMergeFacts(const rv::text::TextRenderResult &result) = 0;
        virtual void takeGoodEngineRender(const rv::text::TextRenderResult &result, bool resolveFailed) = 0;
        virtual bool lastTextContentResolved() const = 0;
        // The generation marks a new render makes stale.
        virtual void clearGenerationMarks() = 0;
        // A failure of the merge data blocks generation with this message.
        virtual void storeMergeError(const QString &message) = 0;

        // ---- The live document ----
        virtual std::shared_ptr<rvsvgcore::NSVGimage> &liveImage() = 0;
        virtual bool requestIllustratorRescale() const = 0;
        // Announces the offer.
        virtual void setIllustratorRescaleState(int state) = 0;
        virtual bool isWellFormedXml(const std::string &text) const = 0;
        virtual void clearWarnings() = 0;
        // Announces the content state.
        virtual void setHasContent(bool hasContent) = 0;
        virtual void processShapes(bool freshLoad) = 0;
        virtual void recomputePlacement() = 0;
        virtual QHash<int, QString> layerNameHash() const = 0;
        virtual void resyncLayoutBaseline() = 0;

        // ---- Paging ----
        virtual bool takeMatrixRebuildRequest() = 0;
        virtual const MergePreflightFacts &mergePreflight() const = 0;
        virtual int mergeDocumentCount() const = 0;
        virtual bool rowRangeRebuildActive() const = 0;
        virtual void decideFlowPaging(bool mergeMany, bool rebuildRequested) = 0;
        virtual void collapseToSinglePage() = 0;
        virtual void expandToMergeBatch() = 0;
        // Runs the render inside a committed render transaction.
        virtual void inRenderTransaction(const std::function<void()> &body) = 0;

        // ---- Announcements ----
        virtual void fileCountChanged() = 0;
        virtual void loadError(const QString &message) = 0;
        virtual void templateEditContextChanged() = 0;
    };

    // A render done ahead by the caller: the SVG it was made from, the
    // settings and the engine's result.
    struct PreparedRender
    {
        std::string svg;
        rv::settings::TextRenderSettings settings;
        std::shared_ptr<const rv::text::TextRenderResult> result;
    };

    ActivePageRender(
        std::unique_ptr<Store> store, DocumentPages &pages, DocumentContext &context, PageSwitch &pageSwitch);
    ~ActivePageRender();

    // The render of the active page; preparedSvg and preparedResult, when
    // given, come from a render the caller did ahead.
    void render(bool freshLoad, std::int32_t seed, const std::string *preparedSvg,
        const rv::text::TextRenderResult *preparedResult);
    // Renders the active page's source again: text through the engine, then
    // parse, shapes, placement. Failures end in a warning, a stored merge
    // error or loadError.
    void render(bool freshLoad, std::int32_t seed, const PreparedRender *prepared = nullptr);
    void onRenderOptionsChanged();
    rv::settings::TextRenderSettings settingsForActive(std::int32_t seed) const;
    double textOverflowScale() const;
    bool textScalingActive() const;
    int textScalePercent() const;
    bool inProgress() const { return m_inProgress; }
    // The engine failed: a problem of the merge data (or a blocked
    // signature) becomes the stored merge error, anything else loadError.
    void reportEngineFailure(const QString &error, bool signatureBlocked);

private:
    // After a render with content: a merged text document becomes a merge
    // batch, or its batch is rebuilt when the row groups changed.
    void decidePaging();

    const std::unique_ptr<Store> m_store;
    DocumentPages &m_pages;
    DocumentContext &m_context;
    PageSwitch &m_pageSwitch;
    bool m_inProgress = false;
};

}  // namespace rv::document
