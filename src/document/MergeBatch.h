#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentKinds.h"

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rv::document {

class DocumentLoader;
class FlowBackgroundRender;
class FlowMatrix;
class LiveDocument;
class MergeRows;
class PageSwitch;
class SnapshotCache;
class DocumentContext;
class DocumentPages;
class TextDocumentRender;
struct PageSnapshot;

// A merged document's rows as pages: the merge batch built from the open
// document, grown from it or collapsed back to it, and made again when the
// row range changes. The pages live in the controller's page list; the
// live document stays with the controller. GUI thread only.
class MergeBatch : public QObject
{
    Q_OBJECT

public:
    // What a batch asks of the controller as it takes the live document
    // apart and puts it back together.
    struct Ties
    {
        // The source text a merge works on, or why there is none.
        std::function<std::optional<std::string>(QString *error)> sourceText;
        // The live document as a page; the controller lets go of its image.
        std::function<std::unique_ptr<PageSnapshot>()> capture;
        // Forgets every document but the open one, which keeps its id (drawn
        // now when it has none) and kind.
        std::function<void()> keepOnlyCurrent;
    };

    // The rows' pages fill pages, switched by pageSwitch, and are drawn by
    // textRender; a flow merge's rows are kept by matrix; a batch is opened in
    // a load transaction of loader, whose skip masks the live geometry in
    // grouping (the preview's, not owned) takes. The opens are asked for by signal.
    MergeBatch(Ties ties, LiveDocument &live, const MergeRows &rows, DocumentPages &pages,
        DocumentContext &context, SnapshotCache &cache, PageSwitch &pageSwitch,
        const TextDocumentRender &textRender, FlowMatrix &matrix, DocumentLoader &loader,
        rv::renderer::BezierGrouping *grouping);
    ~MergeBatch() override;

    // The background render that lays a flow merge's rows out again. It is
    // made after the batch (it takes the batch), so it meets it once, before
    // any row range is drawn.
    void attach(FlowBackgroundRender &background) { m_background = &background; }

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

signals:
    void loadError(const QString &message);
    void fileCountChanged(int count);
    void activeFileIndexChanged(int index);
    void newDocumentOpened();
    // The step pages are counted in changed while no batch is open.
    void pageStateChanged();
    void documentModeChanged();
    // The document at path is to be opened as the live one, drawn for row
    // with seed and without taking the document's font size; true when it
    // opened. Wired for delivery at once: the batch goes on with the result.
    bool rowOpenRequested(
        const QString &path, std::int32_t row, std::int32_t seed, bool requestIllustratorRescale);
    // The recorded layout steps of the pages, or all of them, no longer hold.
    void allPageStepsDropped();
    void layoutHistoryObsolete();

private:
    // An empty page of the open document for a merge row.
    std::unique_ptr<PageSnapshot> emptyPage(std::int32_t row) const;
    void setMode(DocumentKinds::DocumentMode mode);
    // Makes the page at index the live one: its image and geometry.
    void adopt(int index);

    const Ties m_ties;
    LiveDocument &m_live;
    const MergeRows &m_rows;
    DocumentPages &m_pages;
    DocumentContext &m_context;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    const TextDocumentRender &m_textRender;
    FlowMatrix &m_matrix;
    DocumentLoader &m_loader;
    rv::renderer::BezierGrouping *const m_grouping;
    FlowBackgroundRender *m_background = nullptr;
    bool m_rowRangeRebuildActive = false;
    bool m_previewMergeGuard = false;
    const QHash<std::int32_t, std::int32_t> *m_reloadRowSeeds = nullptr;
};

}  // namespace rv::document
