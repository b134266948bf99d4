#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rv::tools {
class RvToolAssignmentManager;
}  // namespace rv::tools

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class FlowMatrix;
class SnapshotCache;
class DocumentContext;
class DocumentPages;
struct PageSnapshot;

// The page switch: the live page parked in its cache file, another read back
// or rendered again from its source and shown, and the edits of page records
// that are not shown (placeholders, stored state, the active page's keys or
// placement copied to every page). Exactly one page holds geometry at a time.
// The live document stays with the document controller, reached through
// Store. GUI thread only.
class PageSwitch
{
public:
    // What switching pages asks of the document controller that holds them.
    class Store
    {
    public:
        virtual ~Store() = default;
        virtual rv::tools::RvToolAssignmentManager *assignmentManager() const = 0;

        // ---- Modes and seeds ----
        virtual std::int32_t rerollToken() const = 0;

        // ---- Pages ----
        virtual QByteArray contentDigestFor(const QString &docId) = 0;
        virtual QByteArray csvHash() const = 0;
        virtual void ensureMergePreflight() = 0;
        // Runs the switch inside a committed render transaction.
        virtual void inRenderTransaction(const std::function<void()> &body) = 0;

        // ---- The live document ----
        virtual rv::renderer::BezierGrouping &liveGrouping() = 0;
        virtual void dropLiveImage() = 0;
        // Loads the page's source into the controller, as that page's document.
        virtual void loadPageSource(const PageSnapshot &page) = 0;
        // A page made from the loaded document.
        virtual std::unique_ptr<PageSnapshot> pageFromCurrentDocument() = 0;
        // The controller takes the page's geometry, document facts and keys
        // and announces them.
        virtual void showPage(PageSnapshot &page) = 0;
        // The active page's keys, by colour, layer and group.
        virtual QStringList colorKeys() const = 0;
        virtual QStringList layerKeys() const = 0;
        virtual QStringList groupKeys() const = 0;
        virtual void recomputePlacement() = 0;
        // The settings hold a new placement: the target centre, scale and
        // offsets are announced.
        virtual void placementRestored() = 0;
        virtual void dropAllLayoutSteps() = 0;

        // ---- Drawing pages again ----
        virtual bool activateFlowPage(int index) = 0;
        virtual void rebuildEmptyFlowCell(int index) = 0;
        virtual void repaginateFlowDocument() = 0;
        virtual void repaginateMatrixDocument(int doc) = 0;
        virtual void rerenderPageInPlace(int index) = 0;
        virtual void renderActivePage(std::int32_t seed) = 0;

        // ---- Announcements ----
        virtual void activeFileIndexChanged() = 0;
        virtual void pageStateChanged() = 0;
    };

    // The pages are switched in place, parked in the cache and, when flowed,
    // checked against their flow document in the matrix.
    PageSwitch(DocumentPages &pages, const DocumentContext &context, SnapshotCache &cache, FlowMatrix &matrix,
        std::unique_ptr<Store> store);
    ~PageSwitch();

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

private:
    // Loads an empty page's source and replaces the page by a record of the
    // result that keeps its identity and placement.
    void rerenderEmptyPage(int index);
    // The placement into the settings, quietly, then announced once.
    void applyPlacement(float scale, float xOffset, float yOffset, int rotation);

    DocumentPages &m_pages;
    const DocumentContext &m_context;
    SnapshotCache &m_cache;
    FlowMatrix &m_matrix;
    const std::unique_ptr<Store> m_store;
};

}  // namespace rv::document
