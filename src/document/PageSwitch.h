#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rv::document {

class ActivePageRender;
class ArtworkPlacement;
class CollectionModelManager;
class DataMerge;
class DocumentLoader;
class FlowBackgroundRender;
class FlowMatrix;
class FlowPagination;
class LiveDocument;
class MergeRows;
class SnapshotCache;
class DocumentContext;
class DocumentPages;
class TextDocumentRender;
struct PageSnapshot;

// The page switch: the live page parked in its cache file, another read back
// or rendered again from its source and shown, and the edits of page records
// that are not shown (placeholders, stored state, the active page's keys or
// placement copied to every page). Exactly one page holds geometry at a time.
// The live document stays with the document controller. GUI thread only.
class PageSwitch : public QObject
{
    Q_OBJECT

public:
    // What a switch asks of the controller as it parks and shows pages.
    struct Ties
    {
        // The loaded document as a page; the controller lets go of its image.
        std::function<std::unique_ptr<PageSnapshot>()> capture;
        // The controller takes the page's geometry, document facts and keys
        // and announces them.
        std::function<void(PageSnapshot &page)> show;
        // Loads a stored page's source again and puts a record of the result
        // in its place, keeping its identity, row, seed and placement.
        std::function<void(int index)> rerenderInPlace;
    };

    // The pages are switched in place, parked in the cache and, when flowed,
    // checked against their flow document in the matrix; a switch is a
    // render transaction of loader. The live geometry is swapped with
    // grouping (the preview's, not owned) and the key orders read from the
    // colour, layer and group models. The opens are asked for by signal.
    PageSwitch(Ties ties, LiveDocument &live, DocumentPages &pages, DocumentContext &context,
        SnapshotCache &cache, const MergeRows &rows, FlowMatrix &matrix, DocumentLoader &loader,
        rv::renderer::BezierGrouping *grouping, const CollectionModelManager &colors,
        const CollectionModelManager &layers, const CollectionModelManager &groups);
    ~PageSwitch() override;

    // The concerns that draw and place pages again, and the text render whose
    // digest tells a stored page from a stale one. They are made after the
    // switch (the renders and the pagination take it), so it meets them once,
    // before any page is switched.
    void attach(DataMerge &dataMerge, ArtworkPlacement &placement, FlowPagination &pagination,
        FlowBackgroundRender &background, ActivePageRender &render, const TextDocumentRender &textRender);

    // ---- The switch ----
    void noteUserInteraction();
    void setActiveIndex(int index);
    void park(int index, int pageInDoc);
    void activate(int index);
    void restore(int index);
    void invalidateParked();
    // Parks the live page and drops every page while its cache file stays on disk.
    void releasePagesKeepingCacheFiles();
    void evictParked(int index);
    // The page the loaded document makes in place of old: old's identity,
    // row, seed, placement and key order, the rest from the load.
    std::unique_ptr<PageSnapshot> pageReplacing(const PageSnapshot &old);

    // ---- The active page's record ----
    void syncActivePositioning();
    void syncActiveGroupingOrder();
    void markActiveChanged();
    int snapshotIdAt(int index) const;

    // ---- Pages not shown ----
    void applyAssignmentsToAllPages();
    void applyDimensionsToAllPages();
    void setDimensions(int index, float scale, float xOffset, float yOffset, int rotation);
    bool isPlaceholder(int index) const;
    void setPlaceholder(int index, bool isPlaceholder);
    void insertPlaceholder(int index, const QString &docId);
    void setExtendedState(int index, int mergeRowNumber, int randSeed, int seedValidationToken,
        const QString &textBodyString, double textDocumentFontSize, int flowStartWord);

signals:
    void activeFileIndexChanged(int index);
    void pageStateChanged();
    // The settings hold a new placement.
    void placementRestored();
    // A stored page's source is to be opened as the live document, drawn
    // without taking the document's font size; the context already names it.
    void pageSourceOpenRequested(const QString &path, std::int32_t row, std::int32_t seed,
        bool requestIllustratorRescale);
    // The recorded layout steps no longer describe the pages.
    void layoutHistoryObsolete();

private:
    // Asks for the page's source to be opened, as that page's document.
    void loadPageSource(const PageSnapshot &page);
    QByteArray contentDigestFor(const QString &docId) const;

    // Loads an empty page's source and replaces the page by a record of the
    // result that keeps its identity and placement.
    void rerenderEmptyPage(int index);
    // The placement into the settings, quietly, then announced once.
    void applyPlacement(float scale, float xOffset, float yOffset, int rotation);

    const Ties m_ties;
    LiveDocument &m_live;
    DocumentPages &m_pages;
    DocumentContext &m_context;
    SnapshotCache &m_cache;
    const MergeRows &m_rows;
    FlowMatrix &m_matrix;
    DocumentLoader &m_loader;
    rv::renderer::BezierGrouping *const m_grouping;
    const CollectionModelManager &m_colors;
    const CollectionModelManager &m_layers;
    const CollectionModelManager &m_groups;
    // Set by attach.
    DataMerge *m_dataMerge = nullptr;
    ArtworkPlacement *m_placement = nullptr;
    FlowPagination *m_pagination = nullptr;
    FlowBackgroundRender *m_background = nullptr;
    ActivePageRender *m_render = nullptr;
    const TextDocumentRender *m_textRender = nullptr;
};

}  // namespace rv::document
