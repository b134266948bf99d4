#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "document/KeptPageState.h"

namespace rv::tools {
class RvToolAssignmentManager;
}  // namespace rv::tools

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class FlowMatrix;
class FlowTexts;
class InputSourceStore;
class LayoutHistory;
class PageSwitch;
class LoadTransaction;
class SnapshotCache;
struct FlowDocumentEntry;
class DocumentContext;
class DocumentPages;
struct PageSnapshot;

// Reading open documents again from their files, in place: every check runs
// before anything changes, and each page keeps its id, index, placement, seed
// and context. Single documents, file batch pages, merge batches and flowed
// documents each have their own way back; the 72 DPI rescale reads them again
// too. The opens stay with the document controller, reached through Store.
// GUI thread only.
class DocumentReload
{
    // The texts keep the controller's translation context.
    Q_DECLARE_TR_FUNCTIONS(svgConverter)

public:
    // The opens a reload drives and the live document's facts.
    class Store
    {
    public:
        virtual ~Store() = default;

        // ---- What is open ----
        virtual QString loadedFile() const = 0;
        virtual QString templateTargetDocId(int fileIndex) const = 0;
        virtual bool pageKeysKnown(int index) const = 0;
        virtual rv::tools::RvToolAssignmentManager *assignments() const = 0;
        virtual LayoutHistory *layoutHistory() const = 0;

        // ---- Flags the opens read ----
        virtual bool illustratorRescaleRequested() const = 0;
        virtual void setIllustratorRescaleRequested(bool requested) = 0;
        virtual bool artWasJustCentered() const = 0;
        virtual void setArtWasJustCentered(bool centered) = 0;
        // Set while an open must not lay out or render text on its own.
        virtual void setFlowModeSettingsApply(bool applying) = 0;
        virtual void endFlowModeSettingsApply() = 0;
        virtual const QHash<std::int32_t, std::int32_t> *reloadRowSeeds() const = 0;
        virtual void setReloadRowSeeds(const QHash<std::int32_t, std::int32_t> *seeds) = 0;
        // The renamed keys the load transaction reconciles when it finishes.
        virtual void setKeyRenames(const QList<KeptPageState> &kept) = 0;

        // ---- Opens and the store's upkeep ----
        virtual std::unique_ptr<LoadTransaction> openLoadTransaction() = 0;
        virtual QMetaObject::Connection onLoadError(std::function<void()> counter) = 0;
        virtual void loadError(const QString &message) = 0;
        virtual void requestToast(const QString &message) = 0;
        virtual void illustratorRescaleOfferedChanged() = 0;
        virtual int documentOpenRefusal(const QStringList &paths) const = 0;
        virtual void reportOpenRefusal(int code) = 0;
        virtual bool loadDocumentSeeded(
            const QString &path, bool rescale, const QString &docId, std::int32_t seed)
            = 0;
        virtual bool loadDocumentInternal(
            const QString &path, std::int32_t row, std::int32_t seed, bool rescale)
            = 0;
        virtual void loadDocuments(const QStringList &paths, const QList<bool> &rescale,
            const QStringList &docIds, const QList<int> &seeds, QList<int> *dropped)
            = 0;
        virtual void loadDocumentsFromMerge() = 0;
        virtual void releaseImage() = 0;
        virtual void snapshotCurrentDocument() = 0;
        virtual void eraseAppliedTemplate(const QString &docId) = 0;
        virtual void dropAppliedTemplate(const QString &docId) = 0;
        virtual void refreshActiveDocumentHasTemplate() = 0;
        virtual void onRenderOptionsChanged() = 0;

        // ---- Seeds and the flowed documents ----
        virtual std::int32_t rowSeedBase() const = 0;
        virtual void setRowSeedBase(std::int32_t seed) = 0;
        virtual const std::map<std::int32_t, std::int32_t> &seedOverrides() const = 0;
        virtual void clearDocumentSeedOverrides() = 0;
        virtual void setDocumentSeedOverride(int row, int seed) = 0;
        virtual void navGoToDocument(int docNumber) = 0;
        virtual void navGoTo(int doc, int page) = 0;
        virtual void renderDocumentUpToStartWord(int doc, int startWord) = 0;
        virtual void refreshTotalPageEstimate() = 0;
    };

    struct Entry
    {
        std::int32_t fileIndex = 0;
        QString path;
        bool requestIllustratorRescale = false;
    };
    struct Outcome
    {
        bool ok = false;
        QString message;
        QList<std::int32_t> failedEntries;
    };

    // Pages are read again in place and switched by pageSwitch; their sources
    // live in sources, flowed documents in matrix and texts.
    DocumentReload(std::unique_ptr<Store> store, DocumentPages &pages, DocumentContext &context,
        SnapshotCache &cache, PageSwitch &pageSwitch, InputSourceStore &sources, FlowMatrix &matrix,
        FlowTexts &texts);
    ~DocumentReload();

    // The path concerned when the document at fileIndex can't be read again from disk.
    std::optional<QString> missingOriginalFor(int fileIndex) const;
    QString firstMissingOriginal() const;
    // The file a page was opened from; empty for "Unassigned" or no such page.
    QString sourcePathForDocument(int fileIndex) const;
    bool canReloadAll() const;
    void reportRefusal(bool allFiles);
    void reloadCurrent(bool requestIllustratorRescale);
    void reloadAll();
    // Re-reads documents in place: every check runs before anything changes.
    Outcome replace(const QList<Entry> &entries);
    // Corrects a document drawn at 72 DPI: single documents and batches are read again.
    void applyIllustratorRescale(bool available);
    // The other pages of a merged or flowed document are drawn again when shown.
    void applyIllustratorRescaleToPages();
    // The pages of one document other than keepIndex are emptied; their context ids come back.
    QSet<std::int32_t> invalidateDocumentPages(const QString &docId, int keepIndex, int documentKind);
    // After a project was applied: centring read again when asked, the layout history emptied.
    void resetLayoutHistoryAfterLoad(bool rereadCentering);
    // What a reload keeps of the page before it is read again.
    KeptPageState capturePageState(int fileIndex) const;

private:
    // The checks of replace; a message when the entries are refused.
    std::optional<Outcome> refuse(const QList<Entry> &entries);
    // Runs the re-read of the sorted entries; the failed sorted positions come back.
    QList<std::int32_t> reread(const QList<Entry> &sorted, const QList<KeptPageState> &kept);
    // Every non-placeholder page of a file batch read again in one batch open.
    QList<std::int32_t> rereadWholeBatch(const QList<Entry> &sorted, const QList<KeptPageState> &kept);
    // Gives the re-read pages their kept state back; their context ids come back.
    QSet<std::int32_t> restoreKeptPages(const QList<Entry> &sorted, const QList<KeptPageState> &kept);
    bool reloadActiveBatchPage(const QString &path, bool rescale);
    // Reads a merge batch's document again and merges every row with its former seed.
    bool reloadMergeBatch(const QString &path, bool rescale, const KeptPageState &kept);
    // Reads a flowed document again: the table is rebuilt with the former seeds and
    // the reader returns to the same document and start word.
    bool reloadFlowDocument(const QString &path, bool rescale, const KeptPageState &kept);
    int pageCount() const;

    const std::unique_ptr<Store> m_store;
    DocumentPages &m_pages;
    DocumentContext &m_context;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    InputSourceStore &m_sources;
    FlowMatrix &m_matrix;
    FlowTexts &m_texts;
};

}  // namespace rv::document
