#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv::settings {
class JSettings;
struct TextRenderSettings;
}  // namespace rv::settings

namespace rv::document {

class FlowMatrix;
class LayoutHistory;
class MergeRows;
class PageSwitch;
class SnapshotCache;
class DocumentContext;
class DocumentPages;
struct PageSnapshot;
class LoadProgressHelper;

// A merged document's rows as pages: the merge batch built from the open
// document, grown from it or collapsed back to it, and made again when the
// row range changes. The pages live in the controller's page store, which
// this class reaches through its Store. GUI thread only.
class MergeBatch
{
public:
    // What building pages asks of the document controller.
    class Store
    {
    public:
        virtual ~Store() = default;

        // ---- What is open ----
        virtual bool hasLoadedFile() const = 0;
        virtual rv::settings::TextRenderSettings renderSettings() const = 0;
        // The source text a merge works on, or why there is none.
        virtual std::optional<std::string> sourceText(QString *error) = 0;
        virtual std::int32_t rerollToken() const = 0;
        virtual int stepSize() const = 0;
        // The step pages are counted in; announce tells the interface.
        virtual void setStepSize(int step, bool announce) = 0;
        virtual LoadProgressHelper *loadProgress() const = 0;
        virtual LayoutHistory *layoutHistory() const = 0;

        // ---- Pages ----
        // An empty page of the open document for a merge row.
        virtual std::unique_ptr<PageSnapshot> emptyPage(std::int32_t row) const = 0;
        virtual std::unique_ptr<PageSnapshot> pageFromCurrentDocument() = 0;
        // Makes the page at index the live one: its image and geometry.
        virtual void adoptPageAsLive(int index) = 0;
        virtual void releaseImage() = 0;
        virtual void becomeSingleFile() = 0;
        virtual void becomeMergeBatch() = 0;
        virtual void clearNavFillPending() = 0;
        virtual void rebuildFlowMergeRows(int start, int count, int step) = 0;
        // Forgets every document but the open one, which keeps its id (drawn
        // now when it has none) and kind.
        virtual void keepOnlyCurrentDocument() = 0;
        virtual bool loadPage(const QString &path, std::int32_t row, std::int32_t seed, bool rescale) = 0;

        // ---- Loads and the interface ----
        // A load that rolls back unless committed.
        class Load
        {
        public:
            virtual ~Load() = default;
            virtual void commit() = 0;
        };
        virtual std::unique_ptr<Load> openLoad() = 0;
        virtual void loadError(const QString &message) = 0;
        virtual void fileCountChanged() = 0;
        virtual void activeIndexChanged(int index) = 0;
        virtual void newDocumentOpened() = 0;
        virtual void waitWithEventLoop(int ms) = 0;
    };

    // The rows' pages fill pages, switched by pageSwitch; a flow merge's rows are kept by matrix.
    MergeBatch(const MergeRows &rows, DocumentPages &pages, DocumentContext &context, SnapshotCache &cache,
        PageSwitch &pageSwitch, FlowMatrix &matrix, std::unique_ptr<Store> store);
    ~MergeBatch();

    // A merge batch from the live document: empty pages for the row groups,
    // the live document the page of its row. Only in single-file mode with
    // merge on and usable preflight facts.
    void expand();
    // The live document as the only page, in single-file mode.
    void collapse();
    // Builds a merge batch from the open document: page 0 rendered, the
    // others empty until shown or generated. Refusals go out as load errors.
    void load();
    void rebuildFromRowRange(int startRow, int endRow);

    bool rowRangeRebuildActive() const { return m_rowRangeRebuildActive; }
    // Set while a load turns the merge preview on for its own pages.
    bool previewMergeGuarded() const { return m_previewMergeGuard; }
    // Installed by a reload for its call of load: the pages keep their seeds.
    const QHash<std::int32_t, std::int32_t> *reloadRowSeeds() const { return m_reloadRowSeeds; }
    void setReloadRowSeeds(const QHash<std::int32_t, std::int32_t> *seeds) { m_reloadRowSeeds = seeds; }

private:
    const MergeRows &m_rows;
    DocumentPages &m_pages;
    DocumentContext &m_context;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    FlowMatrix &m_matrix;
    const std::unique_ptr<Store> m_store;
    bool m_rowRangeRebuildActive = false;
    bool m_previewMergeGuard = false;
    const QHash<std::int32_t, std::int32_t> *m_reloadRowSeeds = nullptr;
};

}  // namespace rv::document
